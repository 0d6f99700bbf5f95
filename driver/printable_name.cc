/*
 * Walks a name one UTF-8 character at a time, copying the printable ones and escaping the others
 * byte by byte.
 */
#include "driver/printable_name.h"

#include "driver/utf8.h"

namespace lumafix {

namespace {

bool IsControl(std::string_view character) {
  const auto first = static_cast<unsigned char>(character[0]);
  // A lone byte of 0x80 or more is no complete UTF-8 character, so it is escaped along with DEL.
  if (character.size() == 1) return first < 0x20 || first >= 0x7F;
  // U+0080 to U+009F: C2 80 to C2 9F.
  return character.size() == 2 && first == 0xC2 &&
         static_cast<unsigned char>(character[1]) <= 0x9F;
}

}  // namespace

std::string PrintableName(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string printable;
  printable.reserve(name.size());
  while (!name.empty()) {
    const std::string_view character = name.substr(0, CharacterLength(name));
    name.remove_prefix(character.size());
    if (!IsControl(character)) {
      printable += character;
      continue;
    }
    for (const char byte : character) {
      // Where char is signed, a byte such as 0x9B would shift to a negative index into kHex.
      const auto value = static_cast<unsigned char>(byte);
      printable += "\\x";
      printable += kHex[value >> 4];
      printable += kHex[value & 0xF];
    }
  }
  return printable;
}

}  // namespace lumafix
