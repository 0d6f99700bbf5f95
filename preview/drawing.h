// What every part of the preview and of the contact sheet draws with: the
// background and the words' colour, the words' scale and line, a palette
// entry's colour, a canvas of the background colour, and a picture drawn
// at a scale. The parts' own blocks (the texture block, the preview's
// image, the sheet) stand above this and share it.
#pragma once

#include <cstdint>
#include <optional>

#include "palette/palette_io.h"
#include "preview/bitmap_font.h"
#include "preview/canvas.h"
#include "preview/picture.h"

namespace lumafix {

// The colours around the parts, and of every word.
inline constexpr Rgb kBackground{40, 40, 40};
inline constexpr Rgb kTextColour{230, 230, 230};

// The words, at twice the font's size, a line apart: a line of text is
// kTextLine high, its glyphs' ink kTextInk of it.
inline constexpr int kTextScale = 2;
inline constexpr int kTextLine = kCellHeight * kTextScale;
inline constexpr int kTextInk = kGlyphHeight * kTextScale;

// The entry's colour in a 768-byte palette block.
Rgb EntryOf(const PaletteBytes& palette, int index);

// A canvas `width` by `height` of the background colour.
Canvas BlankCanvas(int width, int height);

// Draws `picture` in `palette` at `scale` with its top left at (x, y), each
// drawn pixel the picture's pixel at its centre (PictureScale); a pixel of
// the index `transparent` is drawn in the background colour. The canvas
// holds it there.
void DrawScaledPicture(Canvas& canvas, const Picture& picture,
                       const PaletteBytes& palette, PictureScale scale, int x,
                       int y,
                       std::optional<std::uint8_t> transparent = std::nullopt);

}  // namespace lumafix
