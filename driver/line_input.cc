#include "driver/line_input.h"

#include <algorithm>
#include <string>
#include <vector>

namespace lumafix {

namespace {

// The typed line, and where the terminal's cursor stands in it.
class LineEditor {
 public:
  explicit LineEditor(const EditScreen& screen)
      : screen_(screen), start_(screen.start_column) {}

  std::vector<std::string>& characters() { return characters_; }
  std::size_t bytes() const {
    std::size_t bytes = 0;
    for (const std::string& c : characters_) bytes += c.size();
    return bytes;
  }
  std::string Text() const {
    std::string text;
    for (const std::string& c : characters_) text += c;
    return text;
  }

  // Writes the characters from `from` on (the cursor being there) and
  // `blanks` blanks after them.
  void WriteFrom(std::size_t from, std::size_t blanks = 0) {
    std::string text;
    for (std::size_t i = from; i < characters_.size(); ++i) {
      text += characters_[i];
    }
    text.append(blanks, ' ');
    Written(text, characters_.size() - from + blanks);
  }
  // Writes the one character at `index` (the cursor being there).
  void WriteOne(std::size_t index) { Written(characters_[index], 1); }

  // Puts the cursor before the character at `index` (or after the last);
  // returns where it is, which differs only where the terminal cannot go.
  std::size_t MoveTo(std::size_t index) {
    if (index == at_ && !pending_) return index;
    if (screen_.move) {
      const std::size_t from_row =
          Row(pending_ ? start_ + at_ - 1 : start_ + at_);
      const std::size_t to = start_ + index;
      screen_.move(static_cast<int>(Row(to)) - static_cast<int>(from_row),
                   Column(to));
      at_ = index;
      pending_ = false;
      return index;
    }
    if (index > at_) {
      // Forward: the characters on the way are written again.
      std::string text;
      for (std::size_t i = at_; i < index; ++i) text += characters_[i];
      Written(text, index - at_);
      return index;
    }
    if (!pending_ && Row(start_ + index) == Row(start_ + at_)) {
      screen_.write(std::string(at_ - index, '\b'));
      at_ = index;
      return index;
    }
    // Back past the row's start: the line again, on a new row, and back
    // along that row as far as it goes.
    screen_.write("\r\n");
    start_ = 0;
    at_ = 0;
    pending_ = false;
    WriteFrom(0);
    if (pending_) return at_;
    const std::size_t reachable = std::max(index, FirstOfRow(at_));
    screen_.write(std::string(at_ - reachable, '\b'));
    at_ = reachable;
    return reachable;
  }

 private:
  std::size_t Row(std::size_t place) const {
    return screen_.width == 0 ? 0 : place / screen_.width;
  }
  std::size_t Column(std::size_t place) const {
    return screen_.width == 0 ? place : place % screen_.width;
  }
  // The first index on the row of index `index` (without moves to go by).
  std::size_t FirstOfRow(std::size_t index) const {
    if (screen_.width == 0) return 0;
    const std::size_t place = start_ + index;
    const std::size_t row_start = place - place % screen_.width;
    return row_start > start_ ? row_start - start_ : 0;
  }
  void Written(std::string_view text, std::size_t cells) {
    if (cells == 0) return;
    screen_.write(text);
    at_ += cells;
    // At a row's end a terminal keeps the cursor in its last column until
    // the next character.
    pending_ = screen_.wraps_late && screen_.width != 0 &&
               (start_ + at_) % screen_.width == 0;
  }

  const EditScreen& screen_;
  std::size_t start_;
  std::vector<std::string> characters_;
  std::size_t at_ = 0;    // the index the cursor stands before
  bool pending_ = false;  // written into a row's last column, not wrapped
};

}  // namespace

TypedLine EditLine(const std::function<Key()>& next_key,
                   const EditScreen& screen, std::size_t max_bytes) {
  LineEditor editor(screen);
  std::vector<std::string>& characters = editor.characters();
  std::size_t cursor = 0;
  const auto finish = [&](TypedLine::Status status) {
    editor.MoveTo(characters.size());
    TypedLine line;
    line.status = status;
    line.text = editor.Text();
    return line;
  };
  for (;;) {
    const Key key = next_key();
    switch (key.kind) {
      case Key::Kind::kEndOfInput: {
        TypedLine line;
        line.status = TypedLine::Status::kEndOfInput;
        line.text = editor.Text();
        return line;
      }
      case Key::Kind::kEnter:
        return finish(TypedLine::Status::kLine);
      case Key::Kind::kBreak:
        return finish(TypedLine::Status::kBreak);
      case Key::Kind::kBackspace:
        if (cursor == 0) break;
        characters.erase(characters.begin() +
                         static_cast<std::ptrdiff_t>(cursor - 1));
        cursor = editor.MoveTo(cursor - 1);
        editor.WriteFrom(cursor, 1);
        cursor = editor.MoveTo(cursor);
        break;
      case Key::Kind::kLeft:
        if (cursor > 0) cursor = editor.MoveTo(cursor - 1);
        break;
      case Key::Kind::kRight:
        if (cursor < characters.size()) cursor = editor.MoveTo(cursor + 1);
        break;
      case Key::Kind::kHome:
        cursor = editor.MoveTo(0);
        break;
      case Key::Kind::kEnd:
        cursor = editor.MoveTo(characters.size());
        break;
      case Key::Kind::kCharacter: {
        if (key.text.empty() ||
            (key.text.size() == 1 &&
             static_cast<unsigned char>(key.text[0]) < 32)) {
          break;
        }
        const std::size_t replaced =
            cursor < characters.size() ? characters[cursor].size() : 0;
        if (editor.bytes() - replaced + key.text.size() > max_bytes) break;
        if (cursor < characters.size()) {
          characters[cursor] = key.text;
        } else {
          characters.push_back(key.text);
        }
        editor.MoveTo(cursor);
        editor.WriteOne(cursor);
        ++cursor;
        break;
      }
      case Key::Kind::kOther:
        break;
    }
  }
}

TypedLine ReadRedirectedLine(const std::function<bool(char&)>& next_byte,
                             const std::function<void(std::string_view)>& write,
                             std::size_t max_chars) {
  TypedLine line;
  char byte = 0;
  bool any = false;
  while (next_byte(byte)) {
    any = true;
    if (byte == '\n') break;
    // One more than fits, so that a CR ending a full line is still seen.
    if (line.text.size() <= max_chars) line.text.push_back(byte);
  }
  if (!any) {
    line.status = TypedLine::Status::kEndOfInput;
    return line;
  }
  if (!line.text.empty() && line.text.back() == '\r') line.text.pop_back();
  if (line.text.size() > max_chars) line.text.resize(max_chars);
  write(line.text);
  return line;
}

}  // namespace lumafix
