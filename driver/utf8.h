// UTF-8 as the console meets it: the program's text is UTF-8, but a caption
// saved in an old code page, or a stray byte, may hold bytes that are not.
// Each well-formed sequence is one character; each byte that starts none is
// a character of its own.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace lumafix {

// The length of the character that starts `text` (not empty): its UTF-8
// sequence's, or 1 for a byte that starts no whole sequence.
std::size_t CharacterLength(std::string_view text);

// True when `text` starts with a whole UTF-8 sequence of more than one byte.
bool StartsWithSequence(std::string_view text);

// True when `text` is the beginning of a UTF-8 sequence that more bytes
// could complete: a lead byte and fewer continuation bytes than it announces.
bool IsIncompleteSequence(std::string_view text);

// The number of characters in `text`.
std::size_t CharacterCount(std::string_view text);

// The number of bytes the first `characters` characters of `text` take (all
// of `text` when it holds fewer), so that a text is never cut inside one.
std::size_t BytesOfCharacters(std::string_view text, std::size_t characters);

// `text` as runs of well-formed UTF-8 and runs of other bytes, in order.
struct TextRun {
  std::string_view bytes;
  bool utf8 = true;
};
std::vector<TextRun> Utf8Runs(std::string_view text);

}  // namespace lumafix
