/*
 * Tests lumafix-mkdat from its arguments to the bytes it writes, calling RunMkdat in this process.
 * Most tests make a TempDir, fill it with small synthetic games through MakeGames or with
 * hand-made archives, run Mkdat, and then compare the exit code, the two output streams and slices
 * of the data file. Each synthetic palette has its own seed, so a slice shows which archive it
 * came from. Relative paths count on TempDir having made its folder the current one, so it must
 * come first in a test.
 */
#include "mkdat/mkdat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "datafile/data_file.h"
#include "driver/directory_lock.h"
#include "driver/system_paths.h"
#include "mkdat/data_file_builder.h"
#include "palette/pak_archive.h"
#include "settings/settings.h"
#include "tests/test_helpers.h"

namespace lumafix::mkdat {
namespace {

using lumafix::testing::ReadFile;
using lumafix::testing::SyntheticPalette;
using lumafix::testing::TempDir;
using lumafix::testing::WriteFile;
using lumafix::testing::WriteSparseArchive;
namespace fs = std::filesystem;

using MkdatRun = lumafix::testing::CompanionRun;

MkdatRun Mkdat(const std::vector<std::string>& arguments) {
  return lumafix::testing::RunInProcess(RunMkdat, arguments);
}

// A small 8-bit PCX: header, a few image bytes, marker 12, palette.
std::string Colormap(const std::string& palette, std::size_t image = 200) {
  // The result is 128 + image + 1 + 768 bytes long, 1097 with the default image.
  // PaletteFromColormap looks at bytes 0 and 3, the total length and the marker 769 bytes before
  // the end, so these must stay right for the lump to be accepted.
  std::string pcx(128, '\0');
  pcx[0] = '\x0A';
  pcx[1] = 5;
  pcx[2] = 1;
  pcx[3] = 8;
  pcx += std::string(image, '\x33');
  pcx += '\x0C';
  pcx += palette;
  return pcx;
}

// Positions count from 1, as in the layout's own constants, while substr counts from 0: At(data,
// 1, 768) is the first 768 bytes.
std::string At(const std::string& data, Position position, std::size_t length) {
  return data.substr(static_cast<std::size_t>(position - 1), length);
}

// Lays out all three games under the current directory. The archive names and one lump name differ
// in letter case on purpose, so each test that uses these folders also relies on lookups that
// ignore case.
void MakeGames() {
  fs::create_directories("quake/id1");
  fs::create_directories("quake2/baseq2");
  fs::create_directories("hexen2/data1");
  // The gfx/pop.lmp entry keeps the shareware warning away, which lets other tests expect an empty
  // error stream.
  WriteFile("quake/id1/PAK0.PAK",
            BuildPak({{"gfx/palette.lmp", SyntheticPalette(11)},
                      {"gfx/pop.lmp", "pop"}}));
  // A higher archive with a patched palette is never read.
  WriteFile("quake/id1/PAK1.PAK",
            BuildPak({{"gfx/palette.lmp", SyntheticPalette(99)},
                      {"maps/e1m1.bsp", "map"}}));
  // The colormap is the second entry, so the lump has to be found by its name and not by its
  // place.
  WriteFile("quake2/baseq2/pak0.pak",
            BuildPak({{"pics/other.pcx", "x"},
                      {"pics/colormap.pcx", Colormap(SyntheticPalette(12))}}));
  WriteFile("hexen2/data1/pak0.pak",
            BuildPak({{"GFX/PALETTE.LMP", SyntheticPalette(13)}}));
  // The full game: the demo has no pak1.pak.
  WriteFile("hexen2/data1/pak1.pak", BuildPak({{"maps/demo1.bsp", "map"}}));
}

#ifdef _WIN32
// A folder named by its "\\?\" path, which takes "/" literally: the
// archive's path is joined with "\".
TEST(MkdatTest, FolderNamedByItsLongPath) {
  TempDir dir;
  MakeGames();
  // The path has to be absolute and use backslashes throughout, because the system does not
  // normalize a path with this prefix.
  const std::string folder =
      "\\\\?\\" + fs::absolute("quake2/baseq2").make_preferred().string();
  const MkdatRun run = Mkdat({"--quake2", folder, "-o", "LUMAFIX.DAT"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(At(ReadFile("LUMAFIX.DAT"), 96940, 768), SyntheticPalette(12));
}
#endif

// mkdat runs that each fail with their error and write no data file.
struct Refusal {
  std::vector<std::string> arguments;
  std::string error;
};

// The runs name no output file, so the default LUMAFIX.DAT in the current directory is the one
// that must not appear. The list shares one directory, so a case that wrote the file would make
// the later ones fail too.
void ExpectRefusals(const std::vector<Refusal>& refusals) {
  for (const Refusal& r : refusals) {
    const MkdatRun run = Mkdat(r.arguments);
    EXPECT_EQ(run.exit_code, 1) << r.error;
    EXPECT_EQ(run.err, "lumafix-mkdat: " + r.error + "\n");
    EXPECT_FALSE(fs::exists("LUMAFIX.DAT")) << r.error;
  }
}

// Sizes taken from an archive are checked before anything is read or
// allocated: each of these would make the program read gigabytes.
TEST(MkdatTest, HostileSizesAreRefusedBeforeAnythingIsRead) {
  TempDir dir;
  WriteFile("hugedir.pak", PakHeader(12, 0xFFFFFFC0u));
  // The file is stretched to the full length its header declares, 12 + 4294967232 bytes, so the
  // directory does lie inside it. That leaves the number of entries, 4294967232 / 64 = 67108863,
  // as the ground for refusal.
  fs::resize_file("hugedir.pak", 12 + 0xFFFFFFC0ull);
  WriteSparseArchive("hugepal.pak", "gfx/palette.lmp", 0x80000000u);
  WriteSparseArchive("hugemap.pak", "pics/colormap.pcx", 0x80000000u);
  ExpectRefusals({
      {{"--quake", "hugedir.pak"},
       "hugedir.pak: not a game archive (its directory of 67108863 entries "
       "is beyond any game's)"},
      {{"--quake", "hugepal.pak"},
       "hugepal.pak: gfx/palette.lmp is 2147483648 bytes, not 768"},
      {{"--quake2", "hugemap.pak"},
       "hugemap.pak: pics/colormap.pcx is 2147483648 bytes; at most 96927 "
       "fit in the patch archive"},
  });
}

// mkdat replacing the data file under a running lumafix would lose the
// settings that run saves into it: the two share one lock on the data
// file's directory, whatever the path that names it.
TEST(MkdatTest, RefusesWhileLumafixRunsInTheOutputsDirectory) {
  TempDir dir;
  MakeGames();
  fs::create_directory("game");
  WriteFile("game/PAK0.PAK", "0");
  {
    // Held until the end of this block. The run after the block succeeds only because the lock has
    // been let go by then.
    const auto lock = DirectoryLock::TryTake("game");
    ASSERT_TRUE(lock);
    // Both spellings lead to the same folder, so the lock has to go by the directory and not by
    // the text of its path.
    for (const std::string output :
         {"game/LUMAFIX.DAT", "game/../game/LUMAFIX.DAT"}) {
      const MkdatRun run = Mkdat({"--quake", "quake/id1", "-o", output});
      EXPECT_EQ(run.exit_code, 1) << output;
      EXPECT_EQ(run.err,
                "lumafix-mkdat: Lumafix is already running in this "
                "directory\n")
          << output;
      EXPECT_FALSE(fs::exists("game/LUMAFIX.DAT")) << output;
    }
    // And lumafix meets the same lock.
    WriteFile("game/LUMAFIX.DAT", lumafix::testing::SyntheticDataFile({}));
    const auto lumafix = lumafix::testing::RunLumafix(dir.path() + "/game",
                                                      {"#x,1,0,1,2,1,1,1"});
    EXPECT_EQ(lumafix.exit_code, 1);
    // lumafix puts this message on its output with CR LF, while mkdat puts it on the error stream
    // after its own name.
    EXPECT_EQ(lumafix.output,
              "Lumafix is already running in this directory\r\n");
    // Without this the last run would update the synthetic file instead of building a new one.
    fs::remove("game/LUMAFIX.DAT");
  }
  const MkdatRun run =
      Mkdat({"--quake", "quake/id1", "-o", "game/LUMAFIX.DAT"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
}

// Quake 2 is named first, which fixes two things checked below: the order of the report and the
// game whose presets the new file gets.
TEST(MkdatTest, WritesEveryPositionOfTheLayout) {
  TempDir dir;
  MakeGames();
  const MkdatRun run =
      Mkdat({"--quake2", "quake2/baseq2", "--quake", "quake/id1", "--hexen2",
             "hexen2/data1/pak0.pak", "-o", "LUMAFIX.DAT"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // What was found where, and what the file holds now.
  // A folder's archive is named as the system joins paths.
  EXPECT_EQ(run.out,
            "lumafix-mkdat: Quake 2 from " +
                JoinPath("quake2/baseq2", "pak0.pak") +
                "\n"
                "lumafix-mkdat: Quake 1 from " +
                JoinPath("quake/id1", "PAK0.PAK") +
                "\n"
                "lumafix-mkdat: Hexen 2 from hexen2/data1/pak0.pak\n"
                "lumafix-mkdat: wrote LUMAFIX.DAT, which holds Quake 1, Quake "
                "2 and Hexen 2\n");
  // The sections follow one another: 768 bytes of Quake 1 palette, 97004 of Quake 2 template from
  // position 769, and 844 of small template from 97773.
  const std::string data = ReadFile("LUMAFIX.DAT");
  ASSERT_EQ(data.size(), 98750u);
  EXPECT_EQ(At(data, 1, 768), SyntheticPalette(11));
  // Quake 2 template: header, colormap ending where its palette must end,
  // one directory entry at the end.
  const std::string quake2 = At(data, 769, 97004);
  // The directory entry takes the last 64 bytes of the template, so its offset is 97004 - 64 =
  // 96940, counted from 0 inside the archive. The position 96940 on the next line counts from 1 in
  // the whole data file and is another place.
  EXPECT_EQ(quake2.substr(0, 12), PakHeader(96940, 64));
  EXPECT_EQ(At(data, 96940, 768), SyntheticPalette(12));
  // The same palette seen from inside the template: offset 96171, plus the 768 bytes before the
  // template, plus 1 gives position 96940.
  EXPECT_EQ(quake2.substr(96171, 768), SyntheticPalette(12));
  const std::string colormap = Colormap(SyntheticPalette(12));
  // The colormap is placed by its end, not its start: with 1097 bytes it begins at 96939 - 1097 =
  // 95842. A longer one begins earlier and its palette stays where it is.
  const auto start = static_cast<std::uint32_t>(96939 - colormap.size());
  EXPECT_EQ(quake2.substr(start, colormap.size()), colormap);
  EXPECT_EQ(quake2.substr(96940),
            PakEntryBytes({"pics/colormap.pcx", start,
                           static_cast<std::uint32_t>(colormap.size())}));
  // The bytes between the header and the colormap stay zero.
  EXPECT_EQ(quake2.substr(12, start - 12), std::string(start - 12, '\0'));
  // The small template: header, Hexen 2's palette, one entry.
  EXPECT_EQ(At(data, 97773, 844),
            PakHeader(kSmallTemplateEntryOffset, kArchiveEntrySize) +
                SyntheticPalette(13) +
                PakEntryBytes({"gfx/palette.lmp", 12, 768}));
  // The gap after the small template starts at 97773 + 844 = 98617 and stays zero as well.
  EXPECT_EQ(At(data, 98617, 78), std::string(78, '\0'));
  // A new file's settings: the first game given, with its presets.
  EXPECT_EQ(At(data, kSettingsBlockPos, kSettingsBlockSize),
            lumafix::testing::SettingsBytes({2, 1, 2, 2, 0.8, 1, 1}));
}

// A new data file starts with the "Default Ideal Settings" of the game it
// is built from (of the first one named, when there are several), as the
// dialogue gives them.
TEST(MkdatTest, ANewFileStartsWithItsGamesPresets) {
  // Settings are listed as game, ref_gl_intensity, gl_modulate, intensity, gamma, allowsat,
  // fullbright. The last two cases name the same two games in opposite order, so only the order
  // can account for their different settings.
  struct Case {
    std::vector<std::string> sources;
    Settings settings;
  } cases[] = {
      {{"--quake", "quake/id1"}, {1, 0, 1, 1.5, 0.95, 3, 1}},
      {{"--quake2", "quake2/baseq2"}, {2, 1, 2, 2, 0.8, 1, 1}},
      {{"--hexen2", "hexen2/data1"}, {3, 0, 1, 1.5, 0.95, 3, 1}},
      {{"--hexen2", "hexen2/data1", "--quake2", "quake2/baseq2"},
       {3, 0, 1, 1.5, 0.95, 3, 1}},
      {{"--quake2", "quake2/baseq2", "--hexen2", "hexen2/data1"},
       {2, 1, 2, 2, 0.8, 1, 1}},
  };
  for (const Case& c : cases) {
    // A fresh directory for each case: with new.dat left from the case before, the run would be an
    // update and would keep the old settings.
    TempDir dir;
    MakeGames();
    std::vector<std::string> arguments = c.sources;
    arguments.insert(arguments.end(), {"-o", "new.dat"});
    const MkdatRun run = Mkdat(arguments);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(At(ReadFile("new.dat"), kSettingsBlockPos, kSettingsBlockSize),
              lumafix::testing::SettingsBytes(c.settings))
        << c.sources.front();
    // The presets the dialogue gives for the game are the same.
    SettingsState state;
    state.settings.game = c.settings.game;
    // BuildDataFile also starts from 1 here, as the presets of Quake 1 and Hexen 2 do not touch
    // this value. Quake 2's turn it into 2.
    state.settings.gl_modulate = 1;
    ApplyIdealPresets(state);
    EXPECT_EQ(lumafix::testing::SettingsBytes(state.settings),
              lumafix::testing::SettingsBytes(c.settings))
        << c.sources.front();
  }
}

// The first run creates the file for Hexen 2 and the second adds Quake 1 to it. Neither uses -o,
// so the second has to find LUMAFIX.DAT by itself in the current directory.
TEST(MkdatTest, UpdatesInPlaceKeepingOtherGamesAndSettings) {
  TempDir dir;
  MakeGames();
  const MkdatRun first = Mkdat({"--hexen2", "hexen2/data1"});
  ASSERT_EQ(first.exit_code, 0);
  EXPECT_EQ(first.out,
            "lumafix-mkdat: Hexen 2 from " +
                JoinPath("hexen2/data1", "pak0.pak") +
                "\n"
                "lumafix-mkdat: wrote LUMAFIX.DAT, which holds Hexen 2\n");
  std::string data = ReadFile("LUMAFIX.DAT");
  // The games not named are left as zeros in a new file.
  EXPECT_EQ(At(data, 1, 768), std::string(768, '\0'));
  EXPECT_EQ(At(data, 769, 97004), std::string(97004, '\0'));
  // The player's saved settings in the file are kept by a later run.
  Settings saved;
  saved.game = 3;
  // Differs from the 1.5 of Hexen 2's presets, so a run that applied the presets again would be
  // caught.
  saved.intensity = 2.5;
  data.replace(static_cast<std::size_t>(kSettingsBlockPos) - 1,
               kSettingsBlockSize, lumafix::testing::SettingsBytes(saved));
  WriteFile("LUMAFIX.DAT", data);
  // Here the source is the archive itself, so the report repeats the path as given.
  const MkdatRun second = Mkdat({"--quake", "quake/id1/PAK0.PAK"});
  ASSERT_EQ(second.exit_code, 0);
  EXPECT_EQ(second.out,
            "lumafix-mkdat: Quake 1 from quake/id1/PAK0.PAK\n"
            "lumafix-mkdat: wrote LUMAFIX.DAT, which holds Quake 1 and Hexen "
            "2\n");
  const std::string updated = ReadFile("LUMAFIX.DAT");
  EXPECT_EQ(At(updated, 1, 768), SyntheticPalette(11));
  EXPECT_EQ(At(updated, 97785, 768), SyntheticPalette(13));  // Hexen 2 kept
  EXPECT_EQ(At(updated, kSettingsBlockPos, kSettingsBlockSize),
            lumafix::testing::SettingsBytes(saved));
  // Only the first 768 bytes may differ. The Quake 1 run also rebuilds the small template, so this
  // shows that it put back the Hexen 2 palette it found there, along with the same header and
  // entry.
  std::string expected = data;
  expected.replace(0, 768, SyntheticPalette(11));
  EXPECT_EQ(updated, expected);
}

// The palette inside the frame is all zeros, because BuildDataFile keeps what stood at its place
// and a new file has nothing there.
TEST(MkdatTest, QuakeOneAloneStillGetsTheSmallTemplatesFrame) {
  TempDir dir;
  MakeGames();
  ASSERT_EQ(Mkdat({"--quake", "quake/id1"}).exit_code, 0);
  const std::string data = ReadFile("LUMAFIX.DAT");
  EXPECT_EQ(At(data, 97773, 844),
            PakHeader(kSmallTemplateEntryOffset, kArchiveEntrySize) +
                std::string(768, '\0') +
                PakEntryBytes({"gfx/palette.lmp", 12, 768}));
}

// A lump's name is matched whole: names that begin as the palette's do,
// or that it begins as, are other lumps.
TEST(MkdatTest, ThePaletteIsTheLumpOfThatWholeName) {
  // The seed found in the output tells what matched: 1 would mean a shorter name was taken, 2 a
  // longer one, and 4 that the capitals were passed over.
  TempDir dir;
  fs::create_directories("id1");
  WriteFile("id1/PAK0.PAK",
            BuildPak({{"gfx/palette", SyntheticPalette(1)},
                      {"gfx/palette.lmp.bak", SyntheticPalette(2)},
                      {"GFX/PALETTE.LMP", SyntheticPalette(3)},
                      {"gfx/palette.lmp", SyntheticPalette(4)}}));
  const MkdatRun run = Mkdat({"--quake", "id1"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // The first entry of that name, in either letter case.
  EXPECT_EQ(At(ReadFile("LUMAFIX.DAT"), 1, 768), SyntheticPalette(3));
}

TEST(MkdatTest, TakesTheGameFromTheDirectoryName) {
  TempDir dir;
  MakeGames();
  // With no arguments the source becomes "." and the game follows from the folder's name, compared
  // in capitals, so id1 counts as ID1.
  fs::current_path("quake/id1");
  const MkdatRun run = Mkdat({});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The folder by its name, as the player knows it.
  EXPECT_EQ(run.out, "lumafix-mkdat: Quake 1 from " +
                         JoinPath("id1", "PAK0.PAK") +
                         "\nlumafix-mkdat: wrote LUMAFIX.DAT, which holds "
                         "Quake 1\n");
  EXPECT_EQ(At(ReadFile("LUMAFIX.DAT"), 1, 768), SyntheticPalette(11));
  fs::current_path(dir.path());
  // The temporary folder bears no game's name, so this is a usage error with exit code 2, not bad
  // input with 1.
  const MkdatRun elsewhere = Mkdat({});
  EXPECT_EQ(elsewhere.exit_code, 2);
  // Just the first line is compared, which leaves any text after it free to change.
  EXPECT_EQ(
      elsewhere.err.substr(0, elsewhere.err.find('\n')),
      "lumafix-mkdat: name a game with --quake, --quake2 or --hexen2, or run "
      "this inside ID1, BASEQ2 or DATA1");
}

TEST(MkdatTest, BadInputWritesNothing) {
  TempDir dir;
  MakeGames();
  // Longer than the 12-byte header, so it fails for its first bytes, while short.pak fails for its
  // length.
  WriteFile("notpak.pak", "ZIPS and more bytes");
  WriteFile("short.pak", "PACK");
  // The header promises 6400 bytes of directory from offset 12, but the file ends at 12.
  WriteFile("bigdir.pak", PakHeader(12, 6400));
  WriteFile("lumpless.pak", BuildPak({{"gfx/colormap.lmp", "x"}}));
  WriteFile("wrongsize.pak",
            BuildPak({{"gfx/palette.lmp", std::string(767, 'x')}}));
  // At 2000 bytes it passes the minimum of 128 + 769 = 897, so its content is what gets it
  // refused.
  WriteFile("notpcx.pak",
            BuildPak({{"pics/colormap.pcx", std::string(2000, 'x')}}));
  // The lump is 96100 + 897 = 96997 bytes. The room runs from the end of the header to the fixed
  // end of the palette, 96939 - 12 = 96927, so it is 70 bytes too long.
  WriteFile(
      "bigpcx.pak",
      BuildPak({{"pics/colormap.pcx", Colormap(SyntheticPalette(1), 96100)}}));
  fs::create_directory("empty");
  // A missing path that ends in .pak is taken for an archive and any other missing path for a
  // folder, hence the two different messages. The last case starts with a good game: the lumps are
  // all read before the file is written, so one bad source stops the whole run.
  ExpectRefusals({
      {{"--quake", "missing.pak"}, "missing.pak: cannot open the archive"},
#ifndef _WIN32  // the system's reason in its own words
      {{"--quake", "nofolder/id1"},
       "nofolder/id1: cannot open this folder (No such file or directory)"},
#endif
      {{"--quake", "empty"}, "empty: no PAK0.PAK in this directory"},
      {{"--quake", "notpak.pak"},
       "notpak.pak: not a game archive (no PACK header)"},
      {{"--quake", "short.pak"}, "short.pak: not a game archive (too short)"},
      {{"--quake", "bigdir.pak"},
       "bigdir.pak: not a game archive (bad directory)"},
      {{"--hexen2", "lumpless.pak"}, "lumpless.pak: has no gfx/palette.lmp"},
      {{"--quake", "wrongsize.pak"},
       "wrongsize.pak: gfx/palette.lmp is 767 bytes, not 768"},
      {{"--quake2", "notpcx.pak"},
       "notpcx.pak: pics/colormap.pcx is not an 8-bit PCX with a palette"},
      {{"--quake2", "bigpcx.pak"},
       "bigpcx.pak: pics/colormap.pcx is 96997 bytes; at most 96927 fit in "
       "the patch archive"},
      {{"--quake", "quake/id1", "--quake2", "notpcx.pak"},
       "notpcx.pak: pics/colormap.pcx is not an 8-bit PCX with a palette"},
  });
}

TEST(MkdatTest, UsageErrorsHelpAndVersion) {
  TempDir dir;
  // The names a and b need not exist, since the arguments are parsed in full before a source is
  // opened.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--bogus"},
        {"--quake"},
        {"-o", "a", "-o", "b"},
        {"--quake", "a", "--quake", "b"}}) {
    const MkdatRun run = Mkdat(arguments);
    EXPECT_EQ(run.exit_code, 2) << arguments[0];
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(Mkdat({"--version"}).out, "lumafix-mkdat " LUMAFIX_VERSION "\n");
  const MkdatRun help = Mkdat({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  // Searching backwards from position 0 can match only at the very start, so this checks the
  // beginning of the help text.
  EXPECT_EQ(help.out.rfind("usage: lumafix-mkdat ", 0), 0u);
}

TEST(MkdatTest, WarnsForTheSharewareQuake) {
  TempDir dir;
  fs::create_directory("id1");
  WriteFile("id1/pak0.pak",
            BuildPak({{"gfx/palette.lmp", SyntheticPalette(11)}}));
  const MkdatRun run = Mkdat({"--quake", "id1"});
  // The warning does not make the run fail: the data file is still written.
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(
      run.err,
      "lumafix-mkdat: warning: the Quake 1 archives hold no gfx/pop.lmp; the "
      "shareware game will not start while a patch archive is installed\n");
  EXPECT_TRUE(fs::exists("LUMAFIX.DAT"));
  // The registered game's marker may be in any of its archives.
  WriteFile("id1/pak1.pak", BuildPak({{"gfx/pop.lmp", "pop"}}));
  // The palette still comes from pak0.pak alone, but the edition check reads the archive's whole
  // directory, so adding pak1.pak is enough to end the warning.
  EXPECT_EQ(Mkdat({"--quake", "id1"}).err, "");
}

TEST(MkdatTest, WarnsForTheHexen2Demo) {
  TempDir dir;
  MakeGames();
  // MakeGames sets up the full game; taking away pak1.pak makes the folder look like the demo.
  fs::remove("hexen2/data1/pak1.pak");
  // The check works from the folder that holds the archive, so naming the archive directly has to
  // give the same warning.
  for (const char* source : {"hexen2/data1", "hexen2/data1/pak0.pak"}) {
    const MkdatRun run = Mkdat({"--hexen2", source, "-o", "h2.dat"});
    EXPECT_EQ(run.exit_code, 0) << source;
    EXPECT_EQ(run.err,
              "lumafix-mkdat: warning: the Hexen 2 archives hold no pak1.pak, "
              "as in the demo; the demo refuses any added archive, so the "
              "patch archive would stop it from starting\n")
        << source;
  }
  // The patch archive lumafix put in the demo's slot 1 is no game archive.
  const std::string patch = At(ReadFile("h2.dat"), kSmallTemplatePos,
                               static_cast<std::size_t>(kSmallTemplateSize));
  WriteFile("hexen2/data1/pak1.pak", patch);
  EXPECT_NE(Mkdat({"--hexen2", "hexen2/data1", "-o", "h2.dat"}).err, "");
  // A game archive of the patch archive's length is.
  std::string map_pack = patch;
  map_pack.replace(12 + 768, 15, "maps/start.bsp\0");
  WriteFile("hexen2/data1/pak1.pak", map_pack);
  EXPECT_EQ(Mkdat({"--hexen2", "hexen2/data1", "-o", "h2.dat"}).err, "");
  // Where letter case matters on disk, the old file would otherwise stay beside the new PAK1.PAK,
  // and the check could be answered by either.
  fs::remove("hexen2/data1/pak1.pak");
  WriteFile("hexen2/data1/PAK1.PAK", "");
  EXPECT_EQ(Mkdat({"--hexen2", "hexen2/data1", "-o", "h2.dat"}).err, "");
}

TEST(MkdatTest, LumafixRefusesADataFileWithoutTheChosenGame) {
  TempDir dir;
  MakeGames();
  // The file gets Quake 1's palette and the frame of the small template, yet game 3 must still be
  // refused below: the frame alone does not count as Hexen 2 data.
  ASSERT_EQ(
      Mkdat({"--quake", "quake/id1", "-o", "quake/id1/LUMAFIX.DAT"}).exit_code,
      0);
  struct Case {
    const char* game;
    const char* line;
    const char* hint;
  } cases[] = {
      {"2", "LUMAFIX.DAT holds no Quake 2 data\r\n",
       "lumafix: this folder holds Quake 1: choose game 1, or build Quake 2 "
       "data with lumafix-mkdat --quake2 <its BASEQ2 folder>\n"},
      {"3", "LUMAFIX.DAT holds no Hexen 2 data\r\n",
       "lumafix: this folder holds Quake 1: choose game 1, or build Hexen 2 "
       "data with lumafix-mkdat --hexen2 <its DATA1 folder>\n"},
  };
  const std::string game_dir = dir.path() + "/quake/id1";
  for (const Case& c : cases) {
    WriteFile("quake/id1/CONFIG.CFG", "set vid_gamma 1\r\n");
    auto before = lumafix::testing::ListDirectory(game_dir);
    // LUMAFIX.INI is dropped from both listings, so the comparison says nothing on whether a
    // refused run leaves one.
    before.erase(std::remove(before.begin(), before.end(), "LUMAFIX.INI"),
                 before.end());
    const std::string pak1 = ReadFile("quake/id1/PAK1.PAK");
    // The fields after #x stand in the same order as the settings: the game first, then its six
    // values.
    const auto result = lumafix::testing::RunLumafix(
        game_dir, {std::string("#x,") + c.game + ",0,1,1.5,.95,3,1"});
    EXPECT_EQ(result.output, c.line);
    EXPECT_EQ(result.exit_code, 1);
    // The folder's name tells its game.
    EXPECT_EQ(lumafix::testing::WithoutCr(result.error), c.hint);
    auto after = lumafix::testing::ListDirectory(game_dir);
    after.erase(std::remove(after.begin(), after.end(), "LUMAFIX.INI"),
                after.end());
    // A refused run must add or remove no other file; the two checks after this one cover the
    // contents of the script and of the archive already there.
    EXPECT_EQ(after, before);
    EXPECT_EQ(ReadFile("quake/id1/CONFIG.CFG"), "set vid_gamma 1\r\n");
    EXPECT_EQ(ReadFile("quake/id1/PAK1.PAK"), pak1);
  }
  // The same folder and data file work for game 1, so the refusals came from the chosen game.
  // PAK0.PAK and PAK1.PAK are taken, which makes the new archive PAK2.PAK.
  const auto result =
      lumafix::testing::RunLumafix(game_dir, {"#x,1,0,1,1.5,.95,3,1"});
  EXPECT_EQ(result.output, "PAK2.PAK created.\r\n");
}

}  // namespace
}  // namespace lumafix::mkdat
