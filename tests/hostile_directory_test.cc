// Whole-program runs in directories and with streams that a careful user
// can meet: closed standard streams, links leading out of the game
// directory, FIFOs where files are expected, a run that fails late, a second
// run in the same directory, lumafix-mkdat told to write over files that are
// not data files. For each the whole tree is compared before and after, the
// game directory's parent included: only the named entries may change.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <set>

#include "datafile/data_file.h"
#include "driver/dos_name.h"
#include "palette/pak_archive.h"
#include "settings/settings.h"
#include "tests/test_helpers.h"

namespace lumafix {
namespace {

using testing::RunLumafix;
using testing::RunOptions;
using testing::RunResult;
using testing::Snapshot;
using testing::TempDir;
using testing::WriteFile;
using Entries = std::map<std::string, std::string>;
namespace fs = std::filesystem;

const Settings kSaved{1, 0, 1, 1.5, 0.95, 3, 1};

// Below the temporary root: "game" (the current directory of the run, with
// the data file and pak0.pak) and "outside" beside it.
void MakeGame() {
  fs::create_directories("game");
  fs::create_directories("outside");
  WriteFile("game/LUMAFIX.DAT", testing::SyntheticDataFile(kSaved));
  WriteFile("game/pak0.pak", "the game's own archive");
}

std::string TemplateArchive(char fill) {
  return std::string(static_cast<std::size_t>(kSmallTemplateSize), fill);
}

void MakeFifo(const std::string& path) {
  ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path;
}

// `after` equals `before` except for the entries named in `changes`, which
// must have the value given there ("" for an entry that must be gone).
void ExpectTree(const Entries& before, const Entries& after,
                const Entries& changes, const std::string& what) {
  Entries expected = before;
  for (const auto& [name, value] : changes) {
    if (value.empty()) {
      expected.erase(name);
    } else {
      expected[name] = value;
    }
  }
  EXPECT_EQ(after, expected) << what;
}

std::string FileEntry(const std::string& bytes) { return "file:" + bytes; }

// The data file after a run that saved `settings`.
std::string SavedDataFile(const Settings& settings) {
  return FileEntry(testing::SyntheticDataFile(settings));
}

struct Case {
  const char* what;
  std::function<void()> setup;
  std::vector<std::string> arguments;
  std::string input;
  RunOptions options;
  int exit_code;
  std::string output;
  std::string error;
  Entries changes;
};

void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    TempDir dir;
    MakeGame();
    c.setup();
    const Entries before = Snapshot(dir.path());
    const RunResult result =
        RunLumafix(dir.path() + "/game", c.arguments, c.input, c.options);
    EXPECT_EQ(result.signal, 0) << c.what;
    EXPECT_EQ(result.exit_code, c.exit_code) << c.what;
    EXPECT_EQ(result.output, c.output) << c.what;
    EXPECT_EQ(result.error, c.error) << c.what;
    ExpectTree(before, Snapshot(dir.path()), c.changes, c.what);
  }
}

RunOptions With(std::function<void(RunOptions&)> change) {
  RunOptions options;
  change(options);
  return options;
}

const std::string kIni = FileEntry("X,1,0,1,1.5,.95,3,1\r\n");

