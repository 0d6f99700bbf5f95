#include "driver/text_input.h"

#include <algorithm>
#include <cstring>

#include "driver/file_state.h"
#include "driver/number.h"
#include "driver/run_error.h"

namespace lumafix {

namespace {

// After an item: blanks, then one comma or one line end.
void TakeItemEnd(File::State& state) {
  // An item may end at a blank alone: in "1 2,3" the 1 is followed by neither comma nor line end,
  // so nothing but the blank is taken and the 2 starts the next item.
  state.SkipSpaces();
  if (state.Peek() == ',') {
    state.Get();
  } else {
    state.TakeLineEnd();
  }
}

}  // namespace

File OpenRawTextInput(const Directory& directory, std::string_view name) {
  File file = OpenTextInput(directory, name);
  // Set before the caller gets the file, so that its first read already keeps NULs and passes over
  // no Ctrl-Z as an end.
  StateOfOpen(file).every_byte = true;
  return file;
}

File OpenTextInputFromText(std::string text) {
  auto state = std::make_unique<File::State>();
  state->open = true;
  state->in_memory = true;
  state->kind = FileKind::kTextInput;
  state->path = "(text)";
  // The whole text goes where a file's bytes are buffered, so the readers below need no case of
  // their own for it.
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
  // Checked before the line is cleared: at the end of the file the caller's string keeps what it
  // held.
  if (state.Peek() < 0) FailWith(ErrorCode::kInputPastEndOfFile);
  line.clear();
  // Whole runs of plain text (no NUL, no Ctrl-Z) are taken from the buffer
  // at once, their line end found with memchr; Peek refills the buffer,
  // drops NULs and stops at a Ctrl-Z.
  while (state.Peek() >= 0) {
    // Taken afresh on each round, after Peek, because a refill can move the buffer and leave older
    // pointers dangling.
    const char* begin = state.ahead.data() + state.next;
    const char* plain_end = state.ahead.data() + state.PlainUntil();
    const auto length = static_cast<std::size_t>(plain_end - begin);
    const void* lf = std::memchr(begin, '\n', length);
    const char* bound =
        lf == nullptr ? plain_end : static_cast<const char*>(lf);
    // Searched only up to the LF, so the earlier of the two wins. In "a\r\nb" the LF is at 2 and
    // the CR at 1: one byte is appended, and the CR LF is then stepped over to 3.
    const void* cr =
        std::memchr(begin, '\r', static_cast<std::size_t>(bound - begin));
    const char* stop = cr == nullptr ? bound : static_cast<const char*>(cr);
    line.append(begin, stop);
    state.next += static_cast<std::size_t>(stop - begin);
    // The run ended without a line end: the next Peek refills, drops a NUL or reports the end, and
    // the line goes on from there.
    if (stop == plain_end) continue;
    // At the CR or LF that ends the line; CR LF at hand is taken at once.
    if (*stop == '\r' && stop + 1 < plain_end && stop[1] == '\n') {
      state.next += 2;
      state.last_line_end = LineEnd::kCrLf;
      return;
    }
    // A CR that is the last byte of the run comes here too. Its LF may lie in the next block or
    // behind a NUL, which TakeLineEnd finds out byte by byte.
    break;
  }
  state.last_line_end = state.TakeLineEnd();
}

bool NextLine(File& file, std::string_view& line, std::string& spill) {
  File::State& state = StateOfOpenText(file, FileKind::kTextInput);
  if (state.Peek() < 0) return false;
  const char* begin = state.ahead.data() + state.next;
  const char* plain_end = state.ahead.data() + state.PlainUntil();
  const auto length = static_cast<std::size_t>(plain_end - begin);
  const void* lf = std::memchr(begin, '\n', length);
  const char* bound = lf == nullptr ? plain_end : static_cast<const char*>(lf);
  const void* cr =
      std::memchr(begin, '\r', static_cast<std::size_t>(bound - begin));
  const char* stop = cr == nullptr ? bound : static_cast<const char*>(cr);
  // The line and its whole line end at hand: no copy.
  if (stop != plain_end && (*stop == '\n' || stop + 1 < plain_end)) {
    line = std::string_view(begin, static_cast<std::size_t>(stop - begin));
    LineEnd end = LineEnd::kLf;
    std::size_t taken = 1;
    if (*stop == '\r') {
      // Reading stop[1] is within bounds: the test above lets a CR in only when another plain byte
      // follows it.
      end = stop[1] == '\n' ? LineEnd::kCrLf : LineEnd::kCr;
      taken = end == LineEnd::kCrLf ? 2 : 1;
    }
    state.next += line.size() + taken;
    state.last_line_end = end;
    return true;
  }
  // Nothing has been taken yet, so ReadLine starts at the same place and gives the whole line.
  ReadLine(file, spill);
  line = spill;
  return true;
}

bool NextLinePiece(File& file, std::size_t most, std::string_view& piece,
                   bool& ends) {
  File::State& state = StateOfOpenText(file, FileKind::kTextInput);
  if (state.Peek() < 0) {
    if (!state.mid_line) return false;
    // The last line, without a line end.
    state.mid_line = false;
    state.last_line_end = LineEnd::kNone;
    piece = {};
    ends = true;
    return true;
  }
  const char* begin = state.ahead.data() + state.next;
  const char* plain_end = state.ahead.data() + state.PlainUntil();
  const auto length = std::min(static_cast<std::size_t>(plain_end - begin),
                               std::max<std::size_t>(most, 1));
  const void* lf = std::memchr(begin, '\n', length);
  const char* bound =
      lf == nullptr ? begin + length : static_cast<const char*>(lf);
  const void* cr =
      std::memchr(begin, '\r', static_cast<std::size_t>(bound - begin));
  const char* stop = cr == nullptr ? bound : static_cast<const char*>(cr);
  piece = std::string_view(begin, static_cast<std::size_t>(stop - begin));
  state.next += piece.size();
  if (stop == begin + length) {
    // Cut at `most` or at the end of what is at hand: more of the line
    // follows, or its line end does.
    state.mid_line = true;
    ends = false;
    return true;
  }
  // At the CR or LF that ends the line. Its end is taken only where that
  // reads nothing more in, which would move the bytes under the view.
  const bool at_hand = *stop == '\n' || stop + 1 < plain_end;
  if (!piece.empty() && !at_hand) {
    state.mid_line = true;
    ends = false;
    return true;
  }
  if (at_hand) {
    // The line end is in the buffer as plain text: taken at once.
    const bool crlf = *stop == '\r' && stop[1] == '\n';
    state.last_line_end = *stop == '\n' ? LineEnd::kLf
                          : crlf        ? LineEnd::kCrLf
                                        : LineEnd::kCr;
    state.next += crlf ? 2 : 1;
  } else {
    state.last_line_end = state.TakeLineEnd();
  }
  state.mid_line = false;
  ends = true;
  return true;
}

LineEnd LastLineEnd(File& file) { return StateOfOpen(file).last_line_end; }

std::string ReadTextItem(File& file) {
  File::State& state = StateOfOpenText(file, FileKind::kTextInput);
  state.SkipSpaces();
  if (state.Peek() < 0) FailWith(ErrorCode::kInputPastEndOfFile);
  std::string item;
  if (state.Peek() == '"') {
    state.Get();
    // Commas, line ends and blanks belong to the item until the closing quote; without one, the
    // item runs to the end of the file.
    for (int c = state.Get(); c >= 0 && c != '"'; c = state.Get()) {
      item.push_back(static_cast<char>(c));
    }
    TakeItemEnd(state);
    return item;
  }
  // A quote counts only as the first character; further on it is text like any other. Blanks
  // inside the item stay, and those before the comma are dropped below.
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
  // The item's end is taken before the number is worked out, so after an "Overflow" the file
  // already stands at the next item.
  TakeItemEnd(state);
  return NumberFromText(item);
}

}  // namespace lumafix
