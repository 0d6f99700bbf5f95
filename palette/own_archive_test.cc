/*
 * Writes archives into temporary directories and checks the verdicts of OwnArchiveTest. A valid
 * small archive is altered one fact at a time, so that each condition of the shape test is seen to
 * fail alone. The other tests cover Quake 2's larger archive and the choice between shape and
 * length for a given data file.
 */
#include "palette/own_archive.h"

#include <gtest/gtest.h>

#include "datafile/data_file.h"
#include "driver/directory.h"
#include "driver/system_paths.h"
#include "mkdat/data_file_builder.h"
#include "palette/game_profile.h"
#include "palette/pak_archive.h"
#include "settings/settings.h"
#include "tests/test_helpers.h"

namespace lumafix {
namespace {

using testing::TempDir;
using testing::WriteFile;

GameProfile ProfileFor(double game) {
  Settings settings;
  settings.game = game;
  return SelectGameProfile(settings);
}

std::string Palette() { return testing::SyntheticPalette(5); }

// The small patch archive with one byte of its directory entry changed.
std::string SmallWith(std::size_t at, char byte) {
  std::string archive = BuildPak({{"gfx/palette.lmp", Palette()}});
  // The index is not checked, so it must be below the archive's 844 bytes.
  archive[at] = byte;
  return archive;
}

TEST(OwnArchiveTest, ShapeOfTheSmallPatchArchive) {
  const std::string own = BuildPak({{"gfx/palette.lmp", Palette()}});
  // 12 bytes of header, 768 of palette and 64 of directory make 844; the byte positions in the
  // table below rest on this layout.
  ASSERT_EQ(own.size(), 844u);
  // The directory entry starts at 780: a 56-byte name, offset, length.
  struct Case {
    const char* what;
    // Byte 8 is the low byte of the directory length, so 0x80 turns 64 into 128, two entries. Byte
    // 836 is the low byte of the lump's offset, 12 made 13. Byte 841 is the second byte of its
    // length: 2 makes 768 into 512, which ends too early, and 4 makes it 1024, which runs past
    // 844.
    std::string bytes;
    bool is_own;
  } cases[] = {
      {"the patch archive", own, true},
      {"its lump named in upper case",
       BuildPak({{"GFX/PALETTE.LMP", Palette()}}), true},
      {"one byte short", own.substr(0, 843), false},
      {"no PACK header", SmallWith(0, 'X'), false},
      {"another lump", SmallWith(780, 'm'), false},
      {"a directory of two entries", SmallWith(8, '\x80'), false},
      {"the lump starts after the palette's first byte", SmallWith(836, 13),
       false},
      {"the lump ends before the palette's last byte", SmallWith(841, 2),
       false},
      {"the lump runs past the file's end", SmallWith(841, 4), false},
      {"a map pack of the same length",
       BuildPak({{"maps/start.bsp", std::string(768, 'm')}}), false},
  };
  const OwnArchiveTest test(ProfileFor(1));
  const OwnArchiveTest by_length(ProfileFor(1),
                                 OwnArchiveTest::By::kLengthAlone);
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile("pak1.pak", c.bytes);
    EXPECT_EQ(test.IsOwn("pak1.pak"), c.is_own) << c.what;
    // By length alone, even the archive without a PACK header and the map pack pass; only the
    // short one fails.
    EXPECT_EQ(by_length.IsOwn("pak1.pak"), c.bytes.size() == 844) << c.what;
    // Asking in upper case for a file written in lower case also exercises the lookup of the name
    // on disk.
    EXPECT_EQ(test.IsOwn(Directory::Read(), "PAK1.PAK"), c.is_own) << c.what;
  }
  EXPECT_FALSE(test.IsOwn("missing.pak"));
}

TEST(OwnArchiveTest, TheQuake2PatchArchiveEndsItsLumpAtThePalette) {
  TempDir dir;
  // A minimal PCX picture: a 128-byte header that starts with 0x0A, some image bytes, then 0x0C
  // before the 768-byte palette.
  std::string colormap(128, '\0');
  colormap[0] = '\x0A';
  colormap[3] = 8;
  colormap += std::string(300, '\x33') + '\x0C' + Palette();
  WriteFile("pak1.pak", mkdat::Quake2Template(colormap));
  EXPECT_TRUE(OwnArchiveTest(ProfileFor(2)).IsOwn("pak1.pak"));
  // The same file must fail for game 1, whose archives are 844 bytes long.
  EXPECT_FALSE(OwnArchiveTest(ProfileFor(1)).IsOwn("pak1.pak"));
}

TEST(OwnArchiveTest, ATemplateWithoutADirectoryGoesByTheLength) {
  TempDir dir;
  WriteFile("synthetic.dat", testing::SyntheticDataFile({}));
  mkdat::GameLumps lumps;
  // Only Hexen 2's palette is supplied, so game 3 is the one asked about in this file below.
  lumps.hexen2_palette = Palette();
  WriteFile("built.dat", mkdat::BuildDataFile("", lumps));
  for (const double game : {1.0, 2.0, 3.0}) {
    File synthetic = OpenPathReadOnly("synthetic.dat");
    EXPECT_TRUE(OwnArchiveTest::ForTemplateIn(synthetic, ProfileFor(game))
                    .by_length_alone())
        << game;
  }
  File built = OpenPathReadOnly("built.dat");
  EXPECT_FALSE(
      OwnArchiveTest::ForTemplateIn(built, ProfileFor(3)).by_length_alone());
}

}  // namespace
}  // namespace lumafix
