/*
 * Runs the settings step in a temporary directory against a scripted console and compares the
 * result, the console text and the files left on disk. One case goes through to the save in batch
 * mode; the other two are refused and must leave the directory's files as they were.
 */
#include "app/settings_step.h"

#include <gtest/gtest.h>

#include "app/main_sequence.h"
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

TEST(SettingsStepTest, BatchModeSavesTheCommandLineValues) {
  TempDir dir;
  const std::string data = testing::SyntheticDataFile(Quake1Presets());
  WriteFile("LUMAFIX.DAT", data);
  ScriptedConsole console;
  SettingsState state;
  Directory here = ReadGameDirectory();
  EXPECT_EQ(RunSettingsStep(here, "#X,2,1,2,2,.8,1,5", state),
            StepResult::kDone);
  // Empty output shows that batch mode went through without the dialogue printing anything.
  EXPECT_EQ(console.output(), "");
  EXPECT_TRUE(state.batch_mode);
  EXPECT_EQ(state.caption, "X");
  Settings expected{2, 1, 2, 2, 0.8, 1, 0};
  expected.fullbright = 5;  // the flag is saved, never fullbright_start
  std::string saved = data;
  // The block position counts from 1 and the string from 0, so 98695 becomes offset 98694.
  // Comparing the whole file also proves that no byte outside the 56 of the block changed.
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
  EXPECT_EQ(RunSettingsStep(here, "Q2.INI", state), StepResult::kRefused);
  EXPECT_EQ(console.output(), "Q2.INI not found\r\n");
  EXPECT_EQ(ReadFile("LUMAFIX.DAT"), data);
}

TEST(SettingsStepTest, MissingDataFileIsRefused) {
  TempDir dir;
  WriteFile("CONFIG.CFG", "");
  ScriptedConsole console;
  SettingsState state;
  Directory here = ReadGameDirectory();
  EXPECT_EQ(RunSettingsStep(here, "", state), StepResult::kRefused);
  EXPECT_EQ(console.output(), "Cannot find LUmafix.dat\r\n");
  // The listing shows that the refused step did not create a data file.
  EXPECT_EQ(testing::ListDirectory("."),
            std::vector<std::string>{"CONFIG.CFG"});
}

}  // namespace
}  // namespace lumafix
