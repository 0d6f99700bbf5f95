// Binary PPM (P6) pictures as netpbm's tools write them, decoded for the
// tests that read what another program drew: a PCX decoder's output, an X
// screen grab.
#pragma once

#include <string>
#include <vector>

namespace lumafix::testing {

struct Rgb8 {
  unsigned char red = 0, green = 0, blue = 0;
  bool operator==(const Rgb8&) const = default;
};

struct PpmImage {
  int width = 0;
  int height = 0;
  std::vector<Rgb8> pixels;  // row by row from the top
  Rgb8 At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) *
                      static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

// The picture in `bytes` (P6, maximum value 255); an empty picture (0x0)
// when they are not one.
PpmImage ParsePpm(const std::string& bytes);

}  // namespace lumafix::testing
