/*
 * Pins the profile table and the fullbright starts as literal numbers, so that a moved layout
 * constant fails here instead of passing unnoticed.
 */
#include "palette/game_profile.h"

#include <gtest/gtest.h>

#include "settings/settings.h"

namespace lumafix {
namespace {

TEST(GameProfileTest, ProfileTable) {
  struct Case {
    // A double, so that 1.5 and 2.0000001 can show that the number is not rounded: both get Hexen
    // 2's row.
    double game;
    // The positions interlock: Quake 2's template at 769 is 97004 long, so the small one starts at
    // 97773. The Hexen 2 palette lies inside the small template, at 97773 + 13 - 1 = 97785.
    Position template_pos, template_size, palette_pos, archive_palette_pos;
  } cases[] = {
      {1, 97773, 844, 1, 13},
      {2, 769, 97004, 96940, 96172},
      {3, 97773, 844, 97785, 13},
      {0, 97773, 844, 97785, 13},
      {4, 97773, 844, 97785, 13},
      {1.5, 97773, 844, 97785, 13},
      {2.0000001, 97773, 844, 97785, 13},
  };
  for (const Case& c : cases) {
    Settings settings;
    settings.game = c.game;
    const GameProfile profile = SelectGameProfile(settings);
    EXPECT_EQ(profile.template_pos, c.template_pos) << c.game;
    EXPECT_EQ(profile.template_size, c.template_size) << c.game;
    EXPECT_EQ(profile.palette_pos, c.palette_pos) << c.game;
    EXPECT_EQ(profile.archive_palette_pos, c.archive_palette_pos) << c.game;
  }
}

TEST(GameProfileTest, FullbrightStart) {
  struct Case {
    double game, fullbright;
    int start;
  } cases[] = {
      {1, 0, 224},   {2, 0, 208}, {3, 0, 240},    {0, 0, 0},
      {4, 0, 0},     {1.5, 0, 0}, {1, 1, 257},    {2, -1, 257},
      {3, 0.5, 257}, {7, 5, 257}, {2, -0.0, 208},
  };
  for (const Case& c : cases) {
    Settings settings;
    settings.game = c.game;
    settings.fullbright = c.fullbright;
    EXPECT_EQ(FullbrightStart(settings), c.start)
        << c.game << " " << c.fullbright;
    // The profile must carry the same start as the direct call.
    EXPECT_EQ(SelectGameProfile(settings).fullbright_start, c.start)
        << c.game << " " << c.fullbright;
  }
}

}  // namespace
}  // namespace lumafix
