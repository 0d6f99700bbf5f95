/*
 * Tells UTF-8 sequences from other bytes by the lead byte and the continuation bytes after it, and
 * builds the counting, cutting and splitting of text on that test. CharacterLength turns its
 * answer into a step of at least one byte, so the loops that walk a text by it always move
 * forward, whatever the bytes are.
 */
#include "driver/utf8.h"

namespace lumafix {

namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length a lead byte announces, or 0 for a byte that leads nothing.
std::size_t AnnouncedLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  // 0xC0 and 0xC1 could only begin overlong forms of ASCII, so they lead nothing.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  // Leads above 0xF4 would stand for code points past U+10FFFF.
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

bool StartsWithSequence(std::string_view text) {
  if (text.empty()) return false;
  const std::size_t length =
      AnnouncedLength(static_cast<unsigned char>(text[0]));
  // ASCII announces 1 and a byte that leads nothing 0, so both are turned away here.
  if (length < 2 || text.size() < length) return false;
  for (std::size_t i = 1; i < length; ++i) {
    if (!IsContinuation(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

bool IsIncompleteSequence(std::string_view text) {
  if (text.empty()) return false;
  const std::size_t length =
      AnnouncedLength(static_cast<unsigned char>(text[0]));
  // This also refuses a byte that leads nothing, as it announces 0. "\xe2\x82" holds 2 of 3 bytes
  // and goes on to the loop.
  if (text.size() >= length) return false;
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (!IsContinuation(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

std::size_t CharacterLength(std::string_view text) {
  return StartsWithSequence(text)
             ? AnnouncedLength(static_cast<unsigned char>(text[0]))
             : 1;
}

std::size_t CharacterCount(std::string_view text) {
  std::size_t count = 0;
  while (!text.empty()) {
    text.remove_prefix(CharacterLength(text));
    ++count;
  }
  return count;
}

std::size_t BytesOfCharacters(std::string_view text, std::size_t characters) {
  std::size_t bytes = 0;
  for (; characters > 0 && bytes < text.size(); --characters) {
    bytes += CharacterLength(text.substr(bytes));
  }
  return bytes;
}

std::vector<TextRun> Utf8Runs(std::string_view text) {
  std::vector<TextRun> runs;
  std::size_t start = 0;
  bool utf8 = true;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto byte = static_cast<unsigned char>(text[at]);
    // ASCII is tested apart because StartsWithSequence is false for it.
    const bool good = byte < 0x80 || StartsWithSequence(text.substr(at));
    // `at > start` keeps an empty run out when the very first byte is not UTF-8.
    if (good != utf8 && at > start) {
      runs.push_back({text.substr(start, at - start), utf8});
      start = at;
    }
    utf8 = good;
    at += good ? CharacterLength(text.substr(at)) : 1;
  }
  if (at > start) runs.push_back({text.substr(start, at - start), utf8});
  return runs;
}

}  // namespace lumafix
