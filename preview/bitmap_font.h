// The preview's own small font, drawn into the canvas: 5 by 7 pixel glyphs
// for the printable ASCII characters, in a cell of 6 by 9 (a column and two
// rows apart), at a whole scale. No font file is read at run time; a
// character outside the font is drawn as "?", a UTF-8 sequence as one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "preview/preview_image.h"

namespace lumafix {

inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 7;
inline constexpr int kCellWidth = 6;
inline constexpr int kCellHeight = 9;

// The glyph's rows, top first, each the low five bits, the leftmost pixel
// the highest bit; "?" for a character outside the font.
const unsigned char* GlyphOf(char c);

// The number of characters `text` is drawn as.
int CharactersOf(std::string_view text);

// The width of `text` drawn at `scale`, without the space after its last
// character.
int TextWidth(std::string_view text, int scale);

// Draws `text` with its top left corner at (x, y); pixels outside the
// canvas are left out.
void DrawText(Canvas& canvas, int x, int y, std::string_view text, int scale,
              Rgb colour);

// `text` broken into lines of at most `columns` characters, at blanks
// where there are any.
std::vector<std::string> WrapText(std::string_view text, int columns);

}  // namespace lumafix
