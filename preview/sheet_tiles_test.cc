#include "preview/sheet_tiles.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "datafile/data_file.h"
#include "driver/companion.h"
#include "driver/directory.h"
#include "driver/files.h"
#include "driver/number.h"
#include "palette/game_profile.h"
#include "settings/quake2_engine.h"
#include "tests/test_helpers.h"

namespace lumafix {
namespace {

using lumafix::testing::TempDir;

// The refusal's line, or "no refusal".
template <typename Operation>
std::string RefusalOf(Operation&& operation) {
  try {
    operation();
  } catch (const Refusal& refusal) {
    return refusal.what();
  }
  return "no refusal";
}

// The nine, left to right and top to bottom: intensity x .75, as given,
// x 1.25 across; gamma - .1, as given, + .1 down, the lighter row first.
TEST(SheetTilesTest, TheNineSettingsInTheirOrder) {
  const Settings given{1, 0, 1, 1.5, 0.95, 3, 1};
  const struct {
    double intensity, gamma;
  } expected[] = {
      {1.13, 0.85}, {1.5, 0.85}, {1.88, 0.85},  //
      {1.13, 0.95}, {1.5, 0.95}, {1.88, 0.95},  //
      {1.13, 1.05}, {1.5, 1.05}, {1.88, 1.05},
  };
  const std::array<Settings, kSheetTiles> nine = NineSettings(given);
  for (std::size_t i = 0; i < nine.size(); ++i) {
    EXPECT_EQ(nine[i].intensity, expected[i].intensity) << i;
    EXPECT_EQ(nine[i].gamma, expected[i].gamma) << i;
    // The rest as given.
    EXPECT_EQ(nine[i].game, 1) << i;
    EXPECT_EQ(nine[i].ref_gl_intensity, 0) << i;
    EXPECT_EQ(nine[i].gl_modulate, 1) << i;
    EXPECT_EQ(nine[i].allowsat, 3) << i;
    EXPECT_EQ(nine[i].fullbright, 1) << i;
  }
  // Quake 2's renderer intensity and gl_modulate stay as given too.
  const std::array<Settings, kSheetTiles> quake2 =
      NineSettings({2, 1.5, 2, 2, 0.8, 1, 0});
  for (std::size_t i = 0; i < quake2.size(); ++i) {
    EXPECT_EQ(quake2[i].game, 2) << i;
    EXPECT_EQ(quake2[i].ref_gl_intensity, 1.5) << i;
    EXPECT_EQ(quake2[i].gl_modulate, 2) << i;
    EXPECT_EQ(quake2[i].allowsat, 1) << i;
    EXPECT_EQ(quake2[i].fullbright, 0) << i;
  }
  EXPECT_EQ(quake2[0].intensity, 1.5);
  EXPECT_EQ(quake2[8].intensity, 2.5);
  EXPECT_EQ(quake2[0].gamma, 0.7);
  EXPECT_EQ(quake2[8].gamma, 0.9);
}

// The middle column and row take the value as given, to the last bit; so
// does the middle tile.
TEST(SheetTilesTest, TheMiddleIsAsGiven) {
  const double intensity = 1.23456789012345678;
  const double gamma = 0.987654321098765432;
  const std::array<Settings, kSheetTiles> nine =
      NineSettings({1, 0, 1, intensity, gamma, 3, 1});
  for (const int i : {1, 4, 7}) EXPECT_EQ(nine[i].intensity, intensity) << i;
  for (const int i : {3, 4, 5}) EXPECT_EQ(nine[i].gamma, gamma) << i;
  EXPECT_EQ(nine[0].intensity, 0.93);
  EXPECT_EQ(nine[2].intensity, 1.54);
  EXPECT_EQ(nine[0].gamma, 0.89);
  EXPECT_EQ(nine[6].gamma, 1.09);
  // An intensity of 0 stays 0 in the middle: that tile stops lumafix.
  EXPECT_EQ(SheetIntensity(0, 1), 0);
  EXPECT_EQ(SheetGamma(-3, 1), -3);
}

// Each changed value is the double nearest its decimal rounded to two
// places, a half going up, worked out on the decimal the player reads.
TEST(SheetTilesTest, IntensityRoundedToTwoDecimals) {
  const struct {
    double given;
    double low, high;  // x .75, x 1.25
  } cases[] = {
      // x.xx5: 1.9 is read as 1.9, whose products are exact halves.
      {1.9, 1.43, 2.38},    // 1.425, 2.375
      {1.5, 1.13, 1.88},    // 1.125, 1.875
      {1.3, 0.98, 1.63},    // .975, 1.625
      {0.3, 0.23, 0.38},    // .225, .375
      {1.7, 1.28, 2.13},    // 1.275, 2.125
      {1.14, 0.86, 1.43},   // .855, 1.425
      {0.18, 0.14, 0.23},   // .135, .225
      {0.1, 0.08, 0.13},    // .075, .125
      {2.1, 1.58, 2.63},    // 1.575, 2.625
      {1.234, 0.93, 1.54},  // .9255, 1.5425
      {1.236, 0.93, 1.55},  // .927, 1.545
      {2, 1.5, 2.5},
      {1.2, 0.9, 1.5},
      {1.23456789012345, 0.93, 1.54},
      // The floor of .05: .045 rounds to .05 itself, .0375 to .04.
      {0.06, 0.05, 0.08},  // .045, .075
      {0.05, 0.05, 0.06},  // .0375, .0625
      {0.04, 0.05, 0.05},  // .03, .05
      {0.07, 0.05, 0.09},  // .0525, .0875
      {0.001, 0.05, 0.05},
      {1e-20, 0.05, 0.05},
      {0, 0.05, 0.05},
      {-1, 0.05, 0.05},
      {-2, 0.05, 0.05},
      // Large values are exact, up to the 15 digits a command holds.
      {1e20, 7.5e19, 1.25e20},
      {1.5e300, 1.125e300, 1.875e300},
      {123456789012345, 92592591759258.8, 154320986265431},
      {1e12 + 0.01, 750000000000.01, 1250000000000.01},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SheetIntensity(c.given, 0), c.low) << c.given;
    EXPECT_EQ(SheetIntensity(c.given, 1), c.given) << c.given;
    EXPECT_EQ(SheetIntensity(c.given, 2), c.high) << c.given;
  }
  // Rounded on the decimal, not on the double: the double 1.9 x .75 is
  // just below 1.425, which would give 1.42.
  EXPECT_EQ(std::floor(1.9 * 0.75 * 100 + 0.5), 142);
  EXPECT_EQ(BareNumberText(SheetIntensity(1.9, 0)), "1.43");
}

TEST(SheetTilesTest, GammaRoundedToTwoDecimals) {
  const struct {
    double given;
    double lighter, darker;  // - .1, + .1
  } cases[] = {
      {0.95, 0.85, 1.05},
      {1, 0.9, 1.1},
      {0.8, 0.7, 0.9},
      {0.955, 0.86, 1.06},  // .855, 1.055
      {0.945, 0.85, 1.05},  // .845, 1.045
      {0.9512, 0.85, 1.05},
      {12345678901.235, 12345678901.14, 12345678901.34},
      // The floor of .05.
      {0.15, 0.05, 0.25},
      {0.155, 0.06, 0.26},  // .055, .255
      {0.145, 0.05, 0.25},  // .045, .245
      {0.14, 0.05, 0.24},   // .04
      {0.1, 0.05, 0.2},     // 0
      {0, 0.05, 0.1},
      // Below 0, a half still goes up: -.035 + .1 = .065 gives .07.
      {-0.035, 0.05, 0.07},
      {-0.045, 0.05, 0.06},
      {-0.06, 0.05, 0.05},  // .04
      {-0.1, 0.05, 0.05},   // 0
      {-5, 0.05, 0.05},
      // From 10^15 on a tenth is below what a number text shows.
      {1e20, 1e20, 1e20},
      {1e15, 1e15, 1e15},
      {-1e20, 0.05, 0.05},
      {1.7e308, 1.7e308, 1.7e308},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SheetGamma(c.given, 0), c.lighter) << c.given;
    EXPECT_EQ(SheetGamma(c.given, 1), c.given) << c.given;
    EXPECT_EQ(SheetGamma(c.given, 2), c.darker) << c.given;
  }
}

