#include "preview/bitmap_font.h"

#include <gtest/gtest.h>

namespace lumafix {
namespace {

// The pixels of `text` drawn on a small canvas, a row a string: '#' for
// ink, '.' for the background.
std::vector<std::string> Drawn(std::string_view text) {
  Canvas canvas;
  canvas.width = 6 * CharactersOf(text);
  canvas.height = kGlyphHeight;
  canvas.rgb.assign(3 * static_cast<std::size_t>(canvas.width) * canvas.height,
                    0);
  DrawText(canvas, 0, 0, text, 1, Rgb{255, 255, 255});
  std::vector<std::string> rows;
  for (int y = 0; y < canvas.height; ++y) {
    std::string row;
    for (int x = 0; x < canvas.width; ++x) {
      row.push_back(canvas.At(x, y).red == 255 ? '#' : '.');
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(BitmapFontTest, GlyphsAndTheQuestionMarkForTheRest) {
  EXPECT_EQ(Drawn("1"),
            (std::vector<std::string>{"..#...", ".##...", "..#...", "..#...",
                                      "..#...", "..#...", ".###.."}));
  // Outside the font: a control character, DEL, and a UTF-8 sequence drawn
  // as one "?".
  for (const std::string& other :
       {std::string("\t"), std::string("\x7f"), std::string("\xc3\xa9")}) {
    EXPECT_EQ(CharactersOf(other), 1) << other;
    EXPECT_EQ(Drawn(other), Drawn("?")) << other;
  }
  EXPECT_EQ(Drawn("caf\xc3\xa9!"), Drawn("caf?!"));
  EXPECT_EQ(TextWidth("255", 2), (3 * 6 - 1) * 2);
  EXPECT_EQ(TextWidth("", 2), 0);
}

TEST(BitmapFontTest, WrapsAtBlanks) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(WrapText("stock value", 20), (Lines{"stock value"}));
  EXPECT_EQ(WrapText("stock value", 11), (Lines{"stock value"}));
  EXPECT_EQ(WrapText("stock value", 10), (Lines{"stock", "value"}));
  EXPECT_EQ(WrapText("a bc def", 4), (Lines{"a bc", "def"}));
  EXPECT_EQ(WrapText("abcdefgh", 3), (Lines{"abc", "def", "gh"}));
  EXPECT_EQ(WrapText("", 5), (Lines{""}));
}

}  // namespace
}  // namespace lumafix
