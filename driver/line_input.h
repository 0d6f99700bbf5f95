// How a keyboard question reads its line, the same on every system: the
// line editor for a console, and the reader for redirected input. The
// console devices supply the keys or bytes and the screen output.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "driver/console.h"

namespace lumafix {

// A key as the line editor sees it.
struct Key {
  enum class Kind {
    kCharacter,
    kEnter,
    kBackspace,
    kLeft,
    kRight,
    kHome,
    kEnd,
    kBreak,       // Ctrl-C
    kOther,       // ignored
    kEndOfInput,  // the keyboard is gone
  };
  Key(Kind kind_of_key = Kind::kOther, std::string typed = {})
      : kind(kind_of_key), text(std::move(typed)) {}
  Kind kind;
  std::string text;  // for kCharacter: one character, in UTF-8
};

// The screen the line editor draws on.
struct EditScreen {
  // Writes the characters as they are.
  std::function<void(std::string_view)> write;
  // Moves the cursor `rows` rows down (up when negative) and to the 0-based
  // `column`. Empty where the terminal takes no cursor moves: the editor
  // then moves back with "\b" within a row, and prints the line again on a
  // new row where it would have to go further.
  std::function<void(int rows, std::size_t column)> move;
  // The column the line's first character goes to, and the screen's
  // columns (0 when not known: one endless row).
  std::size_t start_column = 0;
  std::size_t width = 0;
  // True where a character written into a row's last column leaves the
  // cursor there until the next one (terminals); false where the cursor
  // goes on to the next row at once (the Windows console).
  bool wraps_late = true;
};

// The line editor: typing overwrites, Backspace deletes before the cursor,
// Left/Right/Home/End move within the typed text, all by character; at most
// `max_bytes` bytes of UTF-8. The cursor is put where it belongs whichever
// row of a wrapped line that is. kBreak carries what was typed before
// Ctrl-C.
TypedLine EditLine(const std::function<Key()>& next_key,
                   const EditScreen& screen, std::size_t max_bytes);

// Redirected input: a line ends at LF, and a CR before it is dropped. The
// answer is echoed so that the transcript shows what a screen would. What
// a line holds beyond `max_chars` is dropped as it is read, so that endless
// input without a line end cannot fill the memory. `next_byte` returns
// false at the end of the input.
TypedLine ReadRedirectedLine(const std::function<bool(char&)>& next_byte,
                             const std::function<void(std::string_view)>& write,
                             std::size_t max_chars);

}  // namespace lumafix
