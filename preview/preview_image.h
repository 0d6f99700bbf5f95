// The preview picture: a title with the settings; the game's picture stock
// and brightened side by side; the stock and the brightened palette as
// 16x16 grids of swatches, every entry that reaches 255 in a channel it did
// not reach before framed; the plot of the transform, each colour's stock
// channel value (x) against its new value (y), with its axes; the figures;
// and the game's own textures, each stock and brightened. Every part is
// labelled; where each goes is preview_layout's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "palette/palette_io.h"
#include "preview/canvas.h"
#include "preview/drawing.h"
#include "preview/picture.h"
#include "preview/preview_layout.h"
#include "preview/shown_colours.h"

namespace lumafix {

struct Settings;

// The colours of the plot.
inline constexpr Rgb kPlotBackground{0, 0, 0};
inline constexpr Rgb kDiagonal{110, 110, 110};

// The frame of a marked swatch: black around a light colour, white around a
// dark one.
Rgb FrameFor(Rgb swatch);

// True when the brightened entry reaches 255 in a channel the stock entry
// did not.
bool NewlyAt255(const PaletteBytes& stock, const PaletteBytes& bright,
                int index);

// What the preview draws with: the stock palette and the one lumafix
// writes (the swatches, the plot), and the colours the game shows each in
// (the game's picture, its walls),
// and the index of the game's picture that the game leaves undrawn
// (TransparentIndex).
struct PreviewPalettes {
  PaletteBytes stock, bright;
  ShownColours stock_shown, bright_shown;
  std::optional<std::uint8_t> transparent;
};
PreviewPalettes PalettesFor(const PaletteBytes& stock,
                            const PaletteBytes& bright,
                            const Settings& settings,
                            const GameDrawing& drawing);

// Draws the preview; `picture` may be null (the lump was not found), and
// `textures` may hold none (their line is among the figures).
Canvas DrawPreview(const Picture* picture, const WorldTextures& textures,
                   const PreviewPalettes& palettes, const PreviewText& text);

// The area of the largest rectangle of the canvas's background colour.
long LargestEmptyArea(const Canvas& canvas);

// The canvas as a PNG file's bytes.
std::string EncodePng(const Canvas& canvas);

}  // namespace lumafix
