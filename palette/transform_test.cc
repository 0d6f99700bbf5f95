/*
 * Pins the palette transform to worked numbers, to the ranges it must leave alone and to the
 * settings that stop it. The helpers build a palette entry by entry, a settings value and a
 * profile holding just the fullbright start, which is all the transform reads from a profile. Red
 * of entry 8 matters throughout: times the intensity it is the base of the grey ramp, so tests
 * that draw the ramp set it first.
 */
#include "palette/transform.h"

#include <gtest/gtest.h>

#include <tuple>

#include "datafile/data_file.h"
#include "palette/game_profile.h"
#include "palette/palette_io.h"
#include "settings/settings.h"
#include "tests/test_helpers.h"

namespace lumafix {
namespace {

using Entry = std::tuple<int, int, int>;

// Values must fit 0 to 255 to stand for a real palette; the cast to 16 bits does not check them.
void SetEntry(Palette& palette, int i, Entry entry) {
  const auto index = static_cast<std::size_t>(i);
  palette.red[index] = static_cast<std::int16_t>(std::get<0>(entry));
  palette.green[index] = static_cast<std::int16_t>(std::get<1>(entry));
  palette.blue[index] = static_cast<std::int16_t>(std::get<2>(entry));
}

// Returns a tuple so that a whole colour is compared, and printed on failure, at once.
Entry GetEntry(const Palette& palette, int i) {
  const auto index = static_cast<std::size_t>(i);
  return {palette.red[index], palette.green[index], palette.blue[index]};
}

Settings MakeSettings(double game, double intensity, double gamma,
                      double allowsat) {
  // Initialised by position, so the order must follow the fields of Settings; the fields the
  // transform does not read are 0.
  Settings s{game, 0, 0, intensity, gamma, allowsat, 0};
  return s;
}

// A start of 257 lies past the last entry, so nothing is kept as fullbright.
GameProfile Profile(int fullbright_start) {
  GameProfile profile;
  profile.fullbright_start = fullbright_start;
  return profile;
}

TEST(TransformPaletteTest, WorkedExamples) {
  struct Case {
    double game, intensity, gamma, allowsat;
    int fullbright_start;
    int index;
    Entry in;
    Entry out;
  } cases[] = {
      {1, 1.5, 0.95, 1, 257, 100, {200, 100, 50}, {255, 129, 66}},
      {1, 1.5, 0.95, 2, 257, 100, {200, 100, 50}, {255, 213, 192}},
      {1, 1.5, 0.95, 3, 257, 100, {200, 100, 50}, {255, 146, 75}},
      {1, 1.5, 0.95, 4, 257, 100, {200, 100, 50}, {255, 154, 79}},
      {1, 1.5, 0.95, 1, 257, 0, {0, 0, 0}, {4, 4, 4}},
      {1, 1.5, 0.95, 3, 257, 0, {0, 0, 0}, {4, 4, 4}},
      {1, 1.5, 0.95, 1, 257, 9, {139, 139, 139}, {186, 186, 186}},
      {1, 1.5, 0.95, 1, 257, 15, {235, 235, 235}, {186, 186, 186}},
      {2, 2, 0.8, 1, 257, 100, {60, 40, 20}, {120, 80, 40}},
      {2, 2, 0.8, 1, 257, 100, {150, 100, 50}, {255, 170, 85}},
      {2, 2, 0.8, 3, 257, 100, {150, 100, 50}, {255, 190, 95}},
      {2, 2, 0.8, 1, 208, 220, {150, 100, 50}, {150, 100, 50}},
      {2, 2, 0.8, 1, 208, 245, {150, 100, 50}, {255, 170, 85}},
      {1, 0.5, 1, 4, 257, 100, {253, 1, 5}, {126, 0, 2}},
      // Within a hair of .5: the gamma offset held in extended precision
      // gives 21.4999..., 24.4999..., 27.4999...; in plain doubles these
      // would be 21.5, 24.5000...04 and 27.5000...04 and round up.
      {1, 1.5, 0.8, 4, 257, 100, {3, 5, 7}, {21, 24, 27}},
      // Gamma above 1: the offset is negative and clamps at 0.
      {1, 1, 1.2, 4, 257, 100, {10, 0, 100}, {0, 0, 83}},
      // allowsat 3 with M <= A behaves as 4 for an intensity below 1.
      {1, 0.9, 1, 3, 257, 100, {255, 100, 0}, {230, 90, 0}},
  };
  for (const Case& c : cases) {
    Palette palette;
    // The ramp rows rest on this red: the base is 123 * 1.5 = 184.5, and entry 9 adds (255 -
    // 141.83) / 70.5 = 1.6, which rounds to 186.
    SetEntry(palette, 8, {123, 0, 0});
    SetEntry(palette, c.index, c.in);
    TransformPalette(palette,
                     MakeSettings(c.game, c.intensity, c.gamma, c.allowsat),
                     Profile(c.fullbright_start));
    EXPECT_EQ(GetEntry(palette, c.index), c.out)
        << "game " << c.game << " I " << c.intensity << " G " << c.gamma
        << " S " << c.allowsat << " entry " << c.index;
  }
}

// Varied colours within 0 to 255, so the clamp alone changes nothing.
Palette PatternPalette() {
  Palette palette;
  for (int i = 0; i < 256; ++i) {
    SetEntry(palette, i, {(i * 7) % 256, (i * 13 + 40) % 256, (255 - i)});
  }
  // Replaces the pattern's red of 56 at entry 8, so that the ramp base is 123 times the intensity.
  SetEntry(palette, 8, {123, 1, 2});
  return palette;
}

// Gamma 1 makes the offset 0 and intensity 1 the factor 1. No peak can then pass 255, so neither
// the scaling of allowsat 2 nor that of 3 sets in. allowsat 1 is left out because it redraws
// entries 9 to 15 regardless.
TEST(TransformPaletteTest, NeutralSettingsChangeNothing) {
  for (double allowsat : {2.0, 3.0, 4.0}) {
    for (double game : {1.0, 2.0, 3.0}) {
      Palette palette = PatternPalette();
      const Palette before = palette;
      TransformPalette(palette, MakeSettings(game, 1, 1, allowsat),
                       Profile(257));
      EXPECT_EQ(palette.red, before.red) << allowsat;
      EXPECT_EQ(palette.green, before.green) << allowsat;
      EXPECT_EQ(palette.blue, before.blue) << allowsat;
    }
  }
}

// With a base of 123, entry 9 becomes 123 + 116 / 132 = 123.88 and entry 15 becomes 123 + 7 * 20 /
// 132 = 124.06, so both round to 124.
TEST(TransformPaletteTest, NeutralSettingsStillDrawTheGreyRamp) {
  Palette palette = PatternPalette();
  SetEntry(palette, 9, {139, 139, 139});
  SetEntry(palette, 15, {235, 235, 235});
  const Palette before = palette;
  TransformPalette(palette, MakeSettings(1, 1, 1, 1), Profile(257));
  EXPECT_EQ(GetEntry(palette, 9), Entry(124, 124, 124));
  EXPECT_EQ(GetEntry(palette, 15), Entry(124, 124, 124));
  for (int i = 0; i < 256; ++i) {
    if (i >= 9 && i <= 15) continue;
    EXPECT_EQ(GetEntry(palette, i), GetEntry(before, i)) << i;
  }
}

// Entries from the fullbright start on are kept, except that Quake 2 still transforms 240 to 255;
// a start of 208 therefore keeps only 208 to 239 there. A start of 0 keeps the whole palette.
TEST(TransformPaletteTest, FullbrightRanges) {
  struct Case {
    double game;
    int fullbright_start;
    int first_kept;
    int last_kept;  // -1: nothing is kept
  } cases[] = {
      {1, 224, 224, 255}, {3, 240, 240, 255}, {2, 208, 208, 239},
      {1, 257, 0, -1},    {2, 257, 0, -1},    {0, 0, 0, 255},
  };
  for (const Case& c : cases) {
    Palette palette = PatternPalette();
    const Palette before = palette;
    // allowsat 4 keeps the grey ramp and the peak scaling out, so a changed entry comes from the
    // plain offset and multiplier.
    TransformPalette(palette, MakeSettings(c.game, 2, 0.8, 4),
                     Profile(c.fullbright_start));
    for (int i = 16; i < 256; ++i) {
      const bool kept =
          c.last_kept >= 0 && i >= c.first_kept && i <= c.last_kept;
      if (kept) {
        EXPECT_EQ(GetEntry(palette, i), GetEntry(before, i))
            << "game " << c.game << " entry " << i;
      } else {
        EXPECT_NE(GetEntry(palette, i), GetEntry(before, i))
            << "game " << c.game << " entry " << i;
      }
    }
  }
}

// The palette is black, and multiplying leaves black as it is, so only the gamma offset could
// lighten entry 0.
TEST(TransformPaletteTest, Quake2GetsNoGammaOffset) {
  Palette palette;
  TransformPalette(palette, MakeSettings(2, 2, 0.5, 1), Profile(257));
  EXPECT_EQ(GetEntry(palette, 0), Entry(0, 0, 0));
  Palette quake1;
  TransformPalette(quake1, MakeSettings(1, 2, 0.5, 1), Profile(257));
  // D = 127.5 / 6 = 21.25; times 2 = 42.5, which rounds to even.
  EXPECT_EQ(GetEntry(quake1, 0), Entry(42, 42, 42));
}

TEST(TransformPaletteTest, OddSaturationValuesFollowTheirNeighbours) {
  // These are all below 3 and neither 1 nor 2, so they scale a peak above 255 back to 255 as 1
  // does, without the ramp of 1 or the blend of 2.
  for (double allowsat : {2.5, 0.0, -1.0}) {
    Palette palette = PatternPalette();
    Palette like_one = PatternPalette();
    TransformPalette(palette, MakeSettings(1, 1.5, 0.95, allowsat),
                     Profile(257));
    TransformPalette(like_one, MakeSettings(1, 1.5, 0.95, 1), Profile(257));
    for (int i = 0; i < 256; ++i) {
      if (i >= 9 && i <= 15) continue;  // the grey ramp is for 1 only
      EXPECT_EQ(GetEntry(palette, i), GetEntry(like_one, i))
          << allowsat << " " << i;
    }
  }
  // 5 is neither below 3 nor equal to 3, so it takes no saturation branch and is only multiplied
  // and clamped, as 4 is.
  Palette five = PatternPalette();
  Palette four = PatternPalette();
  TransformPalette(five, MakeSettings(1, 1.5, 0.95, 5), Profile(257));
  TransformPalette(four, MakeSettings(1, 1.5, 0.95, 4), Profile(257));
  EXPECT_EQ(five.red, four.red);
  EXPECT_EQ(five.blue, four.blue);
}

// Intensity -2 makes the threshold's divisor 0, and intensity 0 that of the gamma offset. With
// gamma 1 the offset is 0 over 0, which is reported as "Overflow" instead. In the last row the
// base is 1 * 255, so entry 9 divides by 255 - 255.
TEST(TransformPaletteTest, DivisionsByZero) {
  struct Case {
    double intensity, gamma, allowsat;
    int ramp_base;
    const char* error;
  } cases[] = {
      {-2, 0.95, 3, 123, "Division by zero"},
      {0, 0.95, 3, 123, "Division by zero"},
      {0, 1, 3, 123, "Overflow"},
      {1, 1, 1, 255, "Division by zero"},
  };
  for (const Case& c : cases) {
    Palette palette;
    SetEntry(palette, 8, {c.ramp_base, 0, 0});
    SetEntry(palette, 3, {10, 10, 10});
    const std::string error = testing::ErrorOf([&] {
      TransformPalette(palette,
                       MakeSettings(1, c.intensity, c.gamma, c.allowsat),
                       Profile(257));
    });
    EXPECT_EQ(error, c.error) << c.intensity;
  }
}

// The cause is named exactly when the transform stops, at the edges of
// each condition.
TEST(TransformPaletteTest, WhyItStopsIsNamedExactlyWhenItStops) {
  // The rows sit on both sides of each condition. Intensity -1.5 lies between the two forbidden
  // values and divides by -4.5 and 0.5; 1e-300 gives a huge offset that still fits a double. A red
  // of 85 times 3 is exactly 255, while times 3.01 it is 255.85 and the divisor is no longer 0. A
  // fullbright start of 10 still transforms entry 9, the first of the ramp, and 9 does not.
  struct Case {
    double intensity, allowsat;
    int ramp_red, fullbright_start;
    const char* why;  // "" when it goes through
  } cases[] = {
      {0, 3, 123, 257, "intensity 0 cannot be used: choose one above 0"},
      {-2, 3, 123, 257, "intensity -2 cannot be used: choose one above 0"},
      {-1.5, 3, 123, 257, ""},
      {1e-300, 3, 123, 257, ""},
      {3, 1, 85, 257,
       "allowsat 1 with intensity 3 cannot be used: it makes the grey ramp "
       "start at white (entry 8's red, 85, times 3 is 255); choose another "
       "intensity or allowsat"},
      {1, 1, 255, 10,
       "allowsat 1 with intensity 1 cannot be used: it makes the grey ramp "
       "start at white (entry 8's red, 255, times 1 is 255); choose another "
       "intensity or allowsat"},
      {3, 2, 85, 257, ""},
      {3.01, 1, 85, 257, ""},
      {1, 1, 255, 9, ""},  // entry 9 is left alone
  };
  for (const Case& c : cases) {
    Palette palette;
    SetEntry(palette, 8, {c.ramp_red, 0, 0});
    const Settings settings = MakeSettings(1, c.intensity, 0.95, c.allowsat);
    // Asked before the transform runs, since it needs the stock red of entry 8 and the transform
    // overwrites the palette.
    const auto why =
        WhyTheTransformStops(palette, settings, Profile(c.fullbright_start));
    EXPECT_EQ(why.value_or(""), c.why) << c.intensity;
    const std::string error = testing::ErrorOf([&] {
      TransformPalette(palette, settings, Profile(c.fullbright_start));
    });
    // Ties the two functions together: the transform must go through exactly when the expected
    // reason is empty, that is, when its first character is the terminating zero.
    EXPECT_EQ(error == "no error", *c.why == 0) << c.intensity << error;
  }
}

}  // namespace
}  // namespace lumafix
