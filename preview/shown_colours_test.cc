#include "preview/shown_colours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "settings/quake2_engine.h"
#include "settings/settings.h"
#include "tests/test_helpers.h"

namespace lumafix {
namespace {

// The original engine's gamma table at its edges: gamma 1 changes nothing;
// lower is lighter, higher darker; the ends stay 0 and 255 where the
// formula keeps them, and nothing passes 255.
TEST(ShownColoursTest, TheQuake2GammaTable) {
  const ChannelTable unchanged = Quake2GammaTable(1);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(unchanged[static_cast<std::size_t>(i)], i) << i;
  }
  const struct {
    double gamma;
    int index, value;
  } cases[] = {
      // 255 * ((i + .5) / 255.5)^gamma + .5, truncated.
      {0.8, 0, 2},
      {0.8, 1, 4},
      {0.8, 64, 85},
      {0.8, 128, 147},
      {0.8, 254, 254},
      {0.8, 255, 255},
      {2, 0, 0},
      {2, 1, 0},
      {2, 64, 16},
      {2, 100, 39},
      {2, 254, 253},
      {2, 255, 255},
      {0.5, 0, 11},
      {0.5, 128, 181},
      {0.5, 200, 226},
      {0.05, 0, 187},
      {0.05, 255, 255},
      // Beyond the settings lumafix takes, kept within 0 to 255.
      {0, 0, 255},
      {-1, 0, 255},
      {-1, 255, 255},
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

TEST(ShownColoursTest, TheOtherTables) {
  const struct {
    double intensity, vid_gamma;
    int index, value;
  } power[] = {
      // round(255 * min(1, i / 255 * intensity)^(1 / vid_gamma)).
      {1, 1, 0, 0},        {1, 1, 1, 1},       {1, 1, 128, 128},
      {1, 1, 255, 255},    {1.5, 1, 1, 2},     {1.5, 1, 100, 150},
      {1.5, 1, 169, 254},  {1.5, 1, 170, 255}, {1.5, 1, 255, 255},
      {1, 1.25, 1, 3},     {1, 1.25, 64, 84},  {1, 1.25, 128, 147},
      {1, 1.25, 254, 254}, {1, 0.5, 128, 64},  {1, 0.5, 16, 1},
      {2, 2, 64, 181},     {2, 2, 128, 255},   {0.5, 1, 255, 128},
  };
  for (const auto& c : power) {
    EXPECT_EQ(
        PowerTable(c.intensity, c.vid_gamma)[static_cast<std::size_t>(c.index)],
        c.value)
        << c.intensity << " " << c.vid_gamma << " " << c.index;
  }
  const struct {
    double intensity;
    int index, value;
  } rounded[] = {
      // i * intensity to the nearest, at most 255: where the truncating
      // table gives 4 and 253, this gives 5 and 254.
      {1, 0, 0},       {1, 255, 255},   {2, 127, 254},   {2, 128, 255},
      {1.5, 3, 5},     {1.5, 169, 254}, {1.5, 170, 255}, {0.5, 1, 1},
      {0.5, 255, 128}, {1.25, 3, 4},
  };
  for (const auto& c : rounded) {
    EXPECT_EQ(
        RoundedIntensityTable(c.intensity)[static_cast<std::size_t>(c.index)],
        c.value)
        << c.intensity << " " << c.index;
  }
}

// The facts' formulas at 8 bits, written out here for one channel value v,
// each on its own: vg the vid_gamma the engine reads, I an intensity.
int Clamp(double value) {
  return value >= 255 ? 255 : value <= 0 ? 0 : static_cast<int>(value);
}
int G(double g, int v) {
  return Clamp(std::floor(255 * std::pow((v + .5) / 255.5, g) + .5));
}
int Power(double scale, double vg, int v) {
  return Clamp(
      std::round(255 * std::pow(std::min(1.0, v / 255.0 * scale), 1 / vg)));
}
int Lit(double intensity, int v) {
  return std::min(255, static_cast<int>(std::floor(v * intensity)));
}
struct Expected {
  int picture, wall;
};
Expected ByFormula(DrawingModel model, double vg, double walls, double pictures,
                   int v) {
  switch (model) {
    case DrawingModel::kOriginalGl:
      return {G(vg, v), G(vg, Lit(walls, v))};
    case DrawingModel::kYamagiGl3:
      return {Power(pictures, vg, v), Power(walls, vg, v)};
    case DrawingModel::kYamagiGl1:
      return {Power(1, vg, v), Power(1, vg, Lit(walls, v))};
    case DrawingModel::kYamagiSoft:
      return {G(2.1 - vg, v), G(2.1 - vg, v)};
    case DrawingModel::kQ2pro:
      return {v, std::min(255, static_cast<int>(std::round(G(vg, v) * walls)))};
  }
  return {-1, -1};
}

// Every byte value once, the rest of the palette the same again.
PaletteBytes AllValues() {
  PaletteBytes palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    palette[i] = static_cast<std::uint8_t>(i % 256);
  }
  return palette;
}

GameDrawing Renderer(Quake2Engine engine, std::size_t renderer,
                     LibraryIntensity library = {}) {
  GameDrawing drawing = DrawingOf(FactsOf(engine), library);
  drawing.renderer = &FactsOf(engine).drawing.renderers.at(renderer);
  return drawing;
}

// Quake 1 and Hexen 2 show the palette as it is, whatever the settings.
TEST(ShownColoursTest, TheOtherGamesShowThePalette) {
  const PaletteBytes palette = AllValues();
  for (const double game : {1.0, 3.0}) {
    const Settings settings{game, 1.5, 2, 1.5, 0.8, 3, 1};
    const ShownColours brightened =
        ShownBrightened(palette, settings, GameDrawing{});
    EXPECT_EQ(brightened.pictures, palette) << game;
    EXPECT_EQ(brightened.walls, palette) << game;
    const ShownColours stock = ShownStock(palette, GameDrawing{});
    EXPECT_EQ(stock.pictures, palette) << game;
    EXPECT_EQ(stock.walls, palette) << game;
  }
}

// Each engine's renderer draws a palette by its formula, stock and with
// the values lumafix writes: Yamagi reads 1 / gamma rounded to hundredths,
// the others the gamma; the walls take what lumafix writes for the
// renderer (for the original what its library holds), else its own
// default; the pictures their renderer's own.
TEST(ShownColoursTest, EachRendererByItsFormula) {
  using Model = DrawingModel;
  const LibraryIntensity written{LibraryIntensity::State::kWritten, 1.5};
  const LibraryIntensity missing{LibraryIntensity::State::kMissing, 2};
  const struct {
    Quake2Engine engine;
    std::size_t renderer;
    LibraryIntensity library;
    double ref_gl_intensity, gamma;
    Model model;
    double vg, walls, pictures;  // what it is drawn with, brightened
    double stock_walls, stock_pictures;
  } cases[] = {
      {testing::EngineNamed("original"), 0, written, 1.5, 0.8,
       Model::kOriginalGl, 0.8, 1.5, 1, 2, 1},
      {testing::EngineNamed("original"), 0, missing, 1.5, 0.8,
       Model::kOriginalGl, 0.8, 2, 1, 2, 1},
      {testing::EngineNamed("original"),
       0,
       {LibraryIntensity::State::kWritten, 1},
       1,
       1,
       Model::kOriginalGl,
       1,
       1,
       1,
       2,
       1},
      {testing::EngineNamed("yamagi"),
       0,
       {},
       1,
       0.8,
       Model::kYamagiGl3,
       1.25,
       1,
       1.5,
       1.5,
       1.5},
      {testing::EngineNamed("yamagi"),
       0,
       {},
       0,
       0.8,
       Model::kYamagiGl3,
       1.25,
       1.5,
       1.5,
       1.5,
       1.5},
      {testing::EngineNamed("yamagi"),
       0,
       {},
       2.5,
       1.6,
       Model::kYamagiGl3,
       0.63,
       2.5,
       1.5,
       1.5,
       1.5},
      {testing::EngineNamed("yamagi"),
       1,
       {},
       1,
       0.8,
       Model::kYamagiGl1,
       1.25,
       1,
       1,
       2,
       1},
      {testing::EngineNamed("yamagi"),
       1,
       {},
       0,
       0.9,
       Model::kYamagiGl1,
       1.11,
       2,
       1,
       2,
       1},
      {testing::EngineNamed("yamagi"),
       2,
       {},
       1,
       0.8,
       Model::kYamagiSoft,
       1.25,
       1,
       1,
       1,
       1},
      {testing::EngineNamed("yamagi"),
       2,
       {},
       1,
       0.4,
       Model::kYamagiSoft,
       2.5,
       1,
       1,
       1,
       1},
      {testing::EngineNamed("q2pro"),
       0,
       {},
       1,
       0.8,
       Model::kQ2pro,
       0.8,
       1,
       1,
       2,
       1},
      {testing::EngineNamed("q2pro"),
       0,
       {},
       0,
       1.2,
       Model::kQ2pro,
       1.2,
       2,
       1,
       2,
       1},
      // Its intensity is rounded, where the original's is truncated.
      {testing::EngineNamed("q2pro"),
       0,
       {},
       1.5,
       0.8,
       Model::kQ2pro,
       0.8,
       1.5,
       1,
       2,
       1},
  };
  const PaletteBytes palette = AllValues();
  for (const auto& c : cases) {
    const GameDrawing drawing = Renderer(c.engine, c.renderer, c.library);
    ASSERT_EQ(drawing.renderer->model, c.model);
    const Settings settings{2, c.ref_gl_intensity, 2, 2, c.gamma, 1, 1};
    const ShownColours brightened = ShownBrightened(palette, settings, drawing);
    const ShownColours stock = ShownStock(palette, drawing);
    const std::string what = std::string(drawing.engine->name) + " " +
                             std::to_string(c.renderer) + " gamma " +
                             std::to_string(c.gamma) + " intensity " +
                             std::to_string(c.ref_gl_intensity);
    int wrong = 0;
    for (std::size_t i = 0; i < palette.size(); ++i) {
      const Expected bright =
          ByFormula(c.model, c.vg, c.walls, c.pictures, palette[i]);
      const Expected ships =
          ByFormula(c.model, 1, c.stock_walls, c.stock_pictures, palette[i]);
      wrong += brightened.pictures[i] != bright.picture;
      wrong += brightened.walls[i] != bright.wall;
      wrong += stock.pictures[i] != ships.picture;
      wrong += stock.walls[i] != ships.wall;
    }
    EXPECT_EQ(wrong, 0) << what;
  }
}

// Where the formula says so, gamma 1 and intensity 1 change nothing: the
// original's table and intensity, Yamagi's GL renderers at vid_gamma 1
// with both intensities 1, its software renderer at vid_gamma 1.1 (an
// exponent of 1), q2pro at vid_gamma 1 and intensity 1; and q2pro's
// pictures at any gamma.
TEST(ShownColoursTest, GammaOneAndIntensityOneChangeNothing) {
  const PaletteBytes palette = AllValues();
  for (const Quake2Engine engine : EnginesInTellingOrder()) {
    const EngineFacts& facts = FactsOf(engine);
    for (const RendererDrawing& renderer : facts.drawing.renderers) {
      const double vg = renderer.model == DrawingModel::kYamagiSoft ? 1.1 : 1;
      const ShownColours shown = ShownBy(palette, renderer, {vg, 1, 1});
      EXPECT_EQ(shown.pictures, palette) << facts.name << " " << vg;
      EXPECT_EQ(shown.walls, palette) << facts.name << " " << vg;
    }
  }
  const RendererDrawing& q2pro =
      FactsOf(testing::EngineNamed("q2pro")).drawing.renderers.front();
  for (const double vg : {0.5, 0.8, 1.6}) {
    EXPECT_EQ(ShownBy(palette, q2pro, {vg, 2, 1}).pictures, palette) << vg;
    EXPECT_NE(ShownBy(palette, q2pro, {vg, 1, 1}).walls, palette) << vg;
  }
  // A renderer told to put the gamma on its pictures puts the original's
  // table there.
  RendererDrawing scaled = q2pro;
  scaled.pictures_take_gamma = true;
  const ChannelTable table = Quake2GammaTable(0.8);
  const ShownColours shown = ShownBy(palette, scaled, {0.8, 2, 1});
  for (std::size_t i = 0; i < palette.size(); ++i) {
    EXPECT_EQ(shown.pictures[i], table[palette[i]]) << i;
  }
}

// Yamagi's GL3 as it ships multiplies every picture by its
// gl3_intensity_2D of 1.5 before vid_gamma 1: the stock console is half as
// light again, pale colours white; after lumafix's run too, whatever
// gl3_intensity lumafix writes.
TEST(ShownColoursTest, YamagiGl3StockPicturesAreOneAndAHalfTimesLighter) {
  const PaletteBytes palette = AllValues();
  const GameDrawing gl3 = Renderer(testing::EngineNamed("yamagi"), 0);
  // 1.5 v to the nearest (a half either way: the shader's arithmetic), at
  // most 255.
  const auto one_and_a_half = [](int shown, int v) {
    return std::abs(shown - std::min(255.0, 1.5 * v)) <= 0.5;
  };
  const ShownColours stock = ShownStock(palette, gl3);
  const ShownColours brightened =
      ShownBrightened(palette, {2, 1, 2, 2, 1, 1, 1}, gl3);
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const int v = palette[i];
    EXPECT_TRUE(one_and_a_half(stock.pictures[i], v)) << v;
    EXPECT_TRUE(one_and_a_half(stock.walls[i], v)) << v;
    EXPECT_TRUE(one_and_a_half(brightened.pictures[i], v)) << v;
    EXPECT_EQ(brightened.walls[i], v) << v;
  }
  EXPECT_EQ(stock.pictures[170], 255);
  EXPECT_EQ(stock.pictures[100], 150);
}

}  // namespace
}  // namespace lumafix
