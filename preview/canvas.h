// The preview's canvas: an RGB image in memory, row by row, three bytes a
// pixel, that the parts of the preview are drawn into.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumafix {

struct Rgb {
  std::uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const Rgb&) const = default;
};

struct Canvas {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;

  // The pixel at (x, y), which must lie on the canvas.
  Rgb At(int x, int y) const {
    const std::size_t at = Offset(x, y);
    return {rgb[at], rgb[at + 1], rgb[at + 2]};
  }
  void Set(int x, int y, Rgb colour) {
    const std::size_t at = Offset(x, y);
    rgb[at] = colour.red;
    rgb[at + 1] = colour.green;
    rgb[at + 2] = colour.blue;
  }

 private:
  std::size_t Offset(int x, int y) const {
    return 3 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                static_cast<std::size_t>(x));
  }
};

}  // namespace lumafix
