/*
 * Turns the bytes of a P6 file into pixels. ParsePpm reads width, height and maximum through one
 * shared position, so its three HeaderNumber calls must keep the header's order; a failed check
 * gives the empty picture.
 */
#include "tests/decoded_ppm.h"

#include <cctype>

namespace lumafix::testing {

namespace {

// The next number of the header, past blanks and "#" comments; -1 when
// there is none.
long HeaderNumber(const std::string& bytes, std::size_t& at) {
  for (;;) {
    while (at < bytes.size() &&
           std::isspace(static_cast<unsigned char>(bytes[at]))) {
      ++at;
    }
    if (at < bytes.size() && bytes[at] == '#') {
      while (at < bytes.size() && bytes[at] != '\n') ++at;
      continue;
    }
    break;
  }
  long number = -1;
  while (at < bytes.size() &&
         std::isdigit(static_cast<unsigned char>(bytes[at]))) {
    number = (number < 0 ? 0 : number * 10) + (bytes[at++] - '0');
    // Tested at each digit, so a long run of digits stops at 1000009 at most and cannot overflow.
    if (number > 100000) return -1;
  }
  return number;
}

}  // namespace

PpmImage ParsePpm(const std::string& bytes) {
  if (bytes.compare(0, 2, "P6") != 0) return {};
  std::size_t at = 2;
  const long width = HeaderNumber(bytes, at);
  const long height = HeaderNumber(bytes, at);
  const long maximum = HeaderNumber(bytes, at);
  // One blank ends the header.
  if (width <= 0 || height <= 0 || maximum != 255 || at >= bytes.size()) {
    return {};
  }
  // Exactly one byte is skipped: the first sample may itself be 32, which reads as a blank.
  ++at;
  const auto count = static_cast<std::size_t>(width * height);
  // The check above leaves at no greater than the size, so the subtraction cannot wrap; bytes
  // after the last pixel are ignored.
  if (bytes.size() - at < count * 3) return {};
  PpmImage image;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.pixels.resize(count);
  for (std::size_t i = 0; i < count; ++i, at += 3) {
    image.pixels[i] = {static_cast<unsigned char>(bytes[at]),
                       static_cast<unsigned char>(bytes[at + 1]),
                       static_cast<unsigned char>(bytes[at + 2])};
  }
  return image;
}

}  // namespace lumafix::testing
