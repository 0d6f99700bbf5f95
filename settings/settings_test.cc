/*
 * Runs ApplyIdealPresets on game 2, which gets values of its own, and on game 4, which keeps two
 * of the caller's, then checks the caption and each setting. Both states start with fullbright at
 * 0, so the 1 expected must come from the call.
 */
#include "settings/settings.h"

#include <gtest/gtest.h>

#include "tests/test_helpers.h"

namespace lumafix {
namespace {

using testing::Quake1Presets;

TEST(IdealPresetsTest, PresetTable) {
  SettingsState quake2;
  quake2.settings = Quake1Presets();
  quake2.settings.game = 2;
  quake2.settings.fullbright = 0;
  ApplyIdealPresets(quake2);
  EXPECT_EQ(quake2.caption, "Default Ideal Settings");
  EXPECT_EQ(quake2.settings.game, 2);
  EXPECT_EQ(quake2.settings.fullbright, 1);
  EXPECT_EQ(quake2.settings.ref_gl_intensity, 1);
  EXPECT_EQ(quake2.settings.gl_modulate, 2);
  EXPECT_EQ(quake2.settings.intensity, 2);
  EXPECT_EQ(quake2.settings.gamma, 0.8);
  EXPECT_EQ(quake2.settings.allowsat, 1);

  // Starting at 3 and 7, unlike game 2's 1 and 2, ref_gl_intensity and gl_modulate show by staying
  // put that neither is written here.
  SettingsState other;
  other.settings = Quake1Presets();
  other.settings.game = 4;
  other.settings.ref_gl_intensity = 3;
  other.settings.gl_modulate = 7;
  other.settings.fullbright = 0;
  ApplyIdealPresets(other);
  EXPECT_EQ(other.caption, "Default Ideal Settings");
  EXPECT_EQ(other.settings.game, 4);
  EXPECT_EQ(other.settings.fullbright, 1);
  EXPECT_EQ(other.settings.ref_gl_intensity, 3);
  EXPECT_EQ(other.settings.gl_modulate, 7);
  EXPECT_EQ(other.settings.intensity, 1.5);
  EXPECT_EQ(other.settings.gamma, 0.95);
  EXPECT_EQ(other.settings.allowsat, 3);
}

}  // namespace
}  // namespace lumafix
