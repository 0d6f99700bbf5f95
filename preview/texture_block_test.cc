/*
 * Checks the texture block from the scale of a single picture, through the positions of a whole
 * layout, to the pixels on a canvas. The layout tests work out their expected places from the same
 * spacing constants the layout uses, so a changed gap moves both sides together. The drawing test
 * gives the two palettes no colour in common, then accounts for the whole canvas: picture pixels
 * are compared one by one and marked, and what is left may only be background or text.
 */
#include "preview/texture_block.h"

#include <gtest/gtest.h>

#include "preview/bitmap_font.h"
#include "preview/preview_image.h"
#include "tests/test_helpers.h"

namespace lumafix {
namespace {

using lumafix::testing::PatternPicture;
using lumafix::testing::StartMapTextures;

constexpr int kScale = PreviewLayout::kTextScale;
constexpr int kLine = kCellHeight * kScale;  // a line of the block's words
// The distance from the top of a one-line label to the top of what stands under it; it serves for
// the block's label and for a texture's name alike.
constexpr int kLabelled = kLine + kTextureLabelGap;

// The width of the block's widest label line, or `at_least`.
int Widest(const TextureBlockLayout& layout, int at_least) {
  for (const std::string& line : layout.label_lines) {
    at_least = std::max(at_least, TextWidth(line, kScale));
  }
  return at_least;
}

TEST(TextureBlockTest, TheScaleKeepsEachReadable) {
  // The sizes sit on both sides of each limit: 33 is the first side that can't be doubled within
  // 64, 128 the last drawn as it is, and 129 the first to be halved. The oblong ones show that the
  // longer side decides, as 16x128 stays at 1:1 although its width is small.
  const struct Case {
    int width, height;
    PictureScale scale;
  } cases[] = {
      {1, 1, {64, 1}},    {16, 16, {4, 1}},   {24, 8, {2, 1}},
      {33, 33, {1, 1}},   {63, 63, {1, 1}},   {64, 64, {1, 1}},
      {16, 128, {1, 1}},  {128, 128, {1, 1}}, {129, 16, {1, 2}},
      {256, 256, {1, 2}}, {257, 64, {1, 3}},  {4096, 4096, {1, 32}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScaleOf(PatternPicture(c.width, c.height)), c.scale)
        << c.width << "x" << c.height;
  }
}

TEST(TextureBlockTest, ItsSizeForAWidth) {
  const WorldTextures found = StartMapTextures(
      {{"a", PatternPicture(16, 16)}, {"big", PatternPicture(256, 256)}});
  const std::string label =
      "Walls of maps/start.bsp from pak0.pak, each stock and brightened";
  EXPECT_EQ(TextureBlockLabel(found), label);
  // a: 16x16 at 4 times, big: 256x256 at half; each pair side by side.
  constexpr int kSmallCell = 2 * 64 + kTexturePairGap;
  constexpr int kBigCell = 2 * 128 + kTexturePairGap;

  // Wide: the label on one line, both on one row.
  const TextureBlockLayout wide = LayOutTextureBlock(found, 2000);
  EXPECT_EQ(wide.label_lines, std::vector<std::string>{label});
  // The label is wider than the two textures with their gap, so it alone sets the block's width.
  EXPECT_EQ(wide.width, TextWidth(label, kScale));
  // The first kLabelled is the block's label, the second the texture's name, and 128 is the height
  // of big, the taller of the two.
  EXPECT_EQ(wide.height, kLabelled + kLabelled + 128);
  ASSERT_EQ(wide.places.size(), 2u);
  const TexturePlace& a = wide.places[0];
  EXPECT_EQ(a.label_x, 0);
  EXPECT_EQ(a.label_y, kLabelled);
  EXPECT_EQ(a.stock_x, 0);
  EXPECT_EQ(a.bright_x, 64 + kTexturePairGap);
  EXPECT_EQ(a.y, 2 * kLabelled);
  EXPECT_EQ(a.width, 64);
  EXPECT_EQ(a.height, 64);
  const TexturePlace& big = wide.places[1];
  EXPECT_EQ(big.stock_x, kSmallCell + kTextureGap);
  EXPECT_EQ(big.bright_x, kSmallCell + kTextureGap + 128 + kTexturePairGap);
  EXPECT_EQ(big.y, 2 * kLabelled);
  EXPECT_EQ(big.scale, (PictureScale{1, 2}));

  // Both fit exactly on one row: the row is as wide as the width.
  const int row = kSmallCell + kTextureGap + kBigCell;
  const TextureBlockLayout exact = LayOutTextureBlock(found, row);
  // The label may take several lines at this width, so the two places are compared with each other
  // instead of with a fixed height.
  EXPECT_EQ(exact.places[1].y, exact.places[0].y);
  EXPECT_EQ(exact.width, row);
  // One pixel less: big goes to a row of its own, below the tallest of
  // the first row; the label is broken to the width.
  const TextureBlockLayout narrow = LayOutTextureBlock(found, row - 1);
  // The last letter of a line needs no spacing after it, so one kScale is added to the width
  // before dividing by the cell's full width.
  const int columns = (row - 1 + kScale) / (kCellWidth * kScale);
  EXPECT_EQ(narrow.label_lines, WrapText(label, columns));
  const int label_height = static_cast<int>(narrow.label_lines.size()) * kLine;
  // Down the block: the broken label and its gap, then the first row, which is a's name, gap and
  // 64 pixels, then the gap between rows.
  const int second_row =
      label_height + kTextureLabelGap + kLabelled + 64 + kTextureGap;
  EXPECT_EQ(narrow.places[1].stock_x, 0);
  EXPECT_EQ(narrow.places[1].label_y, second_row);
  EXPECT_EQ(narrow.height, second_row + kLabelled + 128);
  // With one texture on each row, either big's pair or the widest label line sets the width.
  EXPECT_EQ(narrow.width, Widest(narrow, kBigCell));
  // Narrower than a texture: the block takes the texture's width.
  const TextureBlockLayout thin = LayOutTextureBlock(found, 100);
  // Only the pictures may pass the width asked for; the label still has to be broken within the
  // 100 pixels.
  EXPECT_LE(Widest(thin, 0), 100);
  EXPECT_EQ(thin.width, kBigCell);
  // A name wider than its pictures makes its place wider.
  const WorldTextures named =
      StartMapTextures({{"+0basebtn_long", PatternPicture(16, 16)},
                        {"b", PatternPicture(16, 16)}});
  const TextureBlockLayout wide_name = LayOutTextureBlock(named, 2000);
  // The second texture starts after the name's width, not after the 2 * 64 + 4 = 132 pixels of the
  // first one's pictures.
  EXPECT_EQ(wide_name.places[1].stock_x,
            TextWidth("+0basebtn_long", kScale) + kTextureGap);
}

TEST(TextureBlockTest, WithoutTexturesOneLineSaysWhy) {
  WorldTextures none;
  none.none = "No map (maps/*.bsp) in the game's archives";
  const TextureBlockLayout layout = LayOutTextureBlock(none, 2000);
  EXPECT_EQ(layout.label_lines, std::vector<std::string>{none.none});
  EXPECT_EQ(layout.width, TextWidth(none.none, kScale));
  // One line and nothing more: the gap under the label is left out when no texture follows.
  EXPECT_EQ(layout.height, kLine);
  EXPECT_TRUE(layout.places.empty());
}

// Two palettes in which every entry differs from every other.
PaletteBytes Palette(int seed) {
  PaletteBytes palette{};
  for (int i = 0; i < 256; ++i) {
    // The first byte tells the entries of one palette apart, and the seed in the second tells the
    // palettes apart, so a wrong index and a wrong palette both show up as a wrong colour.
    palette[static_cast<std::size_t>(3 * i)] = static_cast<std::uint8_t>(i);
    palette[static_cast<std::size_t>(3 * i + 1)] =
        static_cast<std::uint8_t>(seed);
    palette[static_cast<std::size_t>(3 * i + 2)] =
        static_cast<std::uint8_t>(255 - i);
  }
  return palette;
}

TEST(TextureBlockTest, DrawsEachTexturesIndicesInBothPalettes) {
  const PaletteBytes stock = Palette(10);
  const PaletteBytes bright = Palette(200);
  // One picture is enlarged 4 times and the other halved, so both directions of the scaling are
  // drawn. The odd width of 201 tests the rounding: it is shown as 101 columns, the last of which
  // reads source column 200.
  const WorldTextures found = StartMapTextures(
      {{"up", PatternPicture(16, 16)}, {"down", PatternPicture(201, 130, 3)}});
  const TextureBlockLayout layout = LayOutTextureBlock(found, 2000);
  // Margins that differ across and down make a mix-up of x and y visible, and leave a border in
  // which stray pixels would be found.
  constexpr int kX = 5, kY = 7;
  Canvas canvas;
  canvas.width = layout.width + 2 * kX;
  canvas.height = layout.height + 2 * kY;
  canvas.rgb.assign(3 * static_cast<std::size_t>(canvas.width) * canvas.height,
                    0);
  for (int y = 0; y < canvas.height; ++y) {
    for (int x = 0; x < canvas.width; ++x) canvas.Set(x, y, kBackground);
  }
  DrawTextureBlock(canvas, layout, found, stock, bright, kX, kY);

  // One flag for each canvas pixel, set once it has been compared as part of a picture, so that
  // the sweep at the end can pass over it.
  std::vector<bool> checked(static_cast<std::size_t>(canvas.width) *
                            canvas.height);
  for (std::size_t t = 0; t < found.textures.size(); ++t) {
    const Picture& picture = found.textures[t].picture;
    const TexturePlace& place = layout.places[t];
    EXPECT_EQ(place.width, t == 0 ? 64 : 101);
    EXPECT_EQ(place.height, t == 0 ? 64 : 65);
    for (int y = 0; y < place.height; ++y) {
      for (int x = 0; x < place.width; ++x) {
        // The top left pixel of each block is expected: at 4 times, columns 60 to 63 all read
        // source column 15, and at half, column 3 reads column 6.
        const int sx = x * place.scale.down / place.scale.up;
        const int sy = y * place.scale.down / place.scale.up;
        const int index =
            picture.indices[static_cast<std::size_t>(sy * picture.width + sx)];
        ASSERT_EQ(canvas.At(kX + place.stock_x + x, kY + place.y + y),
                  EntryOf(stock, index))
            << t << " at " << x << "," << y;
        ASSERT_EQ(canvas.At(kX + place.bright_x + x, kY + place.y + y),
                  EntryOf(bright, index))
            << t << " at " << x << "," << y;
        checked[static_cast<std::size_t>((kY + place.y + y) * canvas.width +
                                         kX + place.stock_x + x)] = true;
        checked[static_cast<std::size_t>((kY + place.y + y) * canvas.width +
                                         kX + place.bright_x + x)] = true;
      }
    }
    // The name's first letter, by its glyph.
    const unsigned char* glyph = GlyphOf(found.textures[t].name.substr(0, 1));
    for (int row = 0; row < kGlyphHeight; ++row) {
      for (int column = 0; column < kGlyphWidth; ++column) {
        // Bit 0x10 of a glyph's row is its leftmost column, and each further column is one bit
        // lower.
        const bool ink = (glyph[row] & (0x10 >> column)) != 0;
        // One pixel is sampled from each kScale by kScale square, its top left, which is enough to
        // recognise the letter.
        EXPECT_EQ(canvas.At(kX + place.label_x + kScale * column,
                            kY + place.label_y + kScale * row),
                  ink ? kTextColour : kBackground)
            << t << " label " << column << "," << row;
      }
    }
  }
  // Around the pictures, nothing but words in the text colour.
  for (int y = 0; y < canvas.height; ++y) {
    for (int x = 0; x < canvas.width; ++x) {
      if (checked[static_cast<std::size_t>(y * canvas.width + x)]) continue;
      const Rgb pixel = canvas.At(x, y);
      // Text is allowed only within the size the layout gave, so a word running past the block's
      // edge fails even though its colour is right.
      const bool inside =
          x >= kX && y >= kY && x < kX + layout.width && y < kY + layout.height;
      ASSERT_TRUE(pixel == kBackground || (inside && pixel == kTextColour))
          << x << "," << y;
    }
  }
  // The block's label, on its first line.
  const unsigned char* glyph = GlyphOf("T");
  EXPECT_EQ(canvas.At(kX, kY), (glyph[0] & 0x10) ? kTextColour : kBackground);
}

}  // namespace
}  // namespace lumafix
