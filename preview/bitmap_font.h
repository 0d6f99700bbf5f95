// The preview's own small font, drawn into the canvas: 5 by 9 pixel glyphs
// (seven rows down to the line, two for the tails below it) for the
// printable ASCII characters, the middle dot, the multiplication sign and
// the no-break space (where a line is never broken), in a cell of 6 by 11
// (a column and two rows apart), at a whole scale. No font file is read at run
// time; any other character (a UTF-8 sequence, or a byte that starts none)
// is drawn as one "?".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "preview/canvas.h"

namespace lumafix {

inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 9;
// The rows of a glyph down to the line its letters stand on; the rest are
// below it.
inline constexpr int kBaselineRows = 7;
inline constexpr int kCellWidth = 6;
inline constexpr int kCellHeight = 11;

// The rows of the glyph of `character` (the bytes of one character, as
// CharacterLength tells them), top first, each the low five bits, the
// leftmost pixel the highest bit; "?"'s for a character outside the font.
const unsigned char* GlyphOf(std::string_view character);

// The width of `text` drawn at `scale`, without the space after its last
// character.
int TextWidth(std::string_view text, int scale);

// Draws `text` with its top left corner at (x, y); pixels outside the
// canvas are left out.
void DrawText(Canvas& canvas, int x, int y, std::string_view text, int scale,
              Rgb colour);

// `text` broken into lines of at most `columns` characters, at blanks
// where there are any (never at a no-break space).
std::vector<std::string> WrapText(std::string_view text, int columns);

// `paragraphs` broken into lines that fit `width` pixels drawn at `scale`,
// each paragraph starting a line of its own.
std::vector<std::string> WrapToWidth(const std::vector<std::string>& paragraphs,
                                     int width, int scale);

// The same with an empty line between two paragraphs.
std::vector<std::string> WrapParagraphs(
    const std::vector<std::string>& paragraphs, int width, int scale);

}  // namespace lumafix
