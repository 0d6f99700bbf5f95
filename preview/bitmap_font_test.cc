#include "preview/bitmap_font.h"

#include <gtest/gtest.h>

#include "driver/utf8.h"

namespace lumafix {
namespace {

// The pixels of `text` drawn on a small canvas, a row a string: '#' for
// ink, '.' for the background.
std::vector<std::string> Drawn(std::string_view text) {
  Canvas canvas;
  canvas.width = kCellWidth * static_cast<int>(CharacterCount(text));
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
  EXPECT_EQ(Drawn("1"), (std::vector<std::string>{
                            "..#...", ".##...", "..#...", "..#...", "..#...",
                            "..#...", ".###..", "......", "......"}));
  // The middle dot between the title's parts, raised from the line.
  EXPECT_EQ(Drawn("\u00B7"),
            (std::vector<std::string>{"......", "......", "......", ".##...",
                                      ".##...", "......", "......", "......",
                                      "......"}));
  // The multiplication sign of the sheet's notes, raised like the dot, and
  // the no-break space, blank.
  EXPECT_EQ(Drawn("\u00D7"),
            (std::vector<std::string>{"......", "#...#.", ".#.#..", "..#...",
                                      ".#.#..", "#...#.", "......", "......",
                                      "......"}));
  EXPECT_EQ(Drawn("\u00A0"), Drawn(" "));
  // Outside the font: a control character, DEL, and a UTF-8 sequence drawn
  // as one "?".
  for (const std::string& other :
       {std::string("\t"), std::string("\x7f"), std::string("\xc3\xa9")}) {
    EXPECT_EQ(Drawn(other), Drawn("?")) << other;
  }
  EXPECT_EQ(Drawn("caf\xc3\xa9!"), Drawn("caf?!"));
  EXPECT_EQ(TextWidth("255", 2), (3 * 6 - 1) * 2);
  EXPECT_EQ(TextWidth("", 2), 0);
}

// The tails of g, j, p, q, y and the commas go below the line the letters
// stand on, into the two rows no other glyph uses: "Settings" must not read
// "Settinss".
TEST(BitmapFontTest, DescendersGoBelowTheLine) {
  using Rows = std::vector<std::string>;
  const struct {
    const char* character;
    Rows rows;
  } cases[] = {
      {"g",
       {"......", "......", ".####.", "#...#.", "#...#.", "#...#.", ".####.",
        "....#.", ".###.."}},
      {"j",
       {"...#..", "......", "..##..", "...#..", "...#..", "...#..", "...#..",
        "#..#..", ".##..."}},
      {"p",
       {"......", "......", "####..", "#...#.", "#...#.", "#...#.", "####..",
        "#.....", "#....."}},
      {"q",
       {"......", "......", ".####.", "#...#.", "#...#.", "#...#.", ".####.",
        "....#.", "....#."}},
      {"y",
       {"......", "......", "#...#.", "#...#.", "#...#.", "#...#.", ".####.",
        "....#.", ".###.."}},
      {",",
       {"......", "......", "......", "......", "......", ".##...", ".##...",
        "..#...", ".#...."}},
      {";",
       {"......", "......", ".##...", ".##...", "......", ".##...", ".##...",
        "..#...", ".#...."}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Drawn(c.character), c.rows) << c.character;
  }
  // Every other glyph ends on the line.
  const std::string tails = "gjpqy,;";
  for (char code = 32; code < 127; ++code) {
    const std::vector<std::string> rows = Drawn(std::string(1, code));
    bool below = false;
    for (int row = kBaselineRows; row < kGlyphHeight; ++row) {
      below = below || rows[static_cast<std::size_t>(row)] != "......";
    }
    EXPECT_EQ(below, tails.find(code) != std::string::npos) << code;
  }
}

TEST(BitmapFontTest, WrapsAtBlanks) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(WrapText("stock value", 20), (Lines{"stock value"}));
  EXPECT_EQ(WrapText("stock value", 11), (Lines{"stock value"}));
  EXPECT_EQ(WrapText("stock value", 10), (Lines{"stock", "value"}));
  EXPECT_EQ(WrapText("a bc def", 4), (Lines{"a bc", "def"}));
  EXPECT_EQ(WrapText("abcdefgh", 3), (Lines{"abc", "def", "gh"}));
  EXPECT_EQ(WrapText("", 5), (Lines{""}));
  // Never at a no-break space: "x .75" stays one word, on either side of
  // the width it fits.
  const std::string times = "\u00D7\u00A0.75";
  EXPECT_EQ(WrapText("intensity " + times + ", x", 16),
            (Lines{"intensity " + times + ",", "x"}));
  EXPECT_EQ(WrapText("intensity " + times + ", x", 15),
            (Lines{"intensity", times + ", x"}));
}

}  // namespace
}  // namespace lumafix
