#include "driver/line_input.h"

#include <string>

namespace lumafix {

TypedLine EditLine(const std::function<Key()>& next_key,
                   const std::function<void(std::string_view)>& write,
                   std::size_t max_chars) {
  TypedLine line;
  std::string& text = line.text;
  std::size_t cursor = 0;
  const auto move_left = [&](std::size_t count) {
    write(std::string(count, '\b'));
    cursor -= count;
  };
  const auto move_to_end = [&] {
    write(std::string_view(text).substr(cursor));
    cursor = text.size();
  };
  for (;;) {
    const Key key = next_key();
    switch (key.kind) {
      case Key::Kind::kEndOfInput:
        line.status = TypedLine::Status::kEndOfInput;
        return line;
      case Key::Kind::kEnter:
        move_to_end();
        return line;
      case Key::Kind::kBreak:
        move_to_end();
        line.status = TypedLine::Status::kBreak;
        return line;
      case Key::Kind::kBackspace: {
        if (cursor == 0) break;
        text.erase(cursor - 1, 1);
        --cursor;
        const std::string tail = text.substr(cursor) + " ";
        write("\b" + tail);
        write(std::string(tail.size(), '\b'));
        break;
      }
      case Key::Kind::kLeft:
        if (cursor > 0) move_left(1);
        break;
      case Key::Kind::kRight:
        if (cursor < text.size()) {
          write(std::string(1, text[cursor]));
          ++cursor;
        }
        break;
      case Key::Kind::kHome:
        move_left(cursor);
        break;
      case Key::Kind::kEnd:
        move_to_end();
        break;
      case Key::Kind::kCharacter:
        if (static_cast<unsigned char>(key.character) < 32) break;
        if (cursor < text.size()) {
          text[cursor] = key.character;
        } else if (text.size() < max_chars) {
          text.push_back(key.character);
        } else {
          break;
        }
        write(std::string(1, key.character));
        ++cursor;
        break;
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
