// The preview's canvas: an RGB image in memory, row by row, three bytes a
// pixel, that the parts of the preview are drawn into.
#pragma once

#include <algorithm>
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

// How a picture is drawn: each pixel as an `up` by `up` square, or one
// pixel for each `down` by `down` block (one of them 1). The pixel taken for
// a block is the one at its centre (nearest neighbour sampling): a game's
// picture has only the palette's colours, and a mean of several would be a
// colour that neither palette has.
struct PictureScale {
  int up = 1;
  int down = 1;
  // The pixels a side of `length` takes when drawn.
  int Shown(int length) const { return (length * up + down - 1) / down; }
  // The pixel of a side of `length` that its drawn pixel `at` shows: the
  // centre of the drawn pixel, taken back to the picture.
  int SourceOf(int at, int length) const {
    const long centre = (2L * at + 1) * down / (2L * up);
    return static_cast<int>(std::min<long>(centre, length - 1));
  }
  bool operator==(const PictureScale&) const = default;
};

}  // namespace lumafix
