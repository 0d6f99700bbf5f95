// The preview picture, top to bottom: the game's picture stock and
// brightened side by side at twice its size; the stock and the brightened
// palette as 16x16 grids of swatches, every entry that reaches 255 in a
// channel it did not reach before framed; and the plot of the transform,
// each entry's stock channel value (x) against its new value (y).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "palette/palette_io.h"
#include "preview/picture.h"

namespace lumafix {

struct Rgb {
  std::uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const Rgb&) const = default;
};

// An RGB image, row by row, three bytes a pixel.
struct Canvas {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
  Rgb At(int x, int y) const;
  void Set(int x, int y, Rgb colour);
};

// Where each part lies, in pixels from the top left. The plot's value v
// on either axis is the square from plot_x + v * kPlotScale (from the plot's
// bottom upwards for the y axis).
struct PreviewLayout {
  static constexpr int kMargin = 8;
  static constexpr int kGap = 16;
  static constexpr int kScale = 2;    // of the game's picture
  static constexpr int kSwatch = 16;  // a palette entry's square in the grids
  // The plot: 256 by 256 values, each drawn as a square of kPlotScale.
  static constexpr int kPlotScale = 2;
  static constexpr int kPlot = 256 * kPlotScale;
  bool has_picture = false;
  int picture_y = 0, stock_picture_x = 0, bright_picture_x = 0;
  int grids_y = 0, stock_grid_x = 0, bright_grid_x = 0;
  int plot_x = 0, plot_y = 0;
  int width = 0, height = 0;
};

PreviewLayout LayoutFor(const Picture* picture);

// The colours used around the parts.
inline constexpr Rgb kBackground{40, 40, 40};
inline constexpr Rgb kPlotBackground{0, 0, 0};
inline constexpr Rgb kDiagonal{110, 110, 110};

// The frame of a marked swatch: black around a light colour, white around a
// dark one.
Rgb FrameFor(Rgb swatch);

// The entry's colour in a 768-byte palette block.
Rgb EntryOf(const PaletteBytes& palette, int index);

// True when the brightened entry reaches 255 in a channel the stock entry
// did not.
bool NewlyAt255(const PaletteBytes& stock, const PaletteBytes& bright,
                int index);

// Draws the preview; `picture` may be null (the lump was not found).
Canvas DrawPreview(const Picture* picture, const PaletteBytes& stock,
                   const PaletteBytes& bright);

// The canvas as a PNG file's bytes.
std::string EncodePng(const Canvas& canvas);

}  // namespace lumafix
