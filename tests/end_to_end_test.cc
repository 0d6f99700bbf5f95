// Whole-program runs of the built lumafix in temporary game directories.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "app/program.h"
#include "datafile/data_file.h"
#include "driver/system_paths.h"
#include "palette/game_profile.h"
#include "palette/pak_archive.h"
#include "palette/palette_io.h"
#include "palette/transform.h"
#include "preview/bsp_textures.h"
#include "settings/settings.h"
#include "tests/test_helpers.h"

namespace lumafix {
namespace {

using testing::FileExists;
using testing::ListDirectory;
using testing::Quake1Presets;
using testing::ReadFile;
using testing::RunLumafix;
using testing::TempDir;
using testing::WithoutCr;
using testing::WriteFile;
using Names = std::vector<std::string>;

// Expected before the empty directory's refusal and again at each new screen of the dialogue. The
// runs given a "#" argument expect output without it.
const char kBanner[] = "Lumafix Version 1.2d\r\n\r\n";

// The archive the program should leave: the template from the data file with
// the stock palette transformed, entry 255 as stock.
std::string ExpectedArchive(const std::string& data, const Settings& settings) {
  // Positions in the profile count from 1, hence the - 1 before each use as a string offset. The
  // palette replaces as many bytes as it brings, so the archive keeps the template's length, by
  // which a later run can find it again.
  const GameProfile profile = SelectGameProfile(settings);
  std::string archive =
      data.substr(static_cast<std::size_t>(profile.template_pos) - 1,
                  static_cast<std::size_t>(profile.template_size));
  archive.replace(static_cast<std::size_t>(profile.archive_palette_pos) - 1,
                  kPaletteSize, testing::TransformedPalette(data, settings));
  return archive;
}

// Cuts the saved settings out of a data file, so that a test can compare them with SettingsBytes
// without regard to the rest of the file. The position counts from 1.
std::string SettingsBlockOf(const std::string& path) {
  return ReadFile(path).substr(static_cast<std::size_t>(kSettingsBlockPos) - 1,
                               kSettingsBlockSize);
}

TEST(EndToEndTest, EmptyDirectoryIsRefused) {
  TempDir dir;
  const auto result = RunLumafix(dir.path(), {});
  EXPECT_EQ(result.output,
            std::string(kBanner) +
                "Cannot find any PAK files\r\n"
                "This Program must be run from the same\r\n"
                "directory as your PAK files or config.cfg\r\n"
                "Example directories are ID1, BASEQ2 or DATA1\r\n");
  // Exit code 1 marks a refusal, and the empty listing shows that the run stopped before it wrote
  // an INI file.
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(ListDirectory(dir.path()), Names{});
}

// --help and --version answer before the directory check and touch no
// file; with anything beside them the words are an INI file's name again.
TEST(EndToEndTest, HelpAndVersion) {
  TempDir dir;
  const auto version = RunLumafix(dir.path(), {"--version"});
  EXPECT_EQ(version.output, "lumafix " LUMAFIX_VERSION "\r\n");
  EXPECT_EQ(version.exit_code, 0);
  const auto help = RunLumafix(dir.path(), {"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(help.output.substr(0, help.output.find("\r\n")),
            "usage: lumafix [INI-FILE | [CAPTION],G,R,M,I,GA,S,F | "
            "#CAPTION,G,R,M,I,GA,S,F]");
  EXPECT_NE(help.output.find("\r\nExit codes: 0 done; 1 refused with a "
                             "message, no game file changed; 255 a\r\n"
                             "run-time error report, also for a fault found "
                             "by the checks before any\r\nchange, and then "
                             "no game file changed either.\r\n"),
            std::string::npos);
  EXPECT_EQ(RunLumafix(dir.path(), {"-h"}).output, help.output);
  EXPECT_EQ(ListDirectory(dir.path()), Names{});

  WriteFile("LUMAFIX.DAT", testing::SyntheticDataFile(Settings{}));
  WriteFile("PAK0.PAK", "0");
  const auto words = RunLumafix(dir.path(), {"--help", "me"});
  EXPECT_EQ(words.output, "--help me not found\r\n");
  EXPECT_EQ(words.exit_code, 1);
  EXPECT_EQ(RunLumafix(dir.path(), {"--Version"}).output,
            "--Version not found\r\n");
  EXPECT_EQ(ListDirectory(dir.path()), (Names{"LUMAFIX.DAT", "PAK0.PAK"}));
}

// Each name is the directory's one file. That the run now complains of the missing data file
// instead of missing PAK files shows that the directory check let it through, whatever the letter
// case of the name and whatever the file holds.
TEST(EndToEndTest, OneArchiveOrConfigIsEnough) {
  for (const char* name : {"CONFIG.CFG", "pak0.pak", "PAK7.PAK"}) {
    TempDir dir;
    WriteFile(name, "x");
    const auto result = RunLumafix(dir.path(), {"#a,1,0,1,1,1,1,1"});
    EXPECT_EQ(result.output, "Cannot find LUmafix.dat\r\n") << name;
    // The message itself goes to standard output and the advice to standard error, so the two are
    // checked apart.
    EXPECT_EQ(WithoutCr(result.error),
              "lumafix: build LUMAFIX.DAT from your game with lumafix-mkdat\n");
    EXPECT_EQ(result.exit_code, 1);
    // No INI file appears: a missing data file ends the run before the settings are saved.
    EXPECT_EQ(ListDirectory(dir.path()), Names{name});
  }
}

// The shareware Quake 1 would not start beside the patch archive: a
// warning on standard error, and the run goes on.
TEST(EndToEndTest, TheSharewareQuakeIsWarnedOf) {
  const std::string warning =
      "lumafix: warning: the Quake 1 archives hold no gfx/pop.lmp; the "
      "shareware game will not start while a patch archive is installed\n";
  // The second case keeps the marker out of pak0.pak, so a search that stopped at the first
  // archive would warn wrongly. The third has no marker either, but game 3 is not Quake 1 and gets
  // no warning.
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, std::string>> archives;
    const char* arguments;
    std::string error;
  } cases[] = {
      {"shareware",
       {{"pak0.pak", BuildPak({{"gfx/palette.lmp", "p"}})}},
       "#x,1,0,1,1.5,.95,3,1",
       warning},
      {"registered, the marker in the second archive",
       {{"pak0.pak", BuildPak({{"gfx/palette.lmp", "p"}})},
        {"pak1.pak", BuildPak({{"gfx/pop.lmp", "pop"}})}},
       "#x,1,0,1,1.5,.95,3,1",
       ""},
      {"another game",
       {{"pak0.pak", BuildPak({{"gfx/palette.lmp", "p"}})}},
       "#x,3,0,1,1.5,.95,3,1",
       ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile("LUMAFIX.DAT", testing::SyntheticDataFile(Settings{}));
    for (const auto& [name, bytes] : c.archives) WriteFile(name, bytes);
    const auto result = RunLumafix(dir.path(), {c.arguments});
    EXPECT_EQ(result.exit_code, 0) << c.what;
    // Only the tail is compared, since the archive's number varies: one archive gives PAK1.PAK,
    // two give PAK2.PAK. " created." and its line end make 11 characters.
    EXPECT_EQ(result.output.substr(result.output.size() - 11), " created.\r\n")
        << c.what;
    EXPECT_EQ(WithoutCr(result.error), c.error) << c.what;
  }
}

TEST(EndToEndTest, Quake1BatchRunInALowerCaseDirectory) {
  TempDir dir;
  const std::string data = testing::SyntheticDataFile(Settings{});
  WriteFile("LUMAFIX.DAT", data);
  WriteFile("pak0.pak", "game archive 0");
  WriteFile("pak1.pak", "game archive 1");
  WriteFile("config.cfg", "bind x vid_gamma\r\n");
  const auto result = RunLumafix(dir.path(), {"#bright q1,1,0,1,1.5,.95,3,1"});
  EXPECT_EQ(result.output, "pak2.pak created.\r\n");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(ListDirectory(dir.path()),
            (Names{"LUMAFIX.DAT", "config.cfg", "lumafix.ini", "pak0.pak",
                   "pak1.pak", "pak2.pak"}));
  EXPECT_EQ(ReadFile("pak2.pak"), ExpectedArchive(data, Quake1Presets()));
  EXPECT_EQ(ReadFile("pak0.pak"), "game archive 0");
  EXPECT_EQ(ReadFile("pak1.pak"), "game archive 1");
  EXPECT_EQ(ReadFile("config.cfg"), "bind x vid_gamma\r\n");
  EXPECT_EQ(ReadFile("lumafix.ini"), "BRIGHT Q1,1,0,1,1.5,.95,3,1\r\n");
  std::string saved = data;
  saved.replace(static_cast<std::size_t>(kSettingsBlockPos) - 1,
                kSettingsBlockSize, testing::SettingsBytes(Quake1Presets()));
  EXPECT_EQ(ReadFile("LUMAFIX.DAT"), saved);

  // The next run with other values finds its own archive again by length.
  const auto again = RunLumafix(dir.path(), {"#,1,0,1,1,1,4,0"});
  EXPECT_EQ(again.output, "pak2.pak created.\r\n");
  EXPECT_FALSE(FileExists("pak3.pak"));
  Settings neutral = Quake1Presets();
  neutral.intensity = 1;
  neutral.gamma = 1;
  neutral.allowsat = 4;
  neutral.fullbright = 0;
  EXPECT_EQ(ReadFile("pak2.pak"), ExpectedArchive(data, neutral));
}

// The engines on Linux load only "pak<n>.pak": the names the tool gives
// follow the archives, and a script keeps the spelling of its own name.
TEST(EndToEndTest, NamesFollowWhatTheGameLoads) {
  struct Case {
    const char* what;
    Names before;
    const char* arguments;
    const char* scripts;  // the scripts as the report names them
    const char* created;  // the message's archive name, as on disk
    Names after;
  } cases[] = {
      {"lower-case archives, upper-case CONFIG.CFG",
       {"pak0.pak", "CONFIG.CFG"},
       "#x,2,0,2,2,.8,1,1",
       "CONFIG.CFG and autoexec.cfg",
       "pak1.pak",
       {"CONFIG.CFG", "CONFIG.LMF", "LUMAFIX.DAT", "lumafix.ini", "lumafix.und",
        "pak0.pak", "pak1.pak"}},
      {"upper-case archives, lower-case config.cfg",
       {"PAK0.PAK", "config.cfg"},
       "#x,2,0,2,2,.8,1,1",
       "config.cfg and AUTOEXEC.CFG",
       "PAK1.PAK",
       {"LUMAFIX.DAT", "LUMAFIX.INI", "LUMAFIX.UND", "PAK0.PAK", "PAK1.PAK",
        "config.cfg", "config.lmf"}},
      {"mixed archives: any lower-case one decides, renumbered ones too",
       {"pak0.pak", "PAK2.PAK"},
       "#x,1,0,1,1.5,.95,3,1",
       "",
       "pak2.pak",
       {"LUMAFIX.DAT", "lumafix.ini", "pak0.pak", "pak1.pak", "pak2.pak"}},
      {"no archives: as config.cfg is written",
       {"config.cfg"},
       "#x,2,0,2,2,.8,1,1",
       "config.cfg and autoexec.cfg",
       "pak1.pak",
       {"LUMAFIX.DAT", "config.cfg", "config.lmf", "lumafix.ini", "lumafix.und",
        "pak1.pak"}},
      {"no archives, CONFIG.CFG",
       {"CONFIG.CFG"},
       "#x,1,0,1,1.5,.95,3,1",
       "",
       "PAK1.PAK",
       {"CONFIG.CFG", "LUMAFIX.DAT", "LUMAFIX.INI", "PAK1.PAK"}},
      {"a script the tool creates follows the archives, as its record does",
       {"pak0.pak", "AUTOEXEC.CFG"},
       "#x,2,0,2,2,.8,1,1",
       "config.cfg and AUTOEXEC.CFG",
       "pak1.pak",
       {"AUTOEXEC.CFG", "AUTOEXEC.LMF", "LUMAFIX.DAT", "config.cfg",
        "lumafix.ini", "lumafix.und", "pak0.pak", "pak1.pak"}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile("LUMAFIX.DAT", testing::SyntheticDataFile(Settings{}));
    for (const std::string& name : c.before) WriteFile(name, "bind a b\r\n");
    const auto result = RunLumafix(dir.path(), {c.arguments});
    const std::string report =
        std::string(c.arguments)[3] == '2'
            ? std::string("\r\n") + c.scripts + " updated.\r\n\r\n"
            : "";
    EXPECT_EQ(result.output, report + c.created + " created.\r\n") << c.what;
    EXPECT_EQ(ListDirectory(dir.path()), c.after) << c.what;
  }
}

// An earlier patch archive spelled unlike the archives below it is the
// tool's own: it takes their spelling, so that an engine on Linux loads it.
// A game archive spelled apart is the player's: on Linux the run warns that
// the engines load neither it nor the archives above it.
TEST(EndToEndTest, ArchivesSpelledApartFromTheOthers) {
  const std::string data = testing::SyntheticDataFile(Settings{});
  const Settings s{1, 0, 1, 1.5, 0.95, 3, 1};
  // The registered game's marker, so that no other warning comes.
  const std::string pak0 = BuildPak({{"gfx/pop.lmp", "pop"}});
  {
    TempDir dir;
    WriteFile("LUMAFIX.DAT", data);
    WriteFile("pak0.pak", pak0);
    WriteFile("pak1.pak", "1");
    WriteFile("PAK2.PAK",
              std::string(static_cast<std::size_t>(kSmallTemplateSize), 'E'));
    const auto result = RunLumafix(dir.path(), {"#x,1,0,1,1.5,.95,3,1"});
    EXPECT_EQ(result.output, "pak2.pak created.\r\n");
    EXPECT_EQ(result.error, "");
    // Where the letter case does not tell names apart, PAK2.PAK is pak2.pak.
    const Names after = kLetterCaseTellsNamesApart
                            ? Names{"LUMAFIX.DAT", "lumafix.ini", "pak0.pak",
                                    "pak1.pak", "pak2.pak"}
                            : Names{"LUMAFIX.DAT", "PAK2.PAK", "lumafix.ini",
                                    "pak0.pak", "pak1.pak"};
    EXPECT_EQ(ListDirectory(dir.path()), after);
    EXPECT_EQ(ReadFile("pak2.pak"), std::string(12, 'E') +
                                        testing::TransformedPalette(data, s) +
                                        std::string(64, 'E'));
  }
  {
    TempDir dir;
    WriteFile("LUMAFIX.DAT", data);
    WriteFile("pak0.pak", pak0);
    WriteFile("PAK1.PAK", "1");
    const auto result = RunLumafix(dir.path(), {"#x,1,0,1,1.5,.95,3,1"});
    EXPECT_EQ(result.output, "pak2.pak created.\r\n");
    EXPECT_EQ(WithoutCr(result.error),
              kLetterCaseTellsNamesApart
                  ? "lumafix: warning: the engines on Linux open only "
                    "pak1.pak, not PAK1.PAK: they load neither it nor the "
                    "archives above it\n"
                  : "");
    EXPECT_EQ(ListDirectory(dir.path()),
              (Names{"LUMAFIX.DAT", "PAK1.PAK", "lumafix.ini", "pak0.pak",
                     "pak2.pak"}));
  }
}

// What the run is asked to do is checked before anything changes: a game
// number it does not know (before the settings are saved), a data file
// shorter than its layout (a partial copy) or one whose template's directory
// is not a patch archive's.
TEST(EndToEndTest, WhatCannotBeDoneIsRefusedFirst) {
  const std::string good = testing::SyntheticDataFile(Settings{});
  std::string damaged = good;
  // The small template with a directory whose entry names another lump.
  const auto small = static_cast<std::size_t>(kSmallTemplatePos) - 1;
  damaged.replace(small + 4, 8, U32Bytes(780) + U32Bytes(64));
  damaged.replace(small + 780, 15, std::string("maps/notes.txt\0", 15));
  struct Case {
    const char* what;
    std::string data;
    const char* arguments;
    const char* refusal;  // "" when the run goes ahead
    bool reads_command;   // whether the command line is read (LUMAFIX.INI)
    bool saves;           // whether the settings are saved first
  } cases[] = {
      {"game 11", good, "#typo,11,0,1,1.5,.8,3,1",
       "Game 11 is not 1 (Quake), 2 (Quake 2) or 3 (Hexen 2)", true, false},
      {"game 0", good, "#typo,0,0,1,1.5,.8,3,1",
       "Game 0 is not 1 (Quake), 2 (Quake 2) or 3 (Hexen 2)", true, false},
      {"game 4", good, "#typo,4,0,1,1.5,.8,3,1",
       "Game 4 is not 1 (Quake), 2 (Quake 2) or 3 (Hexen 2)", true, false},
      {"game 2.5", good, "#typo,2.5,0,1,1.5,.8,3,1",
       "Game 2.5 is not 1 (Quake), 2 (Quake 2) or 3 (Hexen 2)", true, false},
      {"game -1", good, "#typo,-1,0,1,1.5,.8,3,1",
       "Game -1 is not 1 (Quake), 2 (Quake 2) or 3 (Hexen 2)", true, false},
      {"game 3", good, "#ok,3,0,1,1.5,.8,3,1", "", true, true},
      {"a data file cut at 98600 bytes", good.substr(0, 98600),
       "#ok,1,0,1,1.5,.8,3,1",
       "LUMAFIX.DAT is damaged: build it again with lumafix-mkdat", false,
       false},
      {"a data file a byte short", good.substr(0, good.size() - 1),
       "#ok,1,0,1,1.5,.8,3,1",
       "LUMAFIX.DAT is damaged: build it again with lumafix-mkdat", false,
       false},
      {"a template whose directory names another lump", damaged,
       "#ok,1,0,1,1.5,.8,3,1",
       "LUMAFIX.DAT is damaged: build it again with lumafix-mkdat", true, true},
  };
  // A map pack of the patch archive's length, which a run that took the
  // length alone for the patch archive's mark would overwrite.
  const std::string map_pack =
      BuildPak({{"maps/notes.txt", std::string(kPaletteSize, 'n')}});
  ASSERT_EQ(map_pack.size(), static_cast<std::size_t>(kSmallTemplateSize));
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile("LUMAFIX.DAT", c.data);
    WriteFile("pak0.pak", "0");
    WriteFile("pak1.pak", map_pack);
    const auto result = RunLumafix(dir.path(), {c.arguments});
    if (*c.refusal == 0) {
      EXPECT_EQ(result.exit_code, 0) << c.what << result.output;
      continue;
    }
    EXPECT_EQ(result.output, std::string(c.refusal) + "\r\n") << c.what;
    EXPECT_EQ(result.exit_code, 1) << c.what;
    // A damaged data file is refused before the command line is read, a
    // game that lumafix does not know before the settings are saved.
    const Names left =
        c.reads_command
            ? Names{"LUMAFIX.DAT", "lumafix.ini", "pak0.pak", "pak1.pak"}
            : Names{"LUMAFIX.DAT", "pak0.pak", "pak1.pak"};
    EXPECT_EQ(ListDirectory(dir.path()), left) << c.what;
    EXPECT_EQ(ReadFile("pak1.pak"), map_pack) << c.what;
    if (!c.saves) {
      EXPECT_EQ(ReadFile("LUMAFIX.DAT"), c.data) << c.what;
    }
  }
}

// A template whose header names a directory that cannot be its own (past
// its end, not of whole entries, over the header) is damaged, not one
// without a directory: taking the length alone for the patch archive's mark
// would overwrite a map pack of that length.
TEST(EndToEndTest, ATemplateWithADamagedDirectoryIsRefused) {
  const std::string good = testing::SyntheticDataFile(Settings{});
  const auto small = static_cast<std::size_t>(kSmallTemplatePos) - 1;
  // Each pair breaks one rule for a template of 844 bytes. 780 + 128 and 844 + 64 both end at 908,
  // past the template. 0xFFFFFFC0 + 64 wraps round to 0 in 32 bits, so a check that merely added
  // the two would let it pass. 63 is not a multiple of the 64-byte entry, and offset 0 lies over
  // the 12-byte header.
  struct Case {
    const char* what;
    std::uint32_t offset;
    std::uint32_t length;
  } cases[] = {
      {"a directory running past the template", 780, 128},
      {"a directory starting at the template's end", 844, 64},
      {"a directory far past the template", 0xFFFFFFC0u, 64},
      {"a directory not of whole entries", 780, 63},
      {"a directory over the header", 0, 64},
  };
  const std::string map_pack =
      BuildPak({{"maps/notes.txt", std::string(kPaletteSize, 'n')}});
  ASSERT_EQ(map_pack.size(), static_cast<std::size_t>(kSmallTemplateSize));
  for (const Case& c : cases) {
    TempDir dir;
    // A fresh copy for each case, so that one case's damage does not carry over into the next.
    std::string data = good;
    data.replace(small + 4, 8, U32Bytes(c.offset) + U32Bytes(c.length));
    // The right name is put where the directory would normally start, so that the fault lies in
    // the header's offset and length and not in the entry's name. The 17 bytes are its 15 letters
    // and two zeros.
    data.replace(small + 780, 17, std::string("gfx/palette.lmp\0\0", 17));
    WriteFile("LUMAFIX.DAT", data);
    WriteFile("pak0.pak", "0");
    WriteFile("pak1.pak", map_pack);
    const auto result = RunLumafix(dir.path(), {"#ok,1,0,1,1.5,.8,3,1"});
    EXPECT_EQ(result.output,
              "LUMAFIX.DAT is damaged: build it again with lumafix-mkdat\r\n")
        << c.what;
    EXPECT_EQ(result.exit_code, 1) << c.what;
    // The INI file is there because the template is checked after the settings are saved. The
    // archive listing is unchanged.
    EXPECT_EQ(ListDirectory(dir.path()),
              (Names{"LUMAFIX.DAT", "lumafix.ini", "pak0.pak", "pak1.pak"}))
        << c.what;
    EXPECT_EQ(ReadFile("pak1.pak"), map_pack) << c.what;
  }
}

// Advice that gets a player unstuck: the game a folder holds, told by its
// archives where its name does not tell it, and the setting that stops the
// transform, in the player's words beside the report.
TEST(EndToEndTest, AdviceForTheWrongGameAndForSettingsThatStop) {
  // The way out comes first; building the data from this folder's game is
  // advised only where it gives the game the player needs.
  struct WrongGame {
    const char* what;
    const char* pak0_lump;  // the console picture that tells the game
    bool without_hexen2;    // the data file lacks Hexen 2 as well
    const char* transcript;
  } wrong_games[] = {
      {"a Quake 2 folder", "pics/conback.pcx", false,
       "LUMAFIX.DAT holds no Quake 2 data: build it from your game with "
       "lumafix-mkdat\r\n"},
      {"a folder that tells no game", "maps/e1m1.bsp", false,
       "LUMAFIX.DAT holds no Quake 2 data: build it from your game with "
       "lumafix-mkdat\r\n"},
      {"a Hexen 2 folder", "gfx/menu/conback.lmp", false,
       "[error] lumafix: this folder holds Hexen 2: choose game 3, or build "
       "Quake 2 data with lumafix-mkdat --quake2 <its BASEQ2 folder>\n"
       "LUMAFIX.DAT holds no Quake 2 data\r\n"},
      {"a Hexen 2 folder without its data", "gfx/menu/conback.lmp", true,
       "[error] lumafix: this folder holds Hexen 2: build its data here with "
       "lumafix-mkdat and choose game 3, or build Quake 2 data with "
       "lumafix-mkdat --quake2 <its BASEQ2 folder>\n"
       "LUMAFIX.DAT holds no Quake 2 data\r\n"},
  };
  for (const WrongGame& c : wrong_games) {
    TempDir dir;
    std::string data = testing::SyntheticDataFile(Settings{});
    // Built without Quake 2: its template section is zeros.
    data.replace(static_cast<std::size_t>(kQuake2TemplatePos) - 1, 4,
                 std::string(4, '\0'));
    if (c.without_hexen2) {
      data.replace(static_cast<std::size_t>(kHexen2PalettePos) - 1,
                   kPaletteSize, kPaletteSize, '\0');
    }
    WriteFile("LUMAFIX.DAT", data);
    WriteFile("PAK0.PAK", BuildPak({{c.pak0_lump, "lump"}}));
    // Standard output and standard error in the order they are written.
    class BothStreams : public testing::ScriptedConsole {
     public:
      void Write(std::string_view text) override { transcript += text; }
      void WriteDiagnostic(std::string_view line) override {
        transcript.append("[error] ").append(line).append("\n");
      }
      std::string transcript;
    } console;
    EXPECT_EQ(RunProgram({"#x,2,0,1,2,.8,1,1"}), 1) << c.what;
    EXPECT_EQ(console.transcript, c.transcript) << c.what;
  }
  // Entry 8's red is 85 here, so that an intensity of 3 takes the grey
  // ramp's base to white.
  std::string data = testing::SyntheticDataFile(Settings{});
  data[static_cast<std::size_t>(kQuake1PalettePos) - 1 + 24] = 85;
  struct Case {
    const char* arguments;
    const char* report;
    const char* cause;
  } cases[] = {
      {"#bad,1,0,1,abc,.8,1,1",
       "Division by zero in module LUMAFIX  at "
       "address 0009:000B",
       "lumafix: intensity 0 cannot be used: choose one above 0\n"},
      {"#bad,1,0,1,0,1,1,1", "Overflow in module LUMAFIX  at address 0009:0006",
       "lumafix: intensity 0 cannot be used: choose one above 0\n"},
      {"#bad,1,0,1,-2,.8,3,1",
       "Division by zero in module LUMAFIX  at "
       "address 0009:000B",
       "lumafix: intensity -2 cannot be used: choose one above 0\n"},
      {"#bad,1,0,1,3,.8,1,1",
       "Division by zero in module LUMAFIX  at "
       "address 0009:000B",
       "lumafix: allowsat 1 with intensity 3 cannot be used: it makes the "
       "grey ramp start at white (entry 8's red, 85, times 3 is 255); choose "
       "another intensity or allowsat\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile("LUMAFIX.DAT", data);
    WriteFile("pak0.pak", "0");
    const auto result = RunLumafix(dir.path(), {c.arguments});
    EXPECT_EQ(result.output, std::string("\r\n") + c.report + "\r\n")
        << c.arguments;
    EXPECT_EQ(WithoutCr(result.error), c.cause) << c.arguments;
    EXPECT_EQ(result.exit_code, 255) << c.arguments;
  }
  // The same with allowsat 2, or an intensity a little off, goes through.
  for (const char* arguments :
       {"#ok,1,0,1,3,.8,2,1", "#ok,1,0,1,3.01,.8,1,1"}) {
    TempDir dir;
    WriteFile("LUMAFIX.DAT", data);
    WriteFile("pak0.pak", "0");
    EXPECT_EQ(RunLumafix(dir.path(), {arguments}).output,
              "pak1.pak created.\r\n")
        << arguments;
  }
}

TEST(EndToEndTest, Hexen2PaletteComesFromInsideTheTemplate) {
  TempDir dir;
  const std::string data = testing::SyntheticDataFile(Settings{});
  WriteFile("LUMAFIX.DAT", data);
  WriteFile("PAK0.PAK", "0");
  WriteFile("PAK2.PAK", "2");
  // Slots 0 and 2 are taken and 1 is free. The new archive goes above the highest one, to slot 3,
  // and does not fill the gap.
  const auto result = RunLumafix(dir.path(), {"#h2,3,0,1,2,.8,1,0"});
  EXPECT_EQ(result.output, "PAK3.PAK created.\r\n");
  // The game's archives keep their slots.
  EXPECT_EQ(ReadFile("PAK2.PAK"), "2");
  EXPECT_FALSE(FileExists("PAK1.PAK"));
  // The argument's values in the same order, ending with fullbright 0.
  Settings s{3, 0, 1, 2, 0.8, 1, 0};
  EXPECT_EQ(ReadFile("PAK3.PAK"), ExpectedArchive(data, s));
}

// The layout is that of Quake 2, with the library one level above the game directory and both
// scripts inside it. The game number is then the one thing that tells the run to leave them alone.
TEST(EndToEndTest, OtherGamesLeaveScriptsAndLibraryAlone) {
  for (const char* game : {"1", "3"}) {
    TempDir dir;
    std::filesystem::create_directory("baseq2");
    const std::string library(161600, 'L');
    WriteFile("REF_GL.DLL", library);
    WriteFile("baseq2/LUMAFIX.DAT", testing::SyntheticDataFile(Settings{}));
    WriteFile("baseq2/CONFIG.CFG", "set vid_gamma 1\r\n");
    WriteFile("baseq2/AUTOEXEC.CFG", "set intensity 2\r\n");
    // ref_gl_intensity is 1 here because 0 would spare the library even in game 2 and so hide a
    // missing check of the game.
    const auto result = RunLumafix(
        dir.path() + "/baseq2", {std::string("#x,") + game + ",1,2,2,.8,1,1"});
    EXPECT_EQ(result.output, "PAK1.PAK created.\r\n") << game;
    EXPECT_EQ(ReadFile("baseq2/CONFIG.CFG"), "set vid_gamma 1\r\n");
    EXPECT_EQ(ReadFile("baseq2/AUTOEXEC.CFG"), "set intensity 2\r\n");
    EXPECT_EQ(ReadFile("REF_GL.DLL"), library);
    // No .LMF file is listed, so the scripts were not even copied. The message above has no line
    // about them either.
    EXPECT_EQ(ListDirectory(dir.path() + "/baseq2"),
              (Names{"AUTOEXEC.CFG", "CONFIG.CFG", "LUMAFIX.DAT", "LUMAFIX.INI",
                     "PAK1.PAK"}));
  }
}

TEST(EndToEndTest, Quake2BatchRunPatchesLibraryAndScripts) {
  TempDir dir;
  std::filesystem::create_directory("baseq2");
  std::string library = testing::SyntheticRendererLibrary();
  WriteFile("ref_gl.dll", library);
  const std::string data = testing::SyntheticDataFile(Settings{});
  WriteFile("baseq2/LUMAFIX.DAT", data);
  WriteFile("baseq2/pak0.pak", "0");
  WriteFile("baseq2/config.cfg", "bind a b\nset vid_gamma 1\n");
  const auto result =
      RunLumafix(dir.path() + "/baseq2", {"#q2 ideal,2,1.5,2,2,.8,1,1"});
  EXPECT_EQ(
      result.output,
      "\r\nconfig.cfg and autoexec.cfg updated.\r\n\r\npak1.pak created.\r\n");
  EXPECT_EQ(result.exit_code, 0);
  library.replace(160687, 5,
                  std::string("\0"
                              "1.5\0",
                              5));
  EXPECT_EQ(ReadFile("ref_gl.dll"), library);
  EXPECT_EQ(ReadFile("baseq2/config.cfg"),
            "bind a b\nset vid_gamma .8 \nset gl_modulate 2 \n");
  EXPECT_EQ(ReadFile("baseq2/config.lmf"), "bind a b\nset vid_gamma 1\n");
  Settings s{2, 1.5, 2, 2, 0.8, 1, 1};
  EXPECT_EQ(ReadFile("baseq2/pak1.pak"), ExpectedArchive(data, s));
  EXPECT_EQ(SettingsBlockOf("baseq2/LUMAFIX.DAT"), testing::SettingsBytes(s));

  // ref_gl_intensity 0: the library is left alone, the scripts are not.
  const auto second =
      RunLumafix(dir.path() + "/baseq2", {"#q2,2,0,0,2,1.3,1,0"});
  EXPECT_EQ(second.exit_code, 0);
  EXPECT_EQ(ReadFile("ref_gl.dll"), library);
  EXPECT_EQ(ReadFile("baseq2/config.cfg"),
            "bind a b\nset gl_modulate 2 \nset vid_gamma 1.3 \n");
}

// A script of CR LF lines with one line that ends in LF alone (an edit
// made with another editor): the rewrite keeps the script's CR LF, and
// gives it to the lone line too; a second run with the same settings
// leaves the whole folder byte for byte.
TEST(EndToEndTest, AScriptOfCrLfLinesWithOneLfLineKeepsItsLineEnds) {
  TempDir dir;
  std::filesystem::create_directory("baseq2");
  WriteFile("ref_gl.dll", testing::SyntheticRendererLibrary());
  WriteFile("baseq2/LUMAFIX.DAT", testing::SyntheticDataFile(Settings{}));
  WriteFile("baseq2/pak0.pak", "0");
  const char script[] = "bind a b\r\nname me\nset vid_gamma 1\r\nbind c d\r\n";
  WriteFile("baseq2/config.cfg", script);
  const std::string game = dir.path() + "/baseq2";
  ASSERT_EQ(RunLumafix(game, {"#q2,2,0,2,2,.8,1,1"}).exit_code, 0);
  // Each line keeps its own line end; the lines added take the first's.
  EXPECT_EQ(ReadFile("baseq2/config.cfg"),
            "bind a b\r\nname me\nbind c d\r\nset vid_gamma .8 \r\n"
            "set gl_modulate 2 \r\n");
  EXPECT_EQ(ReadFile("baseq2/config.lmf"), script);
  const auto after_one = testing::ReadTree(dir.path());
  const auto second = RunLumafix(game, {"#q2,2,0,2,2,.8,1,1"});
  EXPECT_EQ(second.exit_code, 0);
  EXPECT_EQ(testing::Differences(testing::ReadTree(dir.path()), after_one), "");
}

TEST(EndToEndTest, DialogueAcceptedAtOnceThroughPipedInput) {
  TempDir dir;
  // The data file starts with the Quake 1 presets saved in it, which is what makes the first
  // screen match the known summary.
  const std::string data = testing::SyntheticDataFile(Quake1Presets());
  WriteFile("LUMAFIX.DAT", data);
  WriteFile("PAK0.PAK", "0");
  const auto result = RunLumafix(dir.path(), {}, "y\n");
  // Piped input does not show on a screen by itself, so the answer "y" in the output is the
  // program's own echo.
  EXPECT_EQ(result.output, std::string(testing::kQuake1PresetsSummary) +
                               "y\r\n"
                               "\r\n"
                               "PAK1.PAK created.\r\n");
  EXPECT_EQ(result.exit_code, 0);
  // Accepting at once saves the values that were loaded, so the data file comes out byte for byte
  // the same.
  EXPECT_EQ(ReadFile("LUMAFIX.DAT"), data);
}

TEST(EndToEndTest, Quake2ManualEntryThroughPipedInput) {
  TempDir dir;
  std::filesystem::create_directory("baseq2");
  // A library of filler bytes with one piece of text in it, "inten" at offset 161508. The value is
  // expected 11 bytes further on, at 161519.
  std::string library(170000, '\x90');
  library.replace(161508, 5, "inten");
  WriteFile("REF_GL.DLL", library);
  WriteFile("baseq2/LUMAFIX.DAT", testing::SyntheticDataFile(Quake1Presets()));
  WriteFile("baseq2/CONFIG.CFG", "bind a b\r\n");
  // N, game 2, no presets, intensity 2.34, gl_modulate 3, Enter for the
  // rest, fullbrights left alone, then Y.
  const auto result =
      RunLumafix(dir.path() + "/baseq2", {}, "n\n2\nn\n2.34\n3\n\n\n\ny\ny\n");
  EXPECT_EQ(result.exit_code, 0) << result.output;
  // The answers appear after their prompts as they are read. A bare Enter keeps the value in the
  // prompt, which comes from the saved presets: intensity 1.5, gamma .95, allowsat 3. The 2.34 is
  // echoed as typed, but the closing summary already shows it as 2.3.
  EXPECT_EQ(
      result.output,
      std::string(testing::kQuake1PresetsSummary) +
          "n\r\n"
          "\r\n" +
          kBanner +
          "Enter Game, (Quake1=1, Quake2=2, Hexen2=3)\r\n"
          "Game 1 ? 2\r\n"
          "\r\n"
          "Use Preselected Ideal Settings? (Y/N)? n\r\n"
          "\r\n"
          "\r\n"
          "Enter Quake2 Default intensity (See Lumafix.txt for details)\r\n"
          "Recommend Default intensity set to 1\r\n"
          "Press enter to leave REF_GL.DLL alone\r\n"
          "Default Intensity? 2.34\r\n"
          "\r\n"
          "Enter gl_modulate, (1 = original, 2.5 is brighter)\r\n"
          "glmodulate 1 ? 3\r\n"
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
          "Leave fullbrights Alone? (y/n) (n)? y\r\n" +
          kBanner +
          "\r\n"
          "\r\n"
          "               Game = 2 (Quake 2)\r\n"
          "   Ref_gl Intensity = 2.3 \r\n"
          "        gl_modulate = 3 \r\n"
          "          Intensity = 1.5 \r\n"
          "              Gamma = .95 \r\n"
          "           Allowsat = 3 (Allow Some Saturation)\r\n"
          "         fullbright = Y (Leave Fullbrights Alone)\r\n"
          "\r\n"
          "Use these Values? (Y/N)? y\r\n"
          "\r\n"
          "\r\n"
          "CONFIG.CFG and AUTOEXEC.CFG updated.\r\n"
          "\r\n"
          "PAK1.PAK created.\r\n");
  // The library gets the shortened 2.3 too. The literal is split after its first zero so that the
  // 2 is not read as part of an octal escape.
  library.replace(161519, 5,
                  std::string("\0"
                              "2.3\0",
                              5));
  EXPECT_EQ(ReadFile("REF_GL.DLL"), library);
  // The script had neither setting, so both lines are added at its end, with the carriage returns
  // that its first line uses.
  EXPECT_EQ(ReadFile("baseq2/CONFIG.CFG"),
            "bind a b\r\nset vid_gamma .95 \r\nset gl_modulate 3 \r\n");
  // The saved intensity is 2.3, not the 2.34 typed. Answering y to leaving the fullbrights alone
  // is stored as 0, so the summary's "Y" and the stored number run opposite ways.
  const Settings saved{2, 2.3, 3, 1.5, 0.95, 3, 0};
  EXPECT_EQ(SettingsBlockOf("baseq2/LUMAFIX.DAT"),
            testing::SettingsBytes(saved));
}

// The INI file is named as the player typed it, whatever the case of the
// names in the folder (which the names lumafix creates follow).
TEST(EndToEndTest, MissingIniFileIsRefusedAndNothingSaved) {
  const std::string data = testing::SyntheticDataFile(Quake1Presets());
  for (const char* archive : {"PAK0.PAK", "pak0.pak"}) {
    for (const char* typed : {"q2.ini", "Q2.INI", "Q2.ini", "my Q2.ini"}) {
      TempDir dir;
      WriteFile("LUMAFIX.DAT", data);
      WriteFile(archive, "0");
      const auto result = RunLumafix(dir.path(), {typed});
      EXPECT_EQ(result.output, std::string(typed) + " not found\r\n")
          << archive << " " << typed;
      EXPECT_EQ(result.exit_code, 1);
      EXPECT_EQ(ReadFile("LUMAFIX.DAT"), data);
      EXPECT_EQ(ListDirectory(dir.path()), (Names{"LUMAFIX.DAT", archive}));
    }
  }
  // A name typed with control characters is named escaped.
  TempDir dir;
  WriteFile("LUMAFIX.DAT", data);
  WriteFile("PAK0.PAK", "0");
  const auto result = RunLumafix(dir.path(), {"my\x1B[2J.ini"});
  EXPECT_EQ(result.output, "my\\x1B[2J.ini not found\r\n");
  EXPECT_EQ(result.exit_code, 1);
}

TEST(EndToEndTest, NoFreeSlotIsARunTimeError) {
  TempDir dir;
  WriteFile("LUMAFIX.DAT", testing::SyntheticDataFile(Settings{}));
  Names before = {"LUMAFIX.DAT"};
  // Slots 1 to 9 are filled with archives of five bytes, too short to be taken for an earlier
  // patch archive and reused.
  for (char s = '1'; s <= '9'; ++s) {
    const std::string name = std::string("PAK") + s + ".PAK";
    WriteFile(name, "other");
    before.push_back(name);
  }
  const auto result = RunLumafix(dir.path(), {"#x,1,0,1,1,1,1,1"});
  EXPECT_EQ(result.output,
            "\r\nToo many files in module LUMAFIX  at address 0006:0043\r\n");
  EXPECT_EQ(result.exit_code, 255);
  // The settings are saved before a slot is looked for, so the INI file stays behind although the
  // run fails. It sorts between LUMAFIX.DAT and PAK1.PAK, hence the sort before the comparison
  // with the ordered listing.
  before.push_back("LUMAFIX.INI");
  std::sort(before.begin(), before.end());
  EXPECT_EQ(ListDirectory(dir.path()), before);
}

// Ctrl-C at "Use these Values?" ends the run: the settings are not saved
// and no game file changes, but the settings of an inline command line are
// in LUMAFIX.INI already, written before the question.
TEST(EndToEndTest, CtrlCAtTheQuestionSavesNothingButTheIniFileIsWritten) {
  TempDir dir;
  const std::string data = testing::SyntheticDataFile(Quake1Presets());
  WriteFile("LUMAFIX.DAT", data);
  WriteFile("PAK0.PAK", "0");
  WriteFile("LUMAFIX.INI", "old,1,0,1,1.5,.95,3,1\r\n");
  std::string output;
  {
    testing::ScriptedConsole console({""});
    console.BreakAfter(0);
    EXPECT_EQ(RunProgram({"[mine],3,0,1,2,.8,1,1"}), 0);
    output = console.output();
  }
  EXPECT_EQ(output,
            "<clear>Lumafix Version 1.2d\r\n\r\n"
            "[MINE]\r\n\r\n"
            "               Game = 3 (Hexen 2)\r\n"
            "        gl_modulate = 1 \r\n"
            "          Intensity = 2 \r\n"
            "              Gamma = .8 \r\n"
            "           Allowsat = 1 (Allow No Saturation)\r\n"
            "         fullbright = N (Don't Leave Fullbrights Alone)\r\n"
            "\r\n"
            "Use these Values? (Y/N)? *Break*\r\n");
  EXPECT_EQ(ReadFile("LUMAFIX.DAT"), data);
  EXPECT_EQ(ReadFile("LUMAFIX.INI"), "[MINE],3,0,1,2,.8,1,1\r\n");
  EXPECT_EQ(ListDirectory(dir.path()),
            (Names{"LUMAFIX.DAT", "LUMAFIX.INI", "PAK0.PAK"}));
}

TEST(EndToEndTest, EndOfPipedInputInTheDialogueSavesNothing) {
  TempDir dir;
  const std::string data = testing::SyntheticDataFile(Quake1Presets());
  WriteFile("LUMAFIX.DAT", data);
  WriteFile("PAK0.PAK", "0");
  // The one answer turns down the saved values, and the input ends at the next question, the game
  // number.
  const auto result = RunLumafix(dir.path(), {}, "n\n");
  EXPECT_EQ(result.exit_code, 255);
  // The line break after "Game 1 ? " belongs to the error report, which starts on a new line; no
  // answer was read there.
  EXPECT_EQ(result.output,
            std::string(testing::kQuake1PresetsSummary) +
                "n\r\n"
                "\r\n" +
                kBanner +
                "Enter Game, (Quake1=1, Quake2=2, Hexen2=3)\r\n"
                "Game 1 ? \r\n"
                "Input past end of file in module LUMAFIX  at address "
                "0002:003E\r\n");
  // The settings are saved only once the dialogue is finished, so a run cut short leaves the data
  // file as it was and writes no INI file.
  EXPECT_EQ(ReadFile("LUMAFIX.DAT"), data);
  EXPECT_EQ(ListDirectory(dir.path()), (Names{"LUMAFIX.DAT", "PAK0.PAK"}));
}

// Names read from the game's files reach the terminal escaped: a map's or
// a texture's name, or a lump's in an archive's directory, that would set
// the terminal's title or clear it is shown as \x1B and the like, by each
// program that prints it, and no program prints another control byte.
TEST(EndToEndTest, NamesReadFromGameFilesArePrintedEscaped) {
  const std::string title = "\x1B]0;owned\x07";
  const std::string clear = "\x1B[2J";
  const std::string red = "maps/\x1B[31mred.bsp";
  // A map whose second texture is refused (4097 pixels wide), named title.
  Picture wide = testing::PatternPicture(4, 4);
  std::string map = BuildMap({{"wall", wide}, {title, wide}});
  const std::size_t second = 124 + ReadU32(map, 124 + 8);
  map.replace(second + 16, 4, U32Bytes(4097));
  const std::string game =
      BuildPak({{"gfx/palette.lmp", std::string(kPaletteSize, '\x10')},
                {"gfx/conback.lmp", U32Bytes(1) + U32Bytes(1) + "\x05"},
                {red, map}});
  // An archive whose one lump, named clear, lies past its end.
  std::string damaged = BuildPak({{clear, "lump"}});
  damaged.replace(16 + 56, 4, U32Bytes(1000));
  const auto only_line_ends = [](const std::string& text) {
    for (const char c : WithoutCr(text)) {
      if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7F) {
        return false;
      }
    }
    return true;
  };
  const std::string data = testing::SyntheticDataFile(Quake1Presets());
  testing::RunOptions preview;
  preview.program = testing::PreviewBinary();
  testing::RunOptions mkdat;
  mkdat.program = testing::MkdatBinary();
  {
    TempDir dir;
    WriteFile("LUMAFIX.DAT", data);
    WriteFile("pak0.pak", game);
    const auto shown = RunLumafix(dir.path(), {"-o", "x.png"}, "", preview);
    EXPECT_EQ(shown.exit_code, 0) << shown.error;
    EXPECT_EQ(WithoutCr(shown.error),
              "lumafix-preview: maps/\\x1B[31mred.bsp in pak0.pak: texture 1 "
              "(\\x1B]0;owned\\x07): 4097x4, outside 1x1 to 4096x4096; "
              "skipped\n");
    EXPECT_NE(WithoutCr(shown.output)
                  .find("\nTextures: maps/\\x1B[31mred.bsp from pak0.pak, 1 "
                        "shown\n"),
              std::string::npos)
        << shown.output;
    EXPECT_TRUE(only_line_ends(shown.output)) << shown.output;

    WriteFile("pak1.pak", damaged);
    const auto refused = RunLumafix(dir.path(), {"-o", "x.png"}, "", preview);
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_EQ(WithoutCr(refused.error),
              "lumafix-preview: pak1.pak: not a game archive (lump "
              "\\x1B[2J lies past its end)\n");
    EXPECT_EQ(refused.output, "");
    const auto run = RunLumafix(dir.path(), {"#t,1,0,1,1.5,.95,3,1"});
    EXPECT_TRUE(only_line_ends(run.output)) << run.output;
    EXPECT_TRUE(only_line_ends(run.error)) << run.error;
  }
  TempDir dir;
  WriteFile("pak0.pak", damaged);
  const auto built = RunLumafix(dir.path(), {"--quake", "pak0.pak"}, "", mkdat);
  EXPECT_EQ(built.exit_code, 1);
  EXPECT_EQ(WithoutCr(built.error),
            "lumafix-mkdat: pak0.pak: not a game archive (lump \\x1B[2J lies "
            "past its end)\n");
}

}  // namespace
}  // namespace lumafix
