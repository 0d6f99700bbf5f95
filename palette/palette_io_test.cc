/*
 * Runs one palette through the whole trip for each of the three games: read from a synthetic data
 * file, changed in memory, stored in the block and written into an archive. The archive is then
 * compared byte for byte with an expected string built separately, so a wrong position, a wrong
 * channel order or a stray write shows up.
 */
#include "palette/palette_io.h"

#include <gtest/gtest.h>

#include "datafile/data_file.h"
#include "driver/directory.h"
#include "palette/game_profile.h"
#include "settings/settings.h"
#include "tests/test_helpers.h"

namespace lumafix {
namespace {

using testing::ReadFile;
using testing::ScriptedConsole;
using testing::TempDir;
using testing::WriteFile;

TEST(PaletteIoTest, ReadsEntriesUpTo254AndWritesTheBlockBack) {
  struct Case {
    double game;
    Position palette_pos;
  } cases[] = {
      {1, kQuake1PalettePos}, {2, kQuake2PalettePos}, {3, kHexen2PalettePos}};
  for (const Case& c : cases) {
    TempDir dir;
    const std::string data = testing::SyntheticDataFile(Settings{});
    WriteFile("LUMAFIX.DAT", data);
    Settings settings;
    settings.game = c.game;
    const GameProfile profile = SelectGameProfile(settings);
    // Positions count from 1 and string offsets from 0, hence the 1 taken off here and for the
    // archive below.
    const std::string stock =
        data.substr(static_cast<std::size_t>(c.palette_pos - 1), kPaletteSize);

    Palette palette;
    PaletteBytes bytes{};
    File data_file = OpenBinaryReadOnly(Directory::Read(), "LUMAFIX.DAT");
    ReadPalette(data_file, profile, palette, bytes);
    CloseFile(data_file);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), stock) << c.game;
    // Plain char may be signed: without the cast a stock byte of 200 could compare as -56.
    EXPECT_EQ(palette.red[1], static_cast<std::uint8_t>(stock[3]));
    EXPECT_EQ(palette.blue[254], static_cast<std::uint8_t>(stock[3 * 254 + 2]));
    EXPECT_EQ(palette.red[255], 0);  // entry 255 lives in the block only

    // Falling greys give each entry its own value. Entry 255 is set to 0 as well, which must not
    // reach the archive.
    for (std::size_t i = 0; i < 256; ++i) {
      palette.red[i] = palette.green[i] = palette.blue[i] =
          static_cast<std::int16_t>(255 - i);
    }
    const auto archive_size = static_cast<std::size_t>(profile.template_size);
    const auto archive_palette =
        static_cast<std::size_t>(profile.archive_palette_pos) - 1;
    // A uniform filler makes any byte written outside the palette block visible in the final
    // comparison.
    const std::string archive(archive_size, 'A');
    WriteFile("PAK1.PAK", archive);
    ScriptedConsole console;
    StorePalette(palette, bytes);
    Directory here = Directory::Read();
    WritePalette(here, bytes, profile, "PAK1.PAK");
    EXPECT_EQ(console.output(), "");

    std::string expected = archive;
    // Three copies of one value replace each triple: entry 1 puts 254 at offsets 3 to 5 of the
    // block.
    for (std::size_t i = 0; i < 255; ++i) {
      expected.replace(archive_palette + 3 * i, 3, 3,
                       static_cast<char>(255 - i));
    }
    // Offset 765 is 3 * 255, the last triple, which still holds the stock bytes.
    expected.replace(archive_palette + 765, 3, stock.substr(765));
    EXPECT_EQ(ReadFile("PAK1.PAK"), expected) << c.game;
  }
}

}  // namespace
}  // namespace lumafix
