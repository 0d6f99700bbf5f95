// How a keyboard question reads its line, the same on every system: the
// line editor for a console, and the reader for redirected input. The
// console devices supply the keys or bytes and the screen output.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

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
  Kind kind = Kind::kOther;
  char character = 0;  // for kCharacter
};

// The line editor: typing overwrites, Backspace deletes before the cursor,
// Left/Right/Home/End move within the typed text; at most `max_chars`
// characters. The cursor moves by writing "\b" and the characters it
// passes. kBreak carries what was typed before Ctrl-C.
TypedLine EditLine(const std::function<Key()>& next_key,
                   const std::function<void(std::string_view)>& write,
                   std::size_t max_chars);

// Redirected input: a line ends at LF, and a CR before it is dropped. The
// answer is echoed so that the transcript shows what a screen would. What
// a line holds beyond `max_chars` is dropped as it is read, so that endless
// input without a line end cannot fill the memory. `next_byte` returns
// false at the end of the input.
TypedLine ReadRedirectedLine(const std::function<bool(char&)>& next_byte,
                             const std::function<void(std::string_view)>& write,
                             std::size_t max_chars);

}  // namespace lumafix
