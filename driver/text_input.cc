#include "driver/text_input.h"

#include "driver/file_state.h"
#include "driver/number.h"
#include "driver/run_error.h"

namespace lumafix {

namespace {

// After an item: blanks, then one comma or one line end.
void TakeItemEnd(File::State& state) {
  state.SkipSpaces();
  if (state.Peek() == ',') {
    state.Get();
  } else {
    state.TakeLineEnd();
  }
}

}  // namespace

File OpenTextInputFromText(std::string text) {
  auto state = std::make_unique<File::State>();
  state->open = true;
  state->in_memory = true;
  state->kind = FileKind::kTextInput;
  state->path = "(text)";
  state->ahead = std::move(text);
  return MakeFile(std::move(state));
}

std::string ReadLine(File& file) {
  std::string line;
  ReadLine(file, line);
  return line;
}

void ReadLine(File& file, std::string& line) {
  File::State& state = StateOfOpenText(file, FileKind::kTextInput);
  if (state.Peek() < 0) FailWith(ErrorCode::kInputPastEndOfFile);
  line.clear();
  // Whole runs of ordinary characters are taken from the buffer at once;
  // Peek refills it, drops NULs and stops at a Ctrl-Z.
  while (state.Peek() >= 0) {
    const char* begin = state.ahead.data() + state.next;
    const char* end = state.ahead.data() + state.ahead.size();
    const char* stop = begin;
    while (stop != end && *stop != '\r' && *stop != '\n' && *stop != '\0' &&
           *stop != kCtrlZ) {
      ++stop;
    }
    line.append(begin, stop);
    state.next += static_cast<std::size_t>(stop - begin);
    if (stop != end && (*stop == '\r' || *stop == '\n')) break;
  }
  state.last_line_end = state.TakeLineEnd();
}

LineEnd LastLineEnd(File& file) { return StateOfOpen(file).last_line_end; }

std::string ReadTextItem(File& file) {
  File::State& state = StateOfOpenText(file, FileKind::kTextInput);
  state.SkipSpaces();
  if (state.Peek() < 0) FailWith(ErrorCode::kInputPastEndOfFile);
  std::string item;
  if (state.Peek() == '"') {
    state.Get();
    for (int c = state.Get(); c >= 0 && c != '"'; c = state.Get()) {
      item.push_back(static_cast<char>(c));
    }
    TakeItemEnd(state);
    return item;
  }
  for (int c = state.Peek(); c >= 0 && c != ',' && c != '\r' && c != '\n';
       c = state.Peek()) {
    item.push_back(static_cast<char>(state.Get()));
  }
  while (!item.empty() && item.back() == ' ') item.pop_back();
  TakeItemEnd(state);
  return item;
}

double ReadNumberItem(File& file) {
  File::State& state = StateOfOpenText(file, FileKind::kTextInput);
  state.SkipSpaces();
  if (state.Peek() < 0) FailWith(ErrorCode::kInputPastEndOfFile);
  std::string item;
  for (int c = state.Peek();
       c >= 0 && c != ',' && c != ' ' && c != '\r' && c != '\n';
       c = state.Peek()) {
    item.push_back(static_cast<char>(state.Get()));
  }
  TakeItemEnd(state);
  return NumberFromText(item);
}

}  // namespace lumafix
