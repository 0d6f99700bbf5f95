/*
 * Checks the settings block at two levels: the encoded bytes by themselves, and a read followed by
 * a save inside a synthetic data file. The expected file is built by replacing just the block in
 * the original bytes, so a write at the wrong place shows up as a difference.
 */
#include "datafile/data_file.h"

#include <gtest/gtest.h>

#include "driver/directory.h"
#include "tests/test_helpers.h"

namespace lumafix {
namespace {

using testing::Quake1Presets;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

TEST(SettingsBlockTest, LittleEndianDoublesInFieldOrder) {
  Settings s = Quake1Presets();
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
  // Blocks are compared rather than doubles because -0.0 == 0.0 holds, and a sign lost in decoding
  // would go unnoticed.
  EXPECT_EQ(EncodeSettingsBlock(back), block);
}

TEST(DataFileTest, SettingsBlockIsReadAndSavedInPlace) {
  TempDir dir;
  const std::string data = testing::SyntheticDataFile(Quake1Presets());
  WriteFile("LUMAFIX.DAT", data);
  Directory here = Directory::Read();
  File file = OpenBinary(here, "LUMAFIX.DAT");
  const SettingsBlock saved = ReadSettingsBlock(file);
  EXPECT_EQ(std::string(saved.begin(), saved.end()),
            testing::SettingsBytes(Quake1Presets()));
  Settings changed = Quake1Presets();
  changed.game = 3;
  SaveSettingsBlock(here, file, changed, saved);
  // Closing comes before ReadFile so that the comparison sees the finished file.
  CloseFile(file);
  std::string expected = data;
  // Offset 98694 plus 56 bytes reaches 98750, the end of the layout, so the replacement keeps the
  // length.
  expected.replace(static_cast<std::size_t>(kSettingsBlockPos - 1),
                   kSettingsBlockSize, testing::SettingsBytes(changed));
  EXPECT_EQ(ReadFile("LUMAFIX.DAT"), expected);
}

}  // namespace
}  // namespace lumafix
