/*
 * Builds canvases and copies indexed pictures onto them pixel by pixel, turning each index into a
 * colour through the palette's consecutive red, green and blue bytes.
 */
#include "preview/drawing.h"

#include <cstddef>

namespace lumafix {

Rgb EntryOf(const PaletteBytes& palette, int index) {
  // The index must lie in 0 to 255: entry 255 takes bytes 765 to 767, the block's last.
  const auto at = static_cast<std::size_t>(3 * index);
  return {palette[at], palette[at + 1], palette[at + 2]};
}

Canvas BlankCanvas(int width, int height) {
  Canvas canvas;
  canvas.width = width;
  canvas.height = height;
  canvas.rgb.resize(3 * static_cast<std::size_t>(width) *
                    static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) canvas.Set(x, y, kBackground);
  }
  return canvas;
}

void DrawScaledPicture(Canvas& canvas, const Picture& picture,
                       const PaletteBytes& palette, PictureScale scale, int x,
                       int y, std::optional<std::uint8_t> transparent) {
  const int width = scale.Shown(picture.width);
  const int height = scale.Shown(picture.height);
  const auto stride = static_cast<std::size_t>(picture.width);
  for (int row = 0; row < height; ++row) {
    // Source row 2 of a picture 64 wide starts at offset 128.
    const auto from =
        static_cast<std::size_t>(scale.SourceOf(row, picture.height)) * stride;
    for (int column = 0; column < width; ++column) {
      const auto at = from + static_cast<std::size_t>(
                                 scale.SourceOf(column, picture.width));
      const std::uint8_t index = picture.indices[at];
      // An empty optional equals no index, so every pixel then takes its palette colour; a match
      // paints over what the canvas held.
      canvas.Set(x + column, y + row,
                 index == transparent ? kBackground : EntryOf(palette, index));
    }
  }
}

}  // namespace lumafix
