#include "settings/dialogue.h"

#include <gtest/gtest.h>

#include "settings/settings.h"
#include "tests/test_helpers.h"

namespace lumafix {
namespace {

using testing::ScriptedConsole;
using testing::TempDir;

const char kBanner[] = "<clear>Lumafix Version 1.2d\r\n\r\n";

Settings Quake1() {
  Settings s{1, 0, 1, 1.5, 0.95, 3, 1};
  return s;
}

std::string Summary(const std::string& caption, const std::string& lines) {
  return kBanner + caption + "\r\n\r\n" + lines +
         "\r\nUse these Values? (Y/N)? ";
}

const char kQuake1Lines[] =
    "               Game = 1 (Quake 1)\r\n"
    "        gl_modulate = 1 \r\n"
    "          Intensity = 1.5 \r\n"
    "              Gamma = .95 \r\n"
    "           Allowsat = 3 (Allow Some Saturation)\r\n"
    "         fullbright = N (Don't Leave Fullbrights Alone)\r\n";

TEST(DialogueTest, AcceptingAtOnceShowsOnlyTheSummary) {
  ScriptedConsole console({"y"});
  SettingsState state;
  state.settings = Quake1();
  state.caption = "MY SET";
  RunDialogue(state);
  EXPECT_EQ(console.output(), Summary("MY SET", kQuake1Lines) + "y\r\n\r\n");
  EXPECT_EQ(testing::SettingsBytes(state.settings),
            testing::SettingsBytes(Quake1()));
}

TEST(DialogueTest, Quake1Presets) {
  ScriptedConsole console({"N", "1", "yes", "Y"});
  SettingsState state;
  state.settings = Quake1();
  state.settings.intensity = 3;
  state.settings.ref_gl_intensity = 4;
  state.settings.fullbright = 0;
  RunDialogue(state);
  const std::string first_lines =
      "               Game = 1 (Quake 1)\r\n"
      "        gl_modulate = 1 \r\n"
      "          Intensity = 3 \r\n"
      "              Gamma = .95 \r\n"
      "           Allowsat = 3 (Allow Some Saturation)\r\n"
      "         fullbright = Y (Leave Fullbrights Alone)\r\n";
  EXPECT_EQ(console.output(),
            Summary("", first_lines) + "N\r\n\r\n" + kBanner +
                "Enter Game, (Quake1=1, Quake2=2, Hexen2=3)\r\n"
                "Game 1 ? 1\r\n"
                "\r\n"
                "Use Preselected Ideal Settings? (Y/N)? yes\r\n\r\n" +
                Summary("Default Ideal Settings", kQuake1Lines) + "Y\r\n\r\n");
  EXPECT_EQ(state.settings.ref_gl_intensity, 4);  // unchanged for Quake 1
}

TEST(DialogueTest, Quake2PresetsWithoutTheLibrary) {
  TempDir dir;
  ScriptedConsole console({"n", "2", "y", "y"});
  SettingsState state;
  state.settings = Quake1();
  RunDialogue(state);
  const std::string after =
      "               Game = 2 (Quake 2)\r\n"
      "   Ref_gl Intensity = 1 \r\n"
      "        gl_modulate = 2 \r\n"
      "          Intensity = 2 \r\n"
      "              Gamma = .8 \r\n"
      "           Allowsat = 1 (Allow No Saturation)\r\n"
      "         fullbright = N (Don't Leave Fullbrights Alone)\r\n";
  const std::string& out = console.output();
  EXPECT_EQ(out.substr(out.size() -
                       Summary("Default Ideal Settings", after).size() - 5),
            Summary("Default Ideal Settings", after) + "y\r\n\r\n");
}

TEST(DialogueTest, ManualEntryWithEnterEverywhere) {
  TempDir dir;
  ScriptedConsole console({"n", "", "n", "", "", "", "", "", "", "y"});
  SettingsState state;
  state.settings = Quake1();
  state.settings.game = 2;
  state.settings.ref_gl_intensity = 3;
  RunDialogue(state);
  Settings expected = state.settings;
  expected.ref_gl_intensity = 0;  // the library question drops the old value
  const std::string& out = console.output();
  const std::string manual =
      "Enter Game, (Quake1=1, Quake2=2, Hexen2=3)\r\n"
      "Game 2 ? \r\n"
      "\r\n"
      "Use Preselected Ideal Settings? (Y/N)? n\r\n"
      "\r\n"
      "Cannot find REF_GL.DLL\r\n"
      "\r\n"
      "Enter gl_modulate, (1 = original, 2.5 is brighter)\r\n"
      "glmodulate 1 ? \r\n"
      "\r\n"
      "Enter Intensity, (1 = original, 2.5 is brighter)\r\n"
      "Intensity 1.5 ? \r\n"
      "\r\n"
      "Enter Gamma, (1 = original, .8 is lighter)\r\n"
      "for quake2 use console vid_gamma instead\r\n"
      "Gamma .95 ? \r\n"
      "\r\n"
      "\r\n"
      "Saturation is when brighter colors are replaced with white.\r\n"
      "   / 1 = No     Saturation  3 = Some  Saturation  \\\r\n"
      "   \\ 2 = Little Saturation  4 = Allow Saturation /\r\n"
      "Allow Saturation 3 ? \r\n"
      "\r\n"
      "Some Fullbrights are used for explosions and fire\r\n"
      "Leave fullbrights Alone? (y/n) (n)? \r\n";
  EXPECT_NE(out.find(manual), std::string::npos) << out;
  EXPECT_NE(out.find("   Ref_gl Intensity = (Leave Ref_gl.dll Alone)\r\n"),
            std::string::npos);
  EXPECT_EQ(testing::SettingsBytes(state.settings),
            testing::SettingsBytes(expected));
}

TEST(DialogueTest, GameAnswersAndOddValues) {
  struct Case {
    const char* answer;
    double game;
  } cases[] = {{"2.5", 2}, {"1.5", 2},   {"3.5", 4},
               {"0.3", 0}, {"-0.7", -1}, {"0", 1}};
  for (const Case& c : cases) {
    // Manual entry: gl_modulate for Quake 2 only, then intensity, gamma,
    // allowsat and fullbright.
    std::vector<std::string> answers = {"n", "5", "9", c.answer, "n"};
    if (c.game == 2) answers.push_back("");
    for (const char* answer : {"", "", "7", "y", "y"})
      answers.push_back(answer);
    ScriptedConsole console(answers);
    SettingsState state;
    state.settings = Quake1();
    RunDialogue(state);
    EXPECT_EQ(state.settings.game, c.game) << c.answer;
    EXPECT_EQ(state.settings.allowsat, 7) << c.answer;
    // The fullbright question changes nothing once game is 4 or more.
    EXPECT_EQ(state.settings.fullbright, c.game < 4 ? 0 : 1) << c.answer;
    // 5 and 9 are refused without a word and the question comes again.
    EXPECT_NE(
        console.output().find("Game 1 ? 5\r\nEnter Game, (Quake1=1, Quake2=2, "
                              "Hexen2=3)\r\nGame 1 ? 9\r\n"),
        std::string::npos);
    EXPECT_NE(console.output().find("Allowsat = 7 (Allow  Saturation)"),
              std::string::npos);
  }
}

TEST(DialogueTest, GameFourSummaryNamesQuake1) {
  ScriptedConsole console({"y"});
  SettingsState state;
  state.settings = Quake1();
  state.settings.game = 4;
  ShowSettingsSummary(state);
  EXPECT_NE(console.output().find("               Game = 4 (Quake 1)\r\n"),
            std::string::npos);
}

TEST(DialogueTest, RejectedNumberIsAskedAgain) {
  ScriptedConsole console({"n", "1", "n", "abc", "2", "", "", "", "y"});
  SettingsState state;
  state.settings = Quake1();
  RunDialogue(state);
  EXPECT_NE(console.output().find(
                "Intensity 1.5 ? abc\r\n\r\nRedo from start\r\n? 2\r\n"),
            std::string::npos);
  EXPECT_EQ(state.settings.intensity, 2);
}

TEST(AskYesNoTest, RepeatsInYellowUntilYOrN) {
  ScriptedConsole console({"x", "", "  no"});
  console.set_show_colours(true);
  EXPECT_EQ(AskYesNo("Use these Values? (Y/N)"), 'N');
  EXPECT_EQ(console.output(),
            "<15/1>Use these Values? (Y/N)<14/1>? x\r\n\r\n"
            "Use these Values? (Y/N)<14/1>? \r\n\r\n"
            "Use these Values? (Y/N)<14/1>?   no\r\n\r\n");
}

}  // namespace
}  // namespace lumafix
