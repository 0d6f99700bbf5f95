// The preview picture: a title with the settings; the game's picture stock
// and brightened side by side; the stock and the brightened palette as
// 16x16 grids of swatches, every entry that reaches 255 in a channel it did
// not reach before framed; the plot of the transform, each entry's stock
// channel value (x) against its new value (y), with its axes; and the
// figures. Every part is labelled.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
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

// The words on the picture: a title line (the settings), and the lines of
// figures the program prints.
struct PreviewText {
  std::string title;
  std::vector<std::string> figures;
};

// The text of lines as the program prints them, each ending in "\n": the
// first is the title.
PreviewText TextOfLines(std::string_view lines);

// Where each part lies, in pixels from the top left. The plot's value v on
// either axis is the square from plot_x + v * kPlotScale (from the plot's
// bottom upwards for the y axis). The parts are arranged, and the game's
// picture scaled, so that no large empty area remains on the canvas, for
// any picture from 64x64 to 640x480.
struct PreviewLayout {
  static constexpr int kMargin = 8;
  static constexpr int kGap = 16;
  static constexpr int kSwatch = 16;  // a palette entry's square in the grids
  // The plot: 256 by 256 values, each drawn as a square of kPlotScale.
  static constexpr int kPlotScale = 2;
  static constexpr int kPlot = 256 * kPlotScale;
  // The words, at twice the font's size, a line apart.
  static constexpr int kTextScale = 2;
  static constexpr int kLine = 9 * kTextScale;
  // A label over a part, and the space below it: the label's top is this
  // far above the part.
  static constexpr int kLabelled = kLine + 4;
  bool has_picture = false;
  int picture_scale = 1;  // of the game's picture
  int picture_y = 0, stock_picture_x = 0, bright_picture_x = 0;
  int stock_grid_x = 0, stock_grid_y = 0;
  int bright_grid_x = 0, bright_grid_y = 0;
  int plot_x = 0, plot_y = 0;
  // The title, broken into lines that fit the canvas.
  int title_x = 0, title_y = 0;
  std::vector<std::string> title_lines;
  // The legend and the figures, broken into lines that fit their place.
  int text_x = 0, text_y = 0;
  std::vector<std::string> text_lines;
  int width = 0, height = 0;
};

PreviewLayout LayoutFor(const Picture* picture, const PreviewText& text);

// The labels, as the picture shows them.
inline constexpr const char* kStockLabel = "stock";
inline constexpr const char* kBrightLabel = "brightened";
inline constexpr const char* kFrameLegend =
    "A framed swatch has reached 255 in a channel it had not reached.";
inline constexpr const char* kPlotLegend =
    "Plot: each entry's red, green and blue, stock value across, new value "
    "up; grey is no change.";
inline constexpr const char* kXAxisLabel = "stock value";
inline constexpr const char* kYAxisLabel = "new value";

// The colours used around the parts.
inline constexpr Rgb kBackground{40, 40, 40};
inline constexpr Rgb kPlotBackground{0, 0, 0};
inline constexpr Rgb kDiagonal{110, 110, 110};
inline constexpr Rgb kTextColour{230, 230, 230};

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
                   const PaletteBytes& bright, const PreviewText& text);

// The area of the largest rectangle of the canvas's background colour.
long LargestEmptyArea(const Canvas& canvas);

// The canvas as a PNG file's bytes.
std::string EncodePng(const Canvas& canvas);

}  // namespace lumafix