// A run that completes leaves pak1.pak, whose bytes other tests check; here
// it only has to be there, of the template's length.
TEST(HostileDirectoryTest, StandardStreams) {
  const std::vector<Case> cases = {
      {"closed output, refused: the refusal does not land in a file",
       [] {},
       {"nosuch.ini"},
       "",
       With([](RunOptions& o) { o.close_output = true; }),
       1,
       "",
       "",
       {}},
      {"closed input: the end of the input, nothing saved",
       [] {},
       {},
       "",
       With([](RunOptions& o) { o.close_input = true; }),
       255,
       std::string(testing::kQuake1PresetsSummary) +
           "\r\n"
           "Input past end of file in module LUMAFIX  at address 0002:003E\r\n",
       "",
       {}},
      {"closed output, dialogue accepted: the run is whole",
       [] {},
       {},
       "y\n",
       With([](RunOptions& o) { o.close_output = true; }),
       0,
       "",
       "",
       {}},
      {"the reader of the output gone: the run still completes",
       [] {},
       {"#x,1,0,1,1.5,.95,3,1"},
       "",
       With([](RunOptions& o) { o.output_reader_gone = true; }),
       0,
       "",
       "",
       {{"game/lumafix.ini", kIni}}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    MakeGame();
    const Entries before = Snapshot(dir.path());
    const RunResult result =
        RunLumafix(dir.path() + "/game", c.arguments, c.input, c.options);
    EXPECT_EQ(result.signal, 0) << c.what;
    EXPECT_EQ(result.exit_code, c.exit_code) << c.what;
    EXPECT_EQ(result.output, c.output) << c.what;
    Entries after = Snapshot(dir.path());
    const bool archive_expected = c.exit_code == 0;
    ASSERT_EQ(after.count("game/pak1.pak"), archive_expected ? 1u : 0u)
        << c.what;
    if (archive_expected) {
      EXPECT_EQ(after["game/pak1.pak"].size(),
                FileEntry(TemplateArchive('?')).size())
          << c.what;
      after.erase("game/pak1.pak");
    }
    ExpectTree(before, after, c.changes, c.what);
  }
}

// An answer is at most 255 characters: what a line holds beyond that is
// dropped as it is read (memory stays flat however long the line; the
// benchmark script measures it).
TEST(HostileDirectoryTest, AnswerBeyond255CharactersIsDropped) {
  TempDir dir;
  MakeGame();
  const std::string input = std::string(1 << 16, '\0') + "\ny\n";
  const RunResult result = RunLumafix(dir.path() + "/game", {}, input);
  EXPECT_EQ(result.exit_code, 0);
  const std::string question = "Use these Values? (Y/N)? ";
  const std::size_t first = result.output.find(question);
  ASSERT_NE(first, std::string::npos) << result.output;
  const std::size_t answer = first + question.size();
  EXPECT_EQ(result.output.substr(answer, 255), std::string(255, '\0'));
  EXPECT_EQ(result.output.substr(answer + 255, 4), "\r\n\r\n");
  EXPECT_EQ(result.output.substr(result.output.size() - 26),
            "? y\r\n\r\npak1.pak created.\r\n");
}

TEST(HostileDirectoryTest, LinksAndSpecialFiles) {
  const std::string patch = TemplateArchive('P');
  RunCases({
      {"a dangling link in the free slot: nothing is created outside",
       [] { fs::create_symlink("../outside/new", "game/pak1.pak"); },
       {"#x,1,0,1,1.5,.95,3,1"},
       "",
       {},
       255,
       "\r\nFile already exists in module LUMAFIX  at address 0007:003A\r\n",
       "lumafix: pak1.pak: File exists\n",
       {{"game/lumafix.ini", kIni}}},
      {"a link to a patch archive outside is not written through",
       [&] {
         WriteFile("outside/patch.pak", patch);
         fs::create_symlink("../outside/patch.pak", "game/pak1.pak");
       },
       {"#x,1,0,1,1.5,.95,3,1"},
       "",
       {},
       255,
       "\r\nPath/File access error in module LUMAFIX  at address "
       "000A:004B\r\n",
       "lumafix: pak1.pak: a link, which lumafix does not write through\n",
       {{"game/lumafix.ini", kIni}}},
      {"a FIFO in the free slot holds nothing up",
       [] { MakeFifo("game/pak1.pak"); },
       {"#x,1,0,1,1.5,.95,3,1"},
       "",
       {},
       255,
       "\r\nFile already exists in module LUMAFIX  at address 0007:003A\r\n",
       "lumafix: pak1.pak: File exists\n",
       {{"game/lumafix.ini", kIni}}},
      {"a FIFO where LUMAFIX.INI is written",
       [] { MakeFifo("game/lumafix.ini"); },
       {"#x,1,0,1,1.5,.95,3,1"},
       "",
       {},
       255,
       "\r\nFile already exists in module LUMAFIX  at address "
       "0002:003A\r\n",
       "lumafix: lumafix.ini: File exists\n",
       {}},
      {"a FIFO named as the INI file is not found",
       [] { MakeFifo("game/q1.ini"); },
       {"q1.ini"},
       "",
       {},
       1,
       "q1.ini not found\r\n",
       "",
       {}},
      {"a FIFO as the data file is not found",
       [] {
         fs::remove("game/LUMAFIX.DAT");
         MakeFifo("game/LUMAFIX.DAT");
       },
       {"#x,1,0,1,1.5,.95,3,1"},
       "",
       {},
       1,
       "Cannot find LUmafix.dat\r\n",
       "lumafix: build LUMAFIX.DAT from your game with lumafix-mkdat\n",
       {}},
  });
}

TEST(HostileDirectoryTest, Quake2LinksAndFifos) {
  // A script or its backup that is a link is refused before anything
  // changes: replaced, the player's link would be gone and the backup would
  // be the link to the live file.
  TempDir dir;
  MakeGame();
  Settings q2 = kSaved;
  q2.game = 2;
  WriteFile("game/LUMAFIX.DAT", testing::SyntheticDataFile(q2));
  std::string library = testing::SyntheticRendererLibrary();
  WriteFile("outside/ref_gl.dll", library);
  fs::create_symlink("outside/ref_gl.dll", "ref_gl.dll");
  WriteFile("outside/backup", "a backup kept elsewhere\n");
  WriteFile("outside/config", "bind a b\n");
  struct LinkCase {
    const char* what;
    const char* link;
    const char* target;
    const char* line;
  } link_cases[] = {
      {"the backup a link", "game/config.lmf", "../outside/backup",
       "config.lmf is a link: lumafix replaces only plain files\r\n"},
      {"the script a link", "game/config.cfg", "../outside/config",
       "config.cfg is a link: lumafix replaces only plain files\r\n"},
      {"the backup a link to nothing", "game/config.lmf", "../outside/none",
       "config.lmf is a link: lumafix replaces only plain files\r\n"},
      {"the script a link to a folder", "game/config.cfg", "../outside",
       "config.cfg is a link: lumafix replaces only plain files\r\n"},
  };
  for (const LinkCase& c : link_cases) {
    WriteFile("game/config.cfg", "bind a b\n");
    fs::remove(c.link);
    fs::create_symlink(c.target, c.link);
    const Entries before = Snapshot(dir.path());
    const RunResult refused =
        RunLumafix(dir.path() + "/game", {"#q2,2,0,2,2,.8,1,1"});
    EXPECT_EQ(refused.exit_code, 1) << c.what;
    EXPECT_EQ(refused.output, c.line) << c.what;
    ExpectTree(before, Snapshot(dir.path()),
               {{"game/lumafix.ini", FileEntry("Q2,2,0,2,2,.8,1,1\r\n")},
                {"game/LUMAFIX.DAT", SavedDataFile({2, 0, 2, 2, 0.8, 1, 1})}},
               c.what);
    fs::remove(c.link);
  }

  WriteFile("game/config.cfg", "bind a b\n");
  const Entries before = Snapshot(dir.path());
  const RunResult result =
      RunLumafix(dir.path() + "/game", {"#q2,2,0,2,2,.8,1,1"});
  EXPECT_EQ(result.exit_code, 0) << result.output << result.error;
  Entries after = Snapshot(dir.path());
  after.erase("game/pak1.pak");
  ExpectTree(before, after,
             {{"game/config.cfg",
               FileEntry("bind a b\nset vid_gamma .8 \nset gl_modulate 2 \n")},
              {"game/config.lmf", FileEntry("bind a b\n")},
              {"game/lumafix.und",
               FileEntry(testing::OriginalRunRecord("-", ".8", "2", ""))}},
             "plain scripts beside a library that is a link");

  // The library a link: refused, and the scripts are not reached.
  const Entries second_before = Snapshot(dir.path());
  const RunResult second =
      RunLumafix(dir.path() + "/game", {"#q2,2,1.5,2,2,.8,1,1"});
  EXPECT_EQ(second.exit_code, 255);
  EXPECT_EQ(second.output,
            "\r\nPath/File access error in module LUMAFIX  at address "
            "0003:004B\r\n");
  EXPECT_EQ(second.error,
            "lumafix: ../ref_gl.dll: a link, which lumafix does not write "
            "through\n");
  ExpectTree(second_before, Snapshot(dir.path()),
             {{"game/lumafix.ini", FileEntry("Q2,2,1.5,2,2,.8,1,1\r\n")},
              {"game/LUMAFIX.DAT", SavedDataFile({2, 1.5, 2, 2, 0.8, 1, 1})}},
             "the library a link");

  // A FIFO as the script: no hang, one report, the FIFO left as it is.
  fs::remove("game/config.cfg");
  MakeFifo("game/config.cfg");
  fs::remove("game/config.lmf");
  const Entries third_before = Snapshot(dir.path());
  const RunResult third =
      RunLumafix(dir.path() + "/game", {"#q2,2,0,2,2,.8,1,1"});
  EXPECT_EQ(third.signal, 0);
  EXPECT_EQ(third.exit_code, 255);
  EXPECT_EQ(third.output,
            "\r\nFile already exists in module LUMAFIX  at address "
            "0004:003A\r\n");
  EXPECT_EQ(third.error, "lumafix: config.cfg: File exists\n");
  ExpectTree(third_before, Snapshot(dir.path()),
             {{"game/lumafix.ini", FileEntry("Q2,2,0,2,2,.8,1,1\r\n")},
              {"game/LUMAFIX.DAT", SavedDataFile({2, 0, 2, 2, 0.8, 1, 1})}},
             "a FIFO as the script");

  // No script, and a FIFO at the record's name, where a run that makes the
  // script says so: known before any change.
  fs::remove("game/config.cfg");
  fs::remove("game/lumafix.und");
  MakeFifo("game/lumafix.und");
  const Entries fourth_before = Snapshot(dir.path());
  // Other settings than the run before, whose patch archive would change.
  const RunResult fourth =
      RunLumafix(dir.path() + "/game", {"#q2,2,0,2,2.5,.9,1,1"});
  EXPECT_EQ(fourth.exit_code, 255);
  EXPECT_EQ(fourth.output,
            "\r\nFile already exists in module LUMAFIX  at address "
            "0004:003A\r\n");
  EXPECT_EQ(fourth.error, "lumafix: lumafix.und: File exists\n");
  ExpectTree(fourth_before, Snapshot(dir.path()),
             {{"game/lumafix.ini", FileEntry("Q2,2,0,2,2.5,.9,1,1\r\n")},
              {"game/LUMAFIX.DAT", SavedDataFile({2, 0, 2, 2.5, 0.9, 1, 1})}},
             "a FIFO at the record's name");
}

// A link at one of the run's own temporary names, to a file, to a folder or
// to nothing, is what a stopped run left: it is removed as its files are,
// never followed, and the run is as it would be without it.
TEST(HostileDirectoryTest, ALinkAtATemporarysNameIsRemovedNotFollowed) {
  Settings q2 = kSaved;
  q2.game = 2;
  const auto make_game = [&] {
    MakeGame();
    WriteFile("game/LUMAFIX.DAT", testing::SyntheticDataFile(q2));
    WriteFile("game/config.cfg", "bind a b\n");
    WriteFile("game/autoexec.cfg", "exec my.cfg\n");
    WriteFile("outside/file", "the player's");
    fs::create_directories("outside/folder");
    WriteFile("outside/folder/inside", "kept");
  };
  const std::vector<std::string> arguments = {"#q2,2,0,2,2,.8,1,1"};
  RunResult whole;
  Entries whole_tree;
  {
    TempDir dir;
    make_game();
    whole = RunLumafix(dir.path() + "/game", arguments);
    ASSERT_EQ(whole.exit_code, 0) << whole.output << whole.error;
    whole_tree = Snapshot(dir.path());
  }
  for (const char* name :
       {"config.lm$", "config.lm~", "autoexec.lm$", "autoexec.lm~",
        "paknew.lm$", "lumafix.lm$", "CONFIG.LM$", "PakNew.Lm$"}) {
    for (const char* target :
         {"../outside/file", "../outside/folder", "../outside/nothing"}) {
      const std::string what = std::string(name) + " -> " + target;
      TempDir dir;
      make_game();
      fs::create_symlink(target, std::string("game/") + name);
      const RunResult result = RunLumafix(dir.path() + "/game", arguments);
      EXPECT_EQ(result.exit_code, 0) << what << "\n" << result.error;
      EXPECT_EQ(result.output, whole.output) << what;
      EXPECT_EQ(result.error, whole.error) << what;
      EXPECT_EQ(Snapshot(dir.path()), whole_tree) << what;
    }
  }
}

// LUMAFIX.INI, which an inline command line replaces, is a link: replaced,
// the player's link would be gone. The run refuses before it changes
// anything.
TEST(HostileDirectoryTest, ALinkAtTheIniFileIsRefused) {
  for (const char* name : {"LUMAFIX.INI", "lumafix.ini", "Lumafix.Ini"}) {
    for (const char* target :
         {"../outside/file", "../outside", "../outside/nothing"}) {
      const std::string what = std::string(name) + " -> " + target;
      TempDir dir;
      MakeGame();
      WriteFile("outside/file", "X,1,0,1,2,.8,1,0\r\n");
      fs::create_symlink(target, std::string("game/") + name);
      const Entries before = Snapshot(dir.path());
      const RunResult result =
          RunLumafix(dir.path() + "/game", {"#x,1,0,1,1.5,.95,3,1"});
      EXPECT_EQ(result.exit_code, 1) << what;
      EXPECT_EQ(result.output, std::string(name) +
                                   " is a link: lumafix replaces only plain "
                                   "files\r\n")
          << what;
      EXPECT_EQ(result.error, "") << what;
      EXPECT_EQ(Snapshot(dir.path()), before) << what;
    }
  }
}

TEST(HostileDirectoryTest, ALateFailureLeavesNoNewArchive) {
  std::string nan_block = testing::SyntheticDataFile(
      {1, 0, 1, std::numeric_limits<double>::quiet_NaN(), 0.9, 3, 1});
  const std::string earlier = TemplateArchive('E');
  struct Late {
    const char* what;
    std::vector<std::string> arguments;
    std::string input;
    const char* report;
    std::string saved;  // the data file afterwards
  } lates[] = {
      {"intensity 0",
       {"#x,1,0,1,0,.9,1,1"},
       "",
       "Division by zero in module LUMAFIX  at address 0009:000B",
       testing::SyntheticDataFile({1, 0, 1, 0, 0.9, 1, 1})},
      {"intensity -2",
       {"#x,1,0,1,-2,.9,1,1"},
       "",
       "Division by zero in module LUMAFIX  at address 0009:000B",
       testing::SyntheticDataFile({1, 0, 1, -2, 0.9, 1, 1})},
      {"intensity 1e308",
       {"#x,1,0,1,1e308,.9,1,1"},
       "",
       "Overflow in module LUMAFIX  at address 0009:0006",
       testing::SyntheticDataFile({1, 0, 1, 1e308, 0.9, 1, 1})},
      {"a NaN in the saved block",
       {},
       "y\n",
       "Overflow in module LUMAFIX  at address 0009:0006",
       nan_block},
  };
  for (const Late& late : lates) {
    for (const bool reused : {false, true}) {
      TempDir dir;
      MakeGame();
      if (late.input == "y\n") WriteFile("game/LUMAFIX.DAT", nan_block);
      if (reused) WriteFile("game/pak1.pak", earlier);
      const Entries before = Snapshot(dir.path());
      const RunResult result =
          RunLumafix(dir.path() + "/game", late.arguments, late.input);
      const std::string what =
          std::string(late.what) + (reused ? ", earlier archive" : "");
      EXPECT_EQ(result.exit_code, 255) << what;
      EXPECT_NE(result.output.find("\r\n" + std::string(late.report) + "\r\n"),
                std::string::npos)
          << what << "\n"
          << result.output;
      Entries changes = {{"game/LUMAFIX.DAT", FileEntry(late.saved)}};
      if (!late.arguments.empty()) {
        changes["game/lumafix.ini"] =
            FileEntry(UpperAscii(late.arguments[0].substr(1)) + "\r\n");
      }
      ExpectTree(before, Snapshot(dir.path()), changes, what);
    }
  }
}

// Every file the programs create is created as a new file: a link planted
// at its name just before the create makes the create fail (or, for a
// companion's temporary, another name be taken), and what the link leads
// to is left as it was.
TEST(HostileDirectoryTest, ALinkPlantedJustBeforeACreateIsNotWrittenThrough) {
  struct Create {
    const char* name;  // the file created
    std::string program;
    std::vector<std::string> arguments;
    int exit_code;  // 255 for the run-time error; 0 for another name taken
  } creates[] = {
      // Named in lower case, as the game's archive is.
      {"paknew.lm$", testing::LumafixBinary(), {"#x,1,0,1,1.5,.95,3,1"}, 255},
      {"lumafix.lm$", testing::LumafixBinary(), {"#x,1,0,1,1.5,.95,3,1"}, 255},
      {"CONFIG.LM$", testing::LumafixBinary(), {"#x,2,0,1,2,.8,1,1"}, 255},
      {"LUMAFIX.DAT.lm$", testing::MkdatBinary(), {"--quake", "."}, 0},
  };
  for (const Create& c : creates) {
    TempDir dir;
    MakeGame();
    WriteFile("game/pak0.pak",
              BuildPak({{"gfx/palette.lmp", testing::SyntheticPalette(5)}}));
    WriteFile("game/CONFIG.CFG", "name me\r\n");
    WriteFile("game/victim", "the player's");
    RunOptions options;
    options.program = c.program;
    options.environment = {
        std::string("LD_PRELOAD=") + LUMAFIX_PLANT_LINK_LIBRARY,
        std::string("LUMAFIX_TEST_PLANT_NAME=") + c.name,
        "LUMAFIX_TEST_PLANT_VICTIM=" + dir.path() + "/game/victim",
        "ASAN_OPTIONS=verify_asan_link_order=0"};
    const RunResult result =
        RunLumafix(dir.path() + "/game", c.arguments, "", options);
    EXPECT_EQ(result.exit_code, c.exit_code)
        << c.name << ": " << result.output << result.error;
    EXPECT_EQ(testing::ReadFile("game/victim"), "the player's") << c.name;
    // The planted name is not the program's to remove.
    EXPECT_TRUE(fs::equivalent("game/" + std::string(c.name), "game/victim"))
        << c.name;
  }
}

// A patch archive of an earlier run is reused through a copy, made as a new
// file: a link planted at the copy's name just before it is made stops the
// run, and neither the link's file nor the archive is written.
TEST(HostileDirectoryTest,
     ALinkPlantedAtTheReusedArchivesCopyIsNotWrittenThrough) {
  TempDir dir;
  MakeGame();
  WriteFile("game/pak0.pak", BuildPak({{"gfx/pop.lmp", "pop"}}));
  WriteFile("game/pak1.pak", TemplateArchive('E'));
  WriteFile("game/victim", "the player's");
  const Entries before = Snapshot(dir.path());
  RunOptions options;
  options.environment = {
      std::string("LD_PRELOAD=") + LUMAFIX_PLANT_LINK_LIBRARY,
      "LUMAFIX_TEST_PLANT_NAME=paknew.lm$",
      "LUMAFIX_TEST_PLANT_VICTIM=" + dir.path() + "/game/victim",
      "ASAN_OPTIONS=verify_asan_link_order=0"};
  const RunResult result =
      RunLumafix(dir.path() + "/game", {"#x,1,0,1,1.5,.95,3,1"}, "", options);
  EXPECT_EQ(result.exit_code, 255) << result.output << result.error;
  EXPECT_EQ(result.error, "lumafix: paknew.lm$: File exists\n");
  Entries after = Snapshot(dir.path());
  EXPECT_TRUE(fs::equivalent("game/paknew.lm$", "game/victim"));
  after.erase("game/paknew.lm$");
  ExpectTree(before, after,
             {{"game/lumafix.ini", kIni},
              {"game/LUMAFIX.DAT", SavedDataFile({1, 0, 1, 1.5, 0.95, 3, 1})}},
             "a link at the copy's name");
}

// A reused patch archive takes the spelling the program creates names in
// (pak1.pak beside pak0.pak); where something else already holds that
// spelling, the rename cannot be made, and the run must know it before it
// changes anything: the renderer library is written first in the commit.
TEST(HostileDirectoryTest, AReusedArchivesNewSpellingHeldIsKnownFirst) {
  Settings q2 = kSaved;
  q2.game = 2;
  const std::string earlier(static_cast<std::size_t>(kQuake2TemplateSize), 'E');
  struct Holder {
    const char* what;
    std::function<void()> plant;
  } holders[] = {
      {"a FIFO", [] { MakeFifo("game/pak1.pak"); }},
      {"a directory", [] { fs::create_directory("game/pak1.pak"); }},
      {"a dangling link",
       [] { fs::create_symlink("../outside/nothing", "game/pak1.pak"); }},
  };
  for (const Holder& holder : holders) {
    TempDir dir;
    MakeGame();
    WriteFile("game/LUMAFIX.DAT", testing::SyntheticDataFile(q2));
    WriteFile("REF_GL.DLL", testing::SyntheticRendererLibrary());
    WriteFile("game/config.cfg", "bind a b\n");
    WriteFile("game/PAK1.PAK", earlier);
    holder.plant();
    const Entries before = Snapshot(dir.path());
    const RunResult result =
        RunLumafix(dir.path() + "/game", {"#q2,2,2,2,2,.8,1,1"});
    EXPECT_EQ(result.exit_code, 255) << holder.what;
    EXPECT_EQ(result.output,
              "\r\nFile already exists in module LUMAFIX  at address "
              "000A:003A\r\n")
        << holder.what;
    EXPECT_EQ(result.error, "lumafix: pak1.pak: File exists\n") << holder.what;
    ExpectTree(before, Snapshot(dir.path()),
               {{"game/lumafix.ini", FileEntry("Q2,2,2,2,2,.8,1,1\r\n")},
                {"game/LUMAFIX.DAT", SavedDataFile({2, 2, 2, 2, 0.8, 1, 1})}},
               holder.what);
  }
  // An archive of the other spelling is a second archive in slot 1: which
  // of the two the game loads depends on its system, so the run refuses.
  TempDir dir;
  MakeGame();
  WriteFile("game/LUMAFIX.DAT", testing::SyntheticDataFile(q2));
  WriteFile("game/PAK1.PAK", earlier);
  WriteFile("game/pak1.pak", "a mod");
  const Entries before = Snapshot(dir.path());
  const RunResult result =
      RunLumafix(dir.path() + "/game", {"#q2,2,0,2,2,.8,1,1"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.output,
            "PAK1.PAK and pak1.pak both exist: keep one of them, then run "
            "lumafix again\r\n");
  ExpectTree(before, Snapshot(dir.path()),
             {{"game/lumafix.ini", FileEntry("Q2,2,0,2,2,.8,1,1\r\n")},
              {"game/LUMAFIX.DAT", SavedDataFile({2, 0, 2, 2, 0.8, 1, 1})}},
             "two spellings of slot 1");
}

// The dialogue may wait for minutes: an archive another program adds in
// the meantime is seen, and the patch archive goes above it.
TEST(HostileDirectoryTest, AnArchiveAddedWhileTheDialogueWaitsIsSeen) {
  TempDir dir;
  MakeGame();
  WriteFile("game/pak0.pak", BuildPak({{"gfx/pop.lmp", "pop"}}));
  RunOptions options;
  options.environment = {
      std::string("LD_PRELOAD=") + LUMAFIX_ADD_AT_READ_LIBRARY,
      "LUMAFIX_TEST_ADD_AT_READ=pak1.pak",
      "ASAN_OPTIONS=verify_asan_link_order=0"};
  const RunResult result = RunLumafix(dir.path() + "/game", {}, "y\n", options);
  ASSERT_EQ(result.exit_code, 0) << result.output << result.error;
  const std::string done = "pak2.pak created.\r\n";
  EXPECT_EQ(result.output.substr(result.output.size() -
                                 std::min(result.output.size(), done.size())),
            done);
  EXPECT_EQ(testing::ReadFile("game/pak1.pak"), "added");
  EXPECT_EQ(testing::ReadFile("game/pak2.pak").size(),
            static_cast<std::size_t>(kSmallTemplateSize));
}

TEST(HostileDirectoryTest, ASecondRunInTheDirectoryIsRefused) {
  TempDir dir;
  MakeGame();
  // This process holds the directory's lock as a running lumafix would.
  const int lock = ::open("game", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  const Entries before = Snapshot(dir.path());
  const RunResult result =
      RunLumafix(dir.path() + "/game", {"#x,1,0,1,1.5,.95,3,1"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.output, "Lumafix is already running in this directory\r\n");
  EXPECT_EQ(Snapshot(dir.path()), before);
  ::close(lock);
  const RunResult after =
      RunLumafix(dir.path() + "/game", {"#x,1,0,1,1.5,.95,3,1"});
  EXPECT_EQ(after.output, "pak1.pak created.\r\n");
}

// lumafix-mkdat's -o: only a regular, writable file with the data file's
// layout is replaced.
TEST(HostileDirectoryTest, MkdatTargets) {
  TempDir dir;
  fs::create_directories("id1");
  fs::create_directories("outside");
  const auto mkdat = [&](const std::vector<std::string>& arguments,
                         RunOptions options = {}) {
    options.program = testing::MkdatBinary();
    return RunLumafix(dir.path(), arguments, "", options);
  };
  WriteFile("id1/pak0.pak",
            BuildPak({{"gfx/palette.lmp", testing::SyntheticPalette(5)}}));
  ASSERT_EQ(mkdat({"--quake", "id1", "-o", "good.dat"}).exit_code, 0);
  const std::string good = testing::ReadFile("good.dat");
  WriteFile("notes.txt", "my notes");
  // A text of the data file's exact length.
  WriteFile("text.dat", std::string(98750, 'x'));
  WriteFile("readonly.dat", good);
  testing::MakeReadOnly("readonly.dat");
  fs::create_symlink("outside/target.dat", "link.dat");
  WriteFile("outside/target.dat", good);
  MakeFifo("fifo.dat");
  MakeFifo("id1/fifo.pak");
  struct Target {
    std::vector<std::string> arguments;
    std::string error;
  } targets[] = {
      {{"--quake", "id1", "-o", "id1/pak0.pak"},
       "id1/pak0.pak: not a data file; it is left as it is (name another "
       "file with -o)"},
      {{"--quake", "id1", "-o", "notes.txt"},
       "notes.txt: not a data file; it is left as it is (name another file "
       "with -o)"},
      {{"--quake", "id1", "-o", "text.dat"},
       "text.dat: not a data file; it is left as it is (name another file "
       "with -o)"},
      {{"--quake", "id1", "-o", "readonly.dat"}, "readonly.dat: read-only"},
      {{"--quake", "id1", "-o", "link.dat"},
       "link.dat: a link, which is not written through"},
      {{"--quake", "id1", "-o", "fifo.dat"}, "fifo.dat: not a regular file"},
      {{"--quake", "id1", "-o", "/dev/null"}, "/dev/null: not a regular file"},
      {{"--quake", "id1/fifo.pak", "-o", "new.dat"},
       "id1/fifo.pak: cannot open the archive (not a regular file)"},
  };
  for (const Target& target : targets) {
    const Entries before = Snapshot(dir.path());
    const RunResult result = mkdat(target.arguments);
    EXPECT_EQ(result.signal, 0) << target.error;
    EXPECT_EQ(result.exit_code, 1) << target.error;
    EXPECT_EQ(result.error, "lumafix-mkdat: " + target.error + "\n");
    EXPECT_EQ(Snapshot(dir.path()), before) << target.error;
  }
  // A data file is updated in place; with the output closed its bytes are
  // still only the data file's.
  const Entries before = Snapshot(dir.path());
  RunOptions closed;
  closed.close_output = true;
  EXPECT_EQ(mkdat({"--quake", "id1", "-o", "good.dat"}, closed).exit_code, 0);
  EXPECT_EQ(Snapshot(dir.path()), before);

  // A write that fails leaves no half-written file behind, under either
  // name.
  RunOptions small_disk;
  small_disk.file_size_limit = 4096;
  const RunResult full = mkdat({"--quake", "id1", "-o", "new.dat"}, small_disk);
  EXPECT_EQ(full.exit_code, 1);
  EXPECT_EQ(full.error.rfind("lumafix-mkdat: new.dat: cannot write the data "
                             "file (new.dat: ",
                             0),
            0u)
      << full.error;
  EXPECT_EQ(Snapshot(dir.path()), before);

  // A link at the temporary's name is what a stopped run left: it is
  // removed, never written through. A file of another name beside it is
  // the player's, and stays.
  WriteFile("outside/victim", "the player's");
  fs::create_symlink("outside/victim", "good.dat.lm$");
  WriteFile("good.dat.new", "notes");
  EXPECT_EQ(mkdat({"--quake", "id1", "-o", "good.dat"}).exit_code, 0);
  EXPECT_EQ(testing::ReadFile("outside/victim"), "the player's");
  EXPECT_FALSE(fs::exists(fs::symlink_status("good.dat.lm$")));
  EXPECT_EQ(testing::ReadFile("good.dat.new"), "notes");
  EXPECT_FALSE(fs::exists(fs::symlink_status("good.dat.1.lm$")));
  fs::remove("good.dat.new");

  // -o names the file written, whatever else is there.
  WriteFile("LUMAFIX.DAT", good);
  const Entries with_data_file = Snapshot(dir.path());
  EXPECT_EQ(mkdat({"--quake", "id1", "-o", "other.dat"}).exit_code, 0);
  Entries after = Snapshot(dir.path());
  EXPECT_EQ(after.erase("other.dat"), 1u);
  EXPECT_EQ(after, with_data_file);
}

}  // namespace
}  // namespace lumafix
