#include "settings/dialogue.h"

#include <gtest/gtest.h>

#include "driver/number.h"
#include "settings/settings.h"
#include "tests/test_helpers.h"

namespace lumafix {
namespace {

using testing::Quake1Presets;
using testing::ScriptedConsole;
using testing::TempDir;

const char kBanner[] = "<clear>Lumafix Version 1.2d\r\n\r\n";

// Stops right after the question, so that a test can add the answer it typed. An accepted answer
// is followed by two line ends: one from the typed line and one from the EndLine in AskYesNo.
std::string Summary(const std::string& caption, const std::string& lines) {
  return kBanner + caption + "\r\n\r\n" + lines +
         "\r\nUse these Values? (Y/N)? ";
}

// The summary's lines for Quake 1's values, with other values in the game,
// intensity, allowsat and fullbright lines.
std::string Lines(
    const std::string& game_line, const std::string& intensity = "1.5 ",
    const std::string& allowsat = "3 (Allow Some Saturation)",
    const std::string& fullbright = "N (Don't Leave Fullbrights Alone)") {
  // `game_line` begins right after the "=", so it must bring its own leading blank or minus sign,
  // as in "-1 (Quake 1)". For the intensity and allowsat that blank is already here, and only the
  // one after the number is passed in.
  return "               Game =" + game_line + "\r\n" +
         "        gl_modulate = 1 \r\n"
         "          Intensity = " +
         intensity +
         "\r\n"
         "              Gamma = .95 \r\n"
         "           Allowsat = " +
         allowsat + "\r\n" + "         fullbright = " + fullbright + "\r\n";
}

const std::string kQuake1Lines = Lines(" 1 (Quake 1)");

TEST(DialogueTest, AcceptingAtOnceShowsOnlyTheSummary) {
  ScriptedConsole console({"y"});
  SettingsState state;
  state.settings = Quake1Presets();
  state.caption = "MY SET";
  RunDialogue(state);
  EXPECT_EQ(console.output(), Summary("MY SET", kQuake1Lines) + "y\r\n\r\n");
  // The summary the whole-program tests see is the same screen.
  EXPECT_EQ(Summary("", kQuake1Lines),
            "<clear>" + std::string(testing::kQuake1PresetsSummary));
  // Comparing the bytes also covers ref_gl_intensity, which the summary does not print for Quake
  // 1.
  EXPECT_EQ(testing::SettingsBytes(state.settings),
            testing::SettingsBytes(Quake1Presets()));
}

TEST(DialogueTest, Quake1Presets) {
  ScriptedConsole console({"N", "1", "yes", "Y"});
  SettingsState state;
  state.settings = Quake1Presets();
  // The intensity and fullbright start away from Quake 1's values, so the second summary can match
  // kQuake1Lines only if the presets were applied.
  state.settings.intensity = 3;
  state.settings.ref_gl_intensity = 4;
  state.settings.fullbright = 0;
  RunDialogue(state);
  const std::string first_lines =
      Lines(" 1 (Quake 1)", "3 ", "3 (Allow Some Saturation)",
            "Y (Leave Fullbrights Alone)");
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
  // No REF_GL.DLL is put here. The presets set the Ref_gl intensity to 1 all the same, whereas the
  // manual question would set it to 0.
  TempDir dir;
  ScriptedConsole console({"n", "2", "y", "y"});
  SettingsState state;
  state.settings = Quake1Presets();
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
  // Only the last screen is compared; the 5 is the length of the "y" and two line ends typed after
  // it.
  EXPECT_EQ(out.substr(out.size() -
                       Summary("Default Ideal Settings", after).size() - 5),
            Summary("Default Ideal Settings", after) + "y\r\n\r\n");
}

// The game question asked once for each answer.
std::string GameQuestions(const std::string& shown,
                          const std::vector<std::string>& answers) {
  std::string text;
  for (const std::string& answer : answers) {
    text += "Enter Game, (Quake1=1, Quake2=2, Hexen2=3)\r\nGame " + shown +
            " ? " + answer + "\r\n";
  }
  // The "n" turns the presets down, so this text is to be followed by the manual questions.
  return text + "\r\nUse Preselected Ideal Settings? (Y/N)? n\r\n\r\n";
}

// The manual questions from the intensity on, for Quake 1's values, with
// the answers typed.
std::string ValueQuestions(const std::string& intensity,
                           const std::string& gamma,
                           const std::string& allowsat,
                           const std::string& fullbright) {
  // The first line end of each answer belongs to the typed line; the others are the dialogue's
  // own. That makes one empty line after the intensity and two after the gamma.
  return "\r\n"
         "Enter Intensity, (1 = original, 2.5 is brighter)\r\n"
         "Intensity 1.5 ? " +
         intensity +
         "\r\n"
         "\r\n"
         "Enter Gamma, (1 = original, .8 is lighter)\r\n"
         "for quake2 use console vid_gamma instead\r\n"
         "Gamma .95 ? " +
         gamma +
         "\r\n"
         "\r\n"
         "\r\n"
         "Saturation is when brighter colors are replaced with white.\r\n"
         "   / 1 = No     Saturation  3 = Some  Saturation  \\\r\n"
         "   \\ 2 = Little Saturation  4 = Allow Saturation /\r\n"
         "Allow Saturation 3 ? " +
         allowsat +
         "\r\n"
         "\r\n"
         "Some Fullbrights are used for explosions and fire\r\n"
         "Leave fullbrights Alone? (y/n) (n)? " +
         fullbright + "\r\n";
}

// Quake 2 without its library: the library's question ends at once.
const char kQuake2Questions[] =
    "Cannot find REF_GL.DLL\r\n"
    "\r\n"
    "Enter gl_modulate, (1 = original, 2.5 is brighter)\r\n"
    "glmodulate 1 ? \r\n";

TEST(DialogueTest, ManualEntryWithEnterEverywhere) {
  TempDir dir;
  // After "n" to the summary, Enter keeps game 2 and "n" turns the presets down. The next five
  // empty answers go to gl_modulate, intensity, gamma, allowsat and fullbright, and the sixth to
  // the summary, which asks again and gets "y". The library question takes none.
  ScriptedConsole console({"n", "", "n", "", "", "", "", "", "", "y"});
  SettingsState state;
  state.settings = Quake1Presets();
  state.settings.game = 2;
  state.settings.ref_gl_intensity = 3;
  RunDialogue(state);
  Settings expected = state.settings;
  expected.ref_gl_intensity = 0;  // the library question drops the old value
  const auto quake2_lines = [](const std::string& ref_gl) {
    const std::string lines = Lines(" 2 (Quake 2)");
    // The 2 steps over the line end, so the Ref_gl line goes in directly below the Game line.
    const std::size_t game_line = lines.find("\r\n") + 2;
    return lines.substr(0, game_line) + "   Ref_gl Intensity =" + ref_gl +
           "\r\n" + lines.substr(game_line);
  };
  EXPECT_EQ(console.output(),
            Summary("", quake2_lines(" 3 ")) + "n\r\n\r\n" + kBanner +
                GameQuestions("2", {""}) + kQuake2Questions +
                ValueQuestions("", "", "", "") +
                Summary("", quake2_lines(" (Leave Ref_gl.dll Alone)")) +
                // An empty answer is no answer: the question comes again.
                "\r\n\r\nUse these Values? (Y/N)? y\r\n\r\n");
  EXPECT_EQ(testing::SettingsBytes(state.settings),
            testing::SettingsBytes(expected));
}

TEST(DialogueTest, OddValuesAreStoredAsTyped) {
  TempDir dir;
  // Manual entry: intensity, gamma, allowsat and fullbright.
  ScriptedConsole console({"n", "1", "n", "", "", "7", "y", "y"});
  SettingsState state;
  state.settings = Quake1Presets();
  RunDialogue(state);
  EXPECT_EQ(state.settings.allowsat, 7);
  EXPECT_EQ(state.settings.fullbright, 0);
  EXPECT_EQ(
      console.output(),
      Summary("", kQuake1Lines) + "n\r\n\r\n" + kBanner +
          GameQuestions("1", {"1"}) + ValueQuestions("", "", "7", "y") +
          Summary("", Lines(" 1 (Quake 1)", "1.5 ", "7 (Allow  Saturation)",
                            "Y (Leave Fullbrights Alone)")) +
          "y\r\n\r\n");
}

// The game question is asked again, without a word, until the answer gives
// a game lumafix knows: a number from -1 to 4 (both refused) is rounded,
// ties to the even one, and 0 or Enter keeps the game shown.
TEST(DialogueTest, TheGameQuestionTakesOnlyAGameLumafixKnows) {
  struct Case {
    double saved;
    std::vector<std::string> answers;  // the last one is taken
    double game;
  } cases[] = {
      {1, {"1"}, 1},
      {1, {"2"}, 2},
      {1, {"3"}, 3},
      {2, {"0"}, 2},
      {3, {""}, 3},
      {1, {"2.5"}, 2},
      {1, {"1.5"}, 2},
      {1, {"3.49"}, 3},
      {1, {"-0.5", "1"}, 1},  // rounds to the game number 0
      {1, {"4", "3"}, 3},
      {1, {"-1", "3"}, 3},
      {1, {"3.5", "3"}, 3},   // rounds to 4
      {1, {"0.3", "2"}, 2},   // as does .3: not the answer 0 that keeps
      {1, {"0.5", "2"}, 2},   // and .5
      {1, {"-0.7", "2"}, 2},  // rounds to -1
      {1, {"-2", "9", "2"}, 2},
      // A game saved by an older run that lumafix does not know is not
      // kept by 0 or Enter.
      {11, {"0", "", "2"}, 2},
      {4, {"", "1"}, 1},
  };
  for (const Case& c : cases) {
    TempDir dir;
    SettingsState state;
    state.settings = Quake1Presets();
    state.settings.game = c.saved;
    // The summaries before and after, as their own test shows them.
    const auto summary = [&](const char* answer) {
      ScriptedConsole console({answer});
      ShowSettingsSummary(state);
      return console.output();
    };
    const std::string first = summary("n");
    std::vector<std::string> answers = {"n"};
    answers.insert(answers.end(), c.answers.begin(), c.answers.end());
    answers.insert(answers.end(), {"y", "y"});
    std::string output;
    {
      ScriptedConsole console(answers);
      RunDialogue(state);
      output = console.output();
    }
    const std::string& answer = c.answers.back();
    EXPECT_EQ(state.settings.game, c.game) << answer;
    std::string questions;
    for (const std::string& typed : c.answers) {
      questions += "Enter Game, (Quake1=1, Quake2=2, Hexen2=3)\r\nGame" +
                   NumberText(c.saved) + " ? " + typed + "\r\n";
    }
    EXPECT_EQ(output,
              first + kBanner + questions +
                  "\r\nUse Preselected Ideal Settings? (Y/N)? y\r\n\r\n" +
                  summary("y"))
        << answer;
  }
}

// A game number lumafix does not know, saved by an older run, is named so
// on the summary.
TEST(DialogueTest, TheSummaryNamesAGameLumafixDoesNotKnow) {
  for (const double game : {4.0, 0.0, 11.0, -2.0, 2.5}) {
    ScriptedConsole console({"y"});
    SettingsState state;
    state.settings = Quake1Presets();
    state.settings.game = game;
    EXPECT_EQ(ShowSettingsSummary(state), 'Y');
    EXPECT_EQ(console.output(),
              Summary("", Lines(NumberText(game) +
                                " (a game lumafix does not know)")) +
                  "y\r\n\r\n")
        << game;
  }
}

TEST(DialogueTest, RejectedNumberIsAskedAgain) {
  // "abc" is turned down while the number is being read, so only a bare "? " comes again, without
  // the label, and the "2" still answers the intensity question. The three empty answers after it
  // keep the gamma, allowsat and fullbright.
  ScriptedConsole console({"n", "1", "n", "abc", "2", "", "", "", "y"});
  SettingsState state;
  state.settings = Quake1Presets();
  RunDialogue(state);
  EXPECT_EQ(
      console.output(),
      Summary("", kQuake1Lines) + "n\r\n\r\n" + kBanner +
          GameQuestions("1", {"1"}) +
          ValueQuestions("abc\r\n\r\nRedo from start\r\n? 2", "", "", "") +
          Summary("", Lines(" 1 (Quake 1)", "2 ")) + "y\r\n\r\n");
  EXPECT_EQ(state.settings.intensity, 2);
}

TEST(AskYesNoTest, RepeatsInYellowUntilYOrN) {
  ScriptedConsole console({"x", "", "  no"});
  // Colour changes now show up as marks: <15/1> for bright white on blue and <14/1> for yellow on
  // blue. White is set once before the loop and yellow on every pass, so the repeated questions
  // carry no white mark.
  console.set_show_colours(true);
  EXPECT_EQ(AskYesNo("Use these Values? (Y/N)"), 'N');
  EXPECT_EQ(console.output(),
            "<15/1>Use these Values? (Y/N)<14/1>? x\r\n\r\n"
            "Use these Values? (Y/N)<14/1>? \r\n\r\n"
            "Use these Values? (Y/N)<14/1>?   no\r\n\r\n");
}

}  // namespace
}  // namespace lumafix
