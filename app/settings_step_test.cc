/*
 * Runs the settings step on made-up data files in temporary directories, with the player's answers
 * scripted, and checks the result, the screen and what LUMAFIX.DAT holds afterwards. The data file
 * is written before ReadGameDirectory is called, because the step looks for it among the names
 * read there. ReadGameDirectory takes no lock and asks for no archive, so a lone LUMAFIX.DAT is
 * enough. Where a refusal must save nothing, the whole file is compared with the bytes written at
 * the start.
 */
#include "app/settings_step.h"

#include <gtest/gtest.h>

#include "app/game_directory.h"
#include "datafile/data_file.h"
#include "driver/directory.h"
#include "settings/settings.h"
#include "tests/test_helpers.h"

namespace lumafix {
namespace {

using testing::Quake1Presets;
using testing::ReadFile;
using testing::ScriptedConsole;
using testing::TempDir;
using testing::WriteFile;

// The settings block of the data file in the current directory.
std::string SavedBlock() {
  // kSettingsBlockPos counts from 1 and string offsets from 0, hence the minus one.
  return ReadFile("LUMAFIX.DAT")
      .substr(static_cast<std::size_t>(kSettingsBlockPos - 1),
              kSettingsBlockSize);
}

TEST(SettingsStepTest, BatchModeSavesTheCommandLineValues) {
  TempDir dir;
  const std::string data = testing::SyntheticDataFile(Quake1Presets());
  WriteFile("LUMAFIX.DAT", data);
  ScriptedConsole console;
  SettingsState state;
  Directory here = ReadGameDirectory();
  // The leading # asks for batch mode, so no dialogue runs and the console needs no answers.
  EXPECT_EQ(RunSettingsStep(here, "#X,2,1,2,2,.8,1,5", state),
            StepResult::kDone);
  EXPECT_EQ(console.output(), "");
  EXPECT_TRUE(state.batch_mode);
  EXPECT_EQ(state.caption, "X");
  Settings expected{2, 1, 2, 2, 0.8, 1, 0};
  expected.fullbright = 5;  // the flag is saved, never fullbright_start
  // Only the block is replaced in a copy of the first bytes, so comparing whole files also shows
  // that nothing outside the block changed.
  std::string saved = data;
  saved.replace(static_cast<std::size_t>(kSettingsBlockPos - 1),
                kSettingsBlockSize, testing::SettingsBytes(expected));
  EXPECT_EQ(ReadFile("LUMAFIX.DAT"), saved);
}

TEST(SettingsStepTest, MissingIniFileIsRefusedAndNothingSaved) {
  TempDir dir;
  const std::string data = testing::SyntheticDataFile(Quake1Presets());
  WriteFile("LUMAFIX.DAT", data);
  ScriptedConsole console;
  SettingsState state;
  Directory here = ReadGameDirectory();
  // Text with neither a # nor a bracketed caption is taken as the name of an INI file. The refusal
  // comes before the dialogue, which is why no answers are scripted.
  EXPECT_EQ(RunSettingsStep(here, "Q2.INI", state), StepResult::kRefused);
  EXPECT_EQ(console.output(), "Q2.INI not found\r\n");
  EXPECT_EQ(ReadFile("LUMAFIX.DAT"), data);
}

// A game number lumafix does not know is refused before the settings are
// saved: the settings block keeps what the player had. The games it knows
// are saved.
TEST(SettingsStepTest, AGameLumafixDoesNotKnowIsRefusedBeforeSaving) {
  // The fractions 2.5 and 3.5 would pass if the number were cut to a whole 2 or 3, so they show
  // that it is checked as typed.
  struct Case {
    const char* command;
    const char* refusal;  // "" when the settings are saved
    double game;
  } cases[] = {
      {"#TYPO,4,0,1,2,.8,1,1", "Game 4 is not", 4},
      {"#TYPO,0,0,1,2,.8,1,1", "Game 0 is not", 0},
      {"#TYPO,2.5,0,1,2,.8,1,1", "Game 2.5 is not", 2.5},
      {"#TYPO,3.5,0,1,2,.8,1,1", "Game 3.5 is not", 3.5},
      {"#TYPO,-2,0,1,2,.8,1,1", "Game -2 is not", -2},
      {"#TYPO,-1,0,1,2,.8,1,1", "Game -1 is not", -1},
      {"#TYPO,11,0,1,2,.8,1,1", "Game 11 is not", 11},
      {"#OK,1,0,1,2,.8,1,1", "", 1},
      {"#OK,2,0,1,2,.8,1,1", "", 2},
      {"#OK,3,0,1,2,.8,1,1", "", 3},
  };
  for (const Case& c : cases) {
    // A fresh directory and data file for each case, so that a block saved by one cannot be what
    // the next one finds.
    TempDir dir;
    const std::string data = testing::SyntheticDataFile(Quake1Presets());
    WriteFile("LUMAFIX.DAT", data);
    ScriptedConsole console;
    SettingsState state;
    Directory here = ReadGameDirectory();
    const StepResult result = RunSettingsStep(here, c.command, state);
    // Holds for refused numbers too: the command line is applied to `state` before the check, and
    // only the file is spared.
    EXPECT_EQ(state.settings.game, c.game) << c.command;
    // A zero first character means the empty string, the mark of a case that is saved.
    if (*c.refusal == 0) {
      EXPECT_EQ(result, StepResult::kDone) << c.command;
      EXPECT_EQ(console.output(), "") << c.command;
      EXPECT_EQ(SavedBlock(), testing::SettingsBytes(state.settings))
          << c.command;
      continue;
    }
    EXPECT_EQ(result, StepResult::kRefused) << c.command;
    EXPECT_EQ(console.output(), std::string(c.refusal) +
                                    " 1 (Quake), 2 (Quake 2) or 3 (Hexen "
                                    "2)\r\n")
        << c.command;
    EXPECT_EQ(ReadFile("LUMAFIX.DAT"), data) << c.command;
  }
}

// In the dialogue a game lumafix does not know is asked again; one saved by
// an older run and accepted on the summary is refused, and nothing saved.
TEST(SettingsStepTest, TheDialogueGivesOnlyAGameLumafixKnows) {
  TempDir dir;
  Settings saved = Quake1Presets();
  saved.game = 4;
  const std::string data = testing::SyntheticDataFile(saved);
  WriteFile("LUMAFIX.DAT", data);
  {
    // The one answer accepts the summary as it stands, so the saved 4 reaches the check that
    // follows the dialogue.
    ScriptedConsole console({"y"});
    SettingsState state;
    Directory here = ReadGameDirectory();
    EXPECT_EQ(RunSettingsStep(here, "", state), StepResult::kRefused);
    // The Quake 1 presets' summary, but for the game line.
    std::string summary = testing::kQuake1PresetsSummary;
    const std::string quake1 = "Game = 1 (Quake 1)";
    // If the summary no longer held this game line, find would give npos and replace would throw,
    // so the test cannot pass by comparing an unchanged text.
    summary.replace(summary.find(quake1), quake1.size(),
                    "Game = 4 (a game lumafix does not know)");
    EXPECT_EQ(console.output(),
              "<clear>" + summary +
                  "y\r\n\r\n"
                  "Game 4 is not 1 (Quake), 2 (Quake 2) or 3 (Hexen 2)\r\n");
    EXPECT_EQ(ReadFile("LUMAFIX.DAT"), data);
  }
  // The file still holds game 4, as the refused round saved nothing. After the "n" the game
  // question gets 4, -1, an empty answer and 3.5 before the 3 it accepts.
  ScriptedConsole console({"n", "4", "-1", "", "3.5", "3", "y", "y"});
  SettingsState state;
  Directory here = ReadGameDirectory();
  EXPECT_EQ(RunSettingsStep(here, "", state), StepResult::kDone);
  EXPECT_EQ(state.settings.game, 3);
  EXPECT_EQ(SavedBlock(), testing::SettingsBytes(state.settings));
}

TEST(SettingsStepTest, MissingDataFileIsRefused) {
  TempDir dir;
  // CONFIG.CFG alone is enough for EnterGameDirectory, so this is a folder in which a real run
  // would get as far as this step.
  WriteFile("CONFIG.CFG", "");
  ScriptedConsole console;
  SettingsState state;
  Directory here = ReadGameDirectory();
  EXPECT_EQ(RunSettingsStep(here, "", state), StepResult::kRefused);
  EXPECT_EQ(console.output(), "Cannot find LUmafix.dat\r\n");
  // The refusal must not leave a new data file behind, so the listing is still the one file.
  EXPECT_EQ(testing::ListDirectory("."),
            std::vector<std::string>{"CONFIG.CFG"});
}

}  // namespace
}  // namespace lumafix