// A value beyond the doubles is refused, with the step that makes it.
TEST(SheetTilesTest, BeyondTheLargestNumber) {
  EXPECT_EQ(RefusalOf([] { SheetIntensity(1.7e308, 2); }),
            "intensity 1.7D+308 x 1.25 is beyond the largest number lumafix "
            "reads");
  EXPECT_EQ(SheetIntensity(1.7e308, 0), 1.275e308);
  EXPECT_EQ(RefusalOf([] { SheetGamma(DBL_MAX, 0); }),
            "gamma 1.79769313486232D+308 - .1 is beyond the largest number "
            "lumafix reads");
  EXPECT_EQ(RefusalOf([] {
              NineSettings({1, 0, 1, 1.5e308, 0.95, 3, 1});
            }),
            "intensity 1.5D+308 x 1.25 is beyond the largest number lumafix "
            "reads");
}

TEST(SheetTilesTest, TheCommandOfATile) {
  const struct {
    Settings settings;
    const char* command;
  } cases[] = {
      {{1, 0, 1, 1.9, 0.85, 3, 1}, "lumafix \"#sheet,1,0,1,1.9,.85,3,1\""},
      {{2, 1.5, 2, 1.88, 0.7, 1, 0}, "lumafix \"#sheet,2,1.5,2,1.88,.7,1,0\""},
      {{3, 0, 1, 0.05, 1.05, 4, 0}, "lumafix \"#sheet,3,0,1,.05,1.05,4,0\""},
      {{1, -1, 0, 1e20, -0.5, 2.5, -1},
       "lumafix \"#sheet,1,-1,0,1D+20,-.5,2.5,-1\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SheetCommand(c.settings), c.command);
  }
  // With the engine the player named, as the command line takes it; the
  // numbered line of the list.
  const Settings quake2{2, 1.5, 2, 1.88, 0.7, 1, 0};
  EXPECT_EQ(SheetCommand(quake2, &FactsOf(testing::EngineNamed("yamagi"))),
            "lumafix --engine yamagi \"#sheet,2,1.5,2,1.88,.7,1,0\"");
  EXPECT_EQ(SheetCommand(quake2, &FactsOf(testing::EngineNamed("q2pro"))),
            "lumafix --engine q2pro \"#sheet,2,1.5,2,1.88,.7,1,0\"");
  EXPECT_EQ(SheetCommand(quake2, &DefaultEngine()),
            "lumafix --engine original \"#sheet,2,1.5,2,1.88,.7,1,0\"");
  EXPECT_EQ(NumberedCommand(0, "lumafix x"), "1. lumafix x");
  EXPECT_EQ(NumberedCommand(8, "lumafix y"), "9. lumafix y");
}

// The tiles' commands name the engine where the player named it, and not
// where the folder told it; a tile whose gamma the engine cannot take is
// refused as lumafix refuses it, before any palette is made.
TEST(SheetTilesTest, TheEngineOfTheTiles) {
  TempDir dir;
  lumafix::testing::WriteFile(
      kDataFileName,
      lumafix::testing::SyntheticDataFile({2, 0, 1, 1.5, 0.95, 1, 1}));
  const auto tiles_for = [](const Settings& given, const GameDrawing& drawing) {
    File data = OpenBinaryReadOnly(Directory::Read(), kDataFileName);
    return ComputeSheetTiles(data, given, drawing);
  };
  GameDrawing named = DrawingOf(FactsOf(testing::EngineNamed("yamagi")));
  named.engine_named = true;
  const GameDrawing told = DrawingOf(FactsOf(testing::EngineNamed("yamagi")));
  const Settings given{2, 1.5, 2, 2, 0.8, 1, 1};
  const std::optional<SheetTiles> by_name = tiles_for(given, named);
  const std::optional<SheetTiles> by_folder = tiles_for(given, told);
  ASSERT_TRUE(by_name && by_folder);
  for (std::size_t i = 0; i < kSheetTiles; ++i) {
    EXPECT_EQ(by_name->tiles[i].command,
              SheetCommand(by_name->tiles[i].settings,
                           &FactsOf(testing::EngineNamed("yamagi"))))
        << i;
    EXPECT_EQ(by_folder->tiles[i].command,
              SheetCommand(by_folder->tiles[i].settings))
        << i;
    EXPECT_EQ(by_name->tiles[i].bright, by_folder->tiles[i].bright) << i;
  }
  // 200 + .1: Yamagi's vid_gamma would be 1 / 200.1, which rounds to 0.
  const std::optional<SheetTiles> high =
      tiles_for({2, 1.5, 2, 2, 200, 1, 1}, named);
  ASSERT_TRUE(high);
  for (std::size_t i = 0; i < kSheetTiles; ++i) {
    const bool refused = i >= 6;
    EXPECT_EQ(high->tiles[i].bright.has_value(), !refused) << i;
    EXPECT_EQ(high->tiles[i].stop,
              refused ? "lumafix refuses these settings: gamma 200.1 cannot "
                        "be used with Yamagi Quake II: choose one above 0 and "
                        "at most 200"
                      : "")
        << i;
  }
  // The original takes that gamma.
  const std::optional<SheetTiles> original =
      tiles_for({2, 1.5, 2, 2, 200, 1, 1}, DrawingOf(DefaultEngine()));
  ASSERT_TRUE(original);
  EXPECT_TRUE(original->tiles[8].bright);
}

std::optional<SheetTiles> TilesFor(const Settings& given) {
  File data = OpenBinaryReadOnly(Directory::Read(), kDataFileName);
  return ComputeSheetTiles(data, given, GameDrawing{});
}

// Each tile's palette is the transform of its own settings; a tile whose
// settings stop lumafix says which and why, and has no palette.
TEST(SheetTilesTest, EachTilesPaletteOrWhyItHasNone) {
  TempDir dir;
  lumafix::testing::MakeDemoQuake1();
  const std::string data = lumafix::testing::ReadFile(kDataFileName);
  const auto palette_of = [&](const Settings& settings) {
    const std::string block =
        lumafix::testing::TransformedPalette(data, settings);
    PaletteBytes bytes{};
    std::copy(block.begin(), block.end(), bytes.begin());
    return bytes;
  };
  const auto stock = [&] {
    Settings quake1;
    quake1.game = 1;
    const std::string block = data.substr(
        static_cast<std::size_t>(SelectGameProfile(quake1).palette_pos) - 1,
        768);
    PaletteBytes bytes{};
    std::copy(block.begin(), block.end(), bytes.begin());
    return bytes;
  }();

  const std::optional<SheetTiles> tiles = TilesFor({1, 0, 1, 1.5, .95, 3, 1});
  ASSERT_TRUE(tiles);
  EXPECT_EQ(tiles->stock, stock);
  for (const SheetTile& tile : tiles->tiles) {
    ASSERT_TRUE(tile.bright) << tile.command;
    EXPECT_EQ(*tile.bright, palette_of(tile.settings)) << tile.command;
    EXPECT_EQ(tile.stop, "") << tile.command;
    EXPECT_EQ(tile.command, SheetCommand(tile.settings));
  }

  // The demo's entry 8 has a red of 136: times 1.875 that is 255, which
  // the grey ramp of allowsat 1 divides by 255 less. The middle column is
  // 1.875 as given, the others 1.41 and 2.34.
  const std::optional<SheetTiles> ramp = TilesFor({1, 0, 1, 1.875, .9, 1, 1});
  ASSERT_TRUE(ramp);
  for (std::size_t i = 0; i < ramp->tiles.size(); ++i) {
    const SheetTile& tile = ramp->tiles[i];
    if (i % 3 != 1) {
      ASSERT_TRUE(tile.bright) << i;
      EXPECT_EQ(*tile.bright, palette_of(tile.settings)) << i;
      continue;
    }
    EXPECT_FALSE(tile.bright) << i;
    EXPECT_EQ(tile.stop,
              "These settings stop lumafix with \"Division by zero\": allowsat "
              "1 with intensity 1.875 cannot be used: it makes the grey ramp "
              "start at white (entry 8's red, 136, times 1.875 is 255); choose "
              "another intensity or allowsat")
        << i;
  }
  EXPECT_EQ(ramp->tiles[0].settings.intensity, 1.41);
  EXPECT_EQ(ramp->tiles[2].settings.intensity, 2.34);

  // An intensity of 0: the middle column divides by it, and by 0 over 0
  // where the gamma is 1.
  const std::optional<SheetTiles> zero = TilesFor({1, 0, 1, 0, 1, 3, 1});
  ASSERT_TRUE(zero);
  const std::string why = "intensity 0 cannot be used: choose one above 0";
  EXPECT_EQ(zero->tiles[1].stop,
            "These settings stop lumafix with \"Division by zero\": " + why);
  EXPECT_EQ(zero->tiles[4].stop,
            "These settings stop lumafix with \"Overflow\": " + why);
  EXPECT_EQ(zero->tiles[7].stop,
            "These settings stop lumafix with \"Division by zero\": " + why);
  for (const int i : {0, 2, 3, 5, 6, 8}) {
    ASSERT_TRUE(zero->tiles[static_cast<std::size_t>(i)].bright) << i;
    EXPECT_EQ(zero->tiles[static_cast<std::size_t>(i)].settings.intensity, 0.05)
        << i;
  }

  // A data file without the game gives no tiles.
  EXPECT_FALSE(TilesFor({2, 0, 1, 1.5, .95, 3, 1}));
}

}  // namespace
}  // namespace lumafix
