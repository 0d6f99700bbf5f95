/*
 * Drives the dialogue with scripted answers and compares the console text, so that wording,
 * blanks, line ends and the order of the questions are all held fixed. The expected text is put
 * together from pieces: Summary wraps the setting lines in the banner and the closing question,
 * while GameQuestions and ValueQuestions supply what comes between two summaries. Answers are used
 * up in the order the questions are put, so a question added to the dialogue shifts the later
 * answers in these scripts. Typed answers appear in the output as well, each followed by a line
 * end.
 */
#include "settings/dialogue.h"

#include <gtest/gtest.h>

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

TEST(DialogueTest, GameAnswersAndOddValues) {
  // `game` is the number stored after rounding. 0.3 and 0 differ: 0.3 is not zero, so it is
  // rounded and stored as 0, while a plain 0 keeps the 1 that was there.
  struct Case {
    const char* answer;
    double game;
    const char* game_line;  // on the summary afterwards
  } cases[] = {{"2.5", 2, " 2 (Quake 2)"},   {"1.5", 2, " 2 (Quake 2)"},
               {"3.5", 4, " 4 (Quake 1)"},   {"0.3", 0, " 0 (Quake 1)"},
               {"-0.7", -1, "-1 (Quake 1)"}, {"0", 1, " 1 (Quake 1)"}};
  for (const Case& c : cases) {
    TempDir dir;
    // Manual entry: gl_modulate for Quake 2 only, then intensity, gamma,
    // allowsat and fullbright.
    std::vector<std::string> answers = {"n", "5", "9", c.answer, "n"};
    // Without this extra Enter the gl_modulate question would use up an answer meant for the
    // intensity, and the 7 would end up in the gamma.
    if (c.game == 2) answers.push_back("");
    for (const char* answer : {"", "", "7", "y", "y"})
      answers.push_back(answer);
    ScriptedConsole console(answers);
    SettingsState state;
    state.settings = Quake1Presets();
    RunDialogue(state);
    EXPECT_EQ(state.settings.game, c.game) << c.answer;
    // 7 is not among the four choices offered, yet it is stored as typed; the summary then has no
    // word for it and shows two blanks.
    EXPECT_EQ(state.settings.allowsat, 7) << c.answer;
    // The fullbright question changes nothing once game is 4 or more.
    EXPECT_EQ(state.settings.fullbright, c.game < 4 ? 0 : 1) << c.answer;
    // 5 and 9 are refused without a word and the question comes again.
    std::string after = Lines(c.game_line, "1.5 ", "7 (Allow  Saturation)",
                              c.game < 4 ? "Y (Leave Fullbrights Alone)"
                                         : "N (Don't Leave Fullbrights Alone)");
    if (c.game == 2) {
      const std::size_t game_line = after.find("\r\n") + 2;
      after.insert(game_line,
                   "   Ref_gl Intensity = (Leave Ref_gl.dll Alone)\r\n");
    }
    EXPECT_EQ(console.output(), Summary("", kQuake1Lines) + "n\r\n\r\n" +
                                    kBanner +
                                    GameQuestions("1", {"5", "9", c.answer}) +
                                    (c.game == 2 ? kQuake2Questions : "") +
                                    ValueQuestions("", "", "7", "y") +
                                    Summary("", after) + "y\r\n\r\n")
        << c.answer;
  }
}

TEST(DialogueTest, GameFourSummaryNamesQuake1) {
  ScriptedConsole console({"y"});
  SettingsState state;
  state.settings = Quake1Presets();
  // The game question does not offer 4, but an answer of 3.5 is rounded to it. Such a game is
  // named Quake 1 and gets no Ref_gl line.
  state.settings.game = 4;
  EXPECT_EQ(ShowSettingsSummary(state), 'Y');
  EXPECT_EQ(console.output(), Summary("", Lines(" 4 (Quake 1)")) + "y\r\n\r\n");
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
