// The PNG pictures the preview writes, decoded for the tests: their pixels,
// and whether a line of the preview's words stands at a place.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "preview/canvas.h"

namespace lumafix::testing {

struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // row by row, three bytes a pixel
  Rgb At(int x, int y) const {
    const std::size_t at = 3 * (static_cast<std::size_t>(y) * width + x);
    return {rgb[at], rgb[at + 1], rgb[at + 2]};
  }
};

// The PNG's pixels; an image of no pixels when it does not decode.
Image Decode(const std::string& png);

// True when the image shows `words` at (x, y) in the preview's font at
// twice its size: the text colour where a glyph has ink, the background
// around it.
bool ShowsText(const Image& image, int x, int y, std::string_view words);

}  // namespace lumafix::testing
