#include "settings/settings.h"

#include <gtest/gtest.h>

#include "driver/files.h"
#include "palette/game_profile.h"
#include "tests/test_helpers.h"

namespace lumafix {
namespace {

using testing::ReadFile;
using testing::ScriptedConsole;
using testing::TempDir;
using testing::WriteFile;

Settings Sample() {
  Settings s{1, 0, 1, 1.5, 0.95, 3, 1};
  return s;
}

TEST(SettingsBlockTest, LittleEndianDoublesInFieldOrder) {
  Settings s = Sample();
  s.game = 2;
  s.gamma = -0.0;
  const auto block = EncodeSettingsBlock(s);
  // 2.0 is 0x4000000000000000, stored low byte first.
  EXPECT_EQ(std::vector<std::uint8_t>(block.begin(), block.begin() + 8),
            (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0, 0x40}));
  // 1.5 (intensity, the fourth field) is 0x3FF8000000000000.
  EXPECT_EQ(block[24 + 6], 0xF8);
  EXPECT_EQ(block[24 + 7], 0x3F);
  // -0.0 keeps its sign bit.
  EXPECT_EQ(block[32 + 7], 0x80);
  const Settings back = DecodeSettingsBlock(block);
  EXPECT_EQ(EncodeSettingsBlock(back), block);
}

TEST(IdealPresetsTest, PresetTable) {
  SettingsState quake2;
  quake2.settings = Sample();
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

  SettingsState other;
  other.settings = Sample();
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

TEST(SettingsStepTest, BatchModeSavesTheCommandLineValues) {
  TempDir dir;
  const std::string data = testing::SyntheticDataFile(Sample());
  WriteFile("LUMAFIX.DAT", data);
  SetCommandLine({"#x,2,1,2,2,.8,1,5"});
  ScriptedConsole console;
  SettingsState state;
  GameProfile profile;
  RunSettingsStep(state, profile);
  SetCommandLine({});
  EXPECT_EQ(console.output(), "");
  EXPECT_TRUE(state.batch_mode);
  EXPECT_EQ(state.caption, "X");
  EXPECT_EQ(profile.fullbright_start, 257);
  Settings expected{2, 1, 2, 2, 0.8, 1, 0};
  expected.fullbright = 5;  // the flag is saved, never fullbright_start
  std::string saved = data;
  saved.replace(static_cast<std::size_t>(kSettingsBlockPos - 1), 56,
                testing::SettingsBytes(expected));
  EXPECT_EQ(ReadFile("LUMAFIX.DAT"), saved);
}

TEST(SettingsStepTest, MissingDataFileIsRefused) {
  TempDir dir;
  WriteFile("CONFIG.CFG", "");
  ScriptedConsole console;
  SettingsState state;
  GameProfile profile;
  try {
    RunSettingsStep(state, profile);
    FAIL() << "no end";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exit_code, ExitCode::kRefused);
  }
  EXPECT_EQ(console.output(), "Cannot find LUmafix.dat\r\n");
  EXPECT_EQ(testing::ListDirectory("."),
            std::vector<std::string>{"CONFIG.CFG"});
}

}  // namespace
}  // namespace lumafix
