// Where the parts of the preview go, and the size the game's picture is
// drawn at. The parts: the title; the band of the game's picture, stock and
// brightened side by side; the core of the two palette grids, the plot with
// its axes, and the legends and figures below them; the block of the game's
// own textures. Every part is measured and placed here, and nowhere else,
// so that a new part joins the layout in this one place.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "preview/bitmap_font.h"
#include "preview/drawing.h"
#include "preview/picture.h"
#include "preview/texture_block.h"
#include "preview/world_textures.h"

namespace lumafix {

// What the game's picture is called over it, when no other is named.
inline constexpr const char* kConsolePicture = "Console picture";

// The words on the picture: a title line (the game and its settings), the
// lines of figures the program prints, what the game's picture is
// (kConsolePicture, or the lump --picture names), and a note to stand
// under it (empty for none).
struct PreviewText {
  std::string title;
  std::vector<std::string> figures;
  std::string picture_name = kConsolePicture;
  std::string picture_note;
  // Paragraphs under everything else, across the canvas.
  std::vector<std::string> notes;
};

// The text of lines as the program prints them, each ending in "\n": the
// first is the title.
PreviewText TextOfLines(std::string_view lines);

// The longer side of the picture as drawn: no smaller than a palette grid,
// so that a small picture is no speck, and no larger than the plot with its
// axes and labels, so that a large one does not push the palettes and the
// plot into a corner.
inline constexpr int kMinShownSide = 256;
inline constexpr int kMaxShownSide = 640;

// Where each part lies, in pixels from the top left. The plot's value v on
// either axis is the square from plot_x + v * kPlotScale (from the plot's
// bottom upwards for the y axis). The parts are arranged, and the game's
// picture scaled, so that no large empty area remains on the canvas, for
// any picture the preview reads (up to 4096 pixels a side).
struct PreviewLayout {
  static constexpr int kMargin = 8;
  static constexpr int kGap = 16;
  static constexpr int kSwatch = 16;  // a palette entry's square in the grids
  // The plot: 256 by 256 values, each drawn as a square of kPlotScale.
  static constexpr int kPlotScale = 2;
  static constexpr int kPlot = 256 * kPlotScale;
  // The words (drawing's kTextScale, kTextLine, kTextInk).
  static constexpr int kTextScale = lumafix::kTextScale;
  static constexpr int kLine = kTextLine;
  static constexpr int kInk = kTextInk;
  // A label over a part, and the space below it: the label's top is this
  // far above the part.
  static constexpr int kLabelled = kLine + 4;
  bool has_picture = false;
  // The labels over the game's picture, stock and brightened, broken into
  // lines that fit its width, and the height they take above it.
  std::vector<std::string> stock_picture_label, bright_picture_label;
  int picture_label_height = 0;
  PictureScale picture_scale;                 // of the game's picture
  int picture_width = 0, picture_height = 0;  // as drawn
  int picture_y = 0, stock_picture_x = 0, bright_picture_x = 0;
  // The note under the two pictures, broken into lines that fit their
  // width, its top at picture_note_y.
  std::vector<std::string> picture_note;
  int picture_note_y = 0;
  int stock_grid_x = 0, stock_grid_y = 0;
  int bright_grid_x = 0, bright_grid_y = 0;
  int plot_x = 0, plot_y = 0;
  // The title, broken into lines that fit the canvas.
  int title_x = 0, title_y = 0;
  std::vector<std::string> title_lines;
  // The legend and the figures, broken into lines that fit their place.
  int text_x = 0, text_y = 0;
  std::vector<std::string> text_lines;
  // The block of the game's own textures, its top left at (texture_x,
  // texture_y). Without textures it is empty and at (0, 0): its one line,
  // TexturesLine, is among the figures already.
  TextureBlockLayout texture_block;
  int texture_x = 0, texture_y = 0;
  // The notes, broken into lines that fit the canvas, a blank line between
  // two paragraphs.
  int notes_x = 0, notes_y = 0;
  std::vector<std::string> notes_lines;
  int width = 0, height = 0;
};

// The room on a player's 1920x1080 screen, with room to spare for an image
// viewer's frame and a desktop's panel: a picture that fits it is shown at
// its own size, where a viewer scales a larger one down, and the small
// font with it, until the words cannot be read.
inline constexpr int kRoomWidth = 1800;
inline constexpr int kRoomHeight = 1000;
inline bool FitsTheRoom(int width, int height) {
  return width <= kRoomWidth && height <= kRoomHeight;
}

// The layout for the picture (null when there is none), the textures and
// the words: of the arrangements, the picture's scales and the widths the
// texture block may take, the smallest canvas that fits the screen with no
// empty area near a tenth of it; where none does, the smallest canvas
// whose largest empty area is well below a tenth of it.
PreviewLayout LayoutFor(const Picture* picture, const WorldTextures& textures,
                        const PreviewText& text);

// The labels, as the picture shows them: each part named for what it is,
// the game's picture and the palette each stock and brightened.
std::string StockLabel(std::string_view part);
std::string BrightLabel(std::string_view part);
inline constexpr const char* kPalette = "Palette";
inline constexpr const char* kFrameLegend =
    "A framed swatch has reached 255 in a channel it had not reached.";
inline constexpr const char* kPlotLegend =
    "Plot: each colour's red, green and blue, stock value across, "
    "brightened value up; grey is no change.";
inline constexpr const char* kXAxisLabel = "stock value";
inline constexpr const char* kYAxisLabel = "Plot: brightened value";

// A line of words and where its top left corner goes.
struct Label {
  int x = 0, y = 0;
  std::string words;
};

// Every line of words the layout shows but the texture block's, which the
// block draws itself: the title, the parts' labels, the plot's axes and the
// text.
std::vector<Label> LabelsOf(const PreviewLayout& layout);

// The area of the largest rectangle of cells that `filled` marks empty, in
// a grid of `columns` by `rows` (row by row), each `cell` pixels square.
long LargestEmptyRectangle(const std::vector<bool>& filled, int columns,
                           int rows, int cell);

}  // namespace lumafix
