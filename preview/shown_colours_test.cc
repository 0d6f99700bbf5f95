#include "preview/shown_colours.h"

#include <gtest/gtest.h>

#include "settings/settings.h"

namespace lumafix {
namespace {

// The original engine's gamma table at its edges: gamma 1 changes nothing;
// lower is lighter, higher darker; the ends stay 0 and 255 where the
// formula keeps them, and nothing passes 255.
TEST(ShownColoursTest, TheQuake2GammaTable) {
  const std::array<std::uint8_t, 256> unchanged = Quake2GammaTable(1);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(unchanged[static_cast<std::size_t>(i)], i) << i;
  }
  const struct {
    double gamma;
    int index, value;
  } cases[] = {
      // 255 * ((i + .5) / 255.5)^gamma + .5, truncated.
      {0.8, 0, 2},     {0.8, 1, 4},     {0.8, 64, 85},  {0.8, 128, 147},
      {0.8, 254, 254}, {0.8, 255, 255}, {2, 0, 0},      {2, 1, 0},
      {2, 64, 16},     {2, 100, 39},    {2, 254, 253},  {2, 255, 255},
      {0.5, 0, 11},    {0.5, 128, 181}, {0.5, 200, 226}, {0.05, 0, 187},
      {0.05, 255, 255},
      // Beyond the settings lumafix takes, kept within 0 to 255.
      {0, 0, 255},     {-1, 0, 255},    {-1, 255, 255},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Quake2GammaTable(c.gamma)[static_cast<std::size_t>(c.index)],
              c.value)
        << c.gamma << " " << c.index;
  }
}

TEST(ShownColoursTest, TheQuake2TextureIntensity) {
  const struct {
    double intensity;
    int index, value;
  } cases[] = {
      {1, 0, 0},       {1, 200, 200},   {1, 255, 255},   {2, 1, 2},
      {2, 127, 254},   {2, 128, 255},   {2, 255, 255},   {1.5, 3, 4},
      {1.5, 169, 253}, {1.5, 170, 255}, {1.5, 171, 255}, {0.5, 255, 127},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(
        Quake2IntensityTable(c.intensity)[static_cast<std::size_t>(c.index)],
        c.value)
        << c.intensity << " " << c.index;
  }
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(Quake2IntensityTable(1)[static_cast<std::size_t>(i)], i) << i;
  }
}

// Quake 1 and Hexen 2 show the palette as it is. Quake 2 shows pictures
// through the gamma table, walls lit by the renderer's intensity first
// (its shipped 2 where lumafix leaves the renderer alone); the stock game
// with vid_gamma 1 and that shipped intensity.
TEST(ShownColoursTest, HowEachGameShowsAPalette) {
  PaletteBytes palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    palette[i] = static_cast<std::uint8_t>(i % 256);
  }
  for (const double game : {1.0, 3.0}) {
    const Settings settings{game, 1.5, 2, 1.5, 0.8, 3, 1};
    const ShownColours brightened = ShownBrightened(palette, settings);
    EXPECT_EQ(brightened.pictures, palette) << game;
    EXPECT_EQ(brightened.walls, palette) << game;
    const ShownColours stock = ShownStock(palette, settings);
    EXPECT_EQ(stock.pictures, palette) << game;
    EXPECT_EQ(stock.walls, palette) << game;
  }
  const struct {
    double ref_gl_intensity, gamma;
    double intensity;  // the walls'
  } cases[] = {{0, 0.8, 2}, {1.5, 0.8, 1.5}, {1, 1, 1}, {2.5, 0.6, 2.5}};
  for (const auto& c : cases) {
    const Settings settings{2, c.ref_gl_intensity, 2, 2, c.gamma, 1, 1};
    const std::array<std::uint8_t, 256> gamma = Quake2GammaTable(c.gamma);
    const std::array<std::uint8_t, 256> lit =
        Quake2IntensityTable(c.intensity);
    const std::array<std::uint8_t, 256> shipped = Quake2IntensityTable(2);
    const ShownColours brightened = ShownBrightened(palette, settings);
    const ShownColours stock = ShownStock(palette, settings);
    for (std::size_t i = 0; i < palette.size(); ++i) {
      EXPECT_EQ(brightened.pictures[i], gamma[palette[i]]) << i;
      EXPECT_EQ(brightened.walls[i], gamma[lit[palette[i]]]) << i;
      EXPECT_EQ(stock.pictures[i], palette[i]) << i;
      EXPECT_EQ(stock.walls[i], shipped[palette[i]]) << i;
    }
  }
}

}  // namespace
}  // namespace lumafix
