// lumafix --undo in whole runs: after runs with other settings the game is
// the player's again, byte for byte, for each game; what the player
// changed since stays; a second undo finds nothing to do.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "datafile/data_file.h"
#include "driver/dos_name.h"
#include "settings/settings.h"
#include "tests/test_helpers.h"

namespace lumafix {
namespace {

using testing::Differences;
using testing::ReadFile;
using testing::ReadTree;
using testing::RunLumafix;
using testing::RunOptions;
using testing::TempDir;
using testing::WithoutCr;
using testing::WriteFile;
using Files = std::map<std::string, std::string>;
namespace fs = std::filesystem;

const char kNothing[] =
    "Nothing to undo here: no patch archive of lumafix's, and no file it "
    "changed that it can put back\r\n";

// The tree without what an undo keeps of the runs: the data file's
// settings and the INI file the inline settings went through.
Files WithoutSettings(Files tree) {
  for (auto it = tree.begin(); it != tree.end();) {
    const std::string name = fs::path(it->first).filename().string();
    if (SameNameIgnoringCase(name, "LUMAFIX.INI")) {
      it = tree.erase(it);
      continue;
    }
    if (name == "LUMAFIX.DAT") {
      it->second.replace(static_cast<std::size_t>(kSettingsBlockPos) - 1,
                         kSettingsBlockSize,
                         std::string(kSettingsBlockSize, '\0'));
    }
    ++it;
  }
  return tree;
}

// A library whose default intensity reads 1, as the player (or another
// tool) set it: no run of lumafix's changed it.
std::string PlayersLibrary() {
  std::string library = testing::SyntheticRendererLibrary();
  library.replace(160687, 5,
                  std::string("\0"
                              "1\0\0\0",
                              5));
  return library;
}

struct Game {
  const char* what;
  const char* folder;
  Files files;  // below the install
  std::vector<std::string> runs;
  std::string undo_output;
};

TEST(UndoTest, TwoRunsAndTheUndoLeaveTheGameAsThePlayerHadIt) {
  const std::string data = testing::SyntheticDataFile({1, 0, 1, 1, 1, 1, 1});
  const Game games[] = {
      {"Quake 1",
       "id1",
       {{"id1/pak0.pak", "0"},
        {"id1/pak1.pak", "1"},
        {"id1/config.cfg", "bind a b\n"}},
       {"#a,1,0,1,1.5,.95,3,1", "#b,1,0,1,2,.8,1,0"},
       "pak2.pak removed.\r\n"
       "LUMAFIX.DAT and lumafix.ini stay: they hold your settings.\r\n"},
      {"Hexen 2, whose archives keep their slots",
       "data1",
       {{"data1/pak0.pak", "0"}, {"data1/pak2.pak", "2"}},
       {"#a,3,0,1,1.5,.95,3,1", "#b,3,0,1,2,.8,1,0"},
       "pak3.pak removed.\r\n"
       "LUMAFIX.DAT and lumafix.ini stay: they hold your settings.\r\n"},
      {"Quake 2 with the original engine",
       "baseq2",
       {{"ref_gl.dll", testing::ShippedRendererLibrary()},
        {"baseq2/pak0.pak", "0"},
        {"baseq2/config.cfg",
         "bind a +attack\r\nset vid_gamma \"1\"\r\nset intensity "
         "\"2\"\r\nset gl_modulate \"1\"\r\nname me\r\n"},
        {"baseq2/autoexec.cfg", "exec my.cfg\r\nset intensity 2\r\n"}},
       {"#a,2,1,2,2,.8,1,1", "#b,2,1.5,1.5,2.5,.9,3,1"},
       "pak1.pak removed.\r\n"
       "config.cfg restored from config.lmf.\r\n"
       "autoexec.cfg restored from autoexec.lmf.\r\n"
       "../ref_gl.dll: its default intensity is 2 again, as before lumafix.\r\n"
       "LUMAFIX.DAT and lumafix.ini stay: they hold your settings.\r\n"},
      {"Quake 2 without scripts before the first run",
       "baseq2",
       {{"ref_gl.dll", testing::ShippedRendererLibrary()},
        {"baseq2/pak0.pak", "0"}},
       {"#a,2,0,2,2,.8,1,1", "#b,2,0,0,2.5,.9,3,1"},
       "pak1.pak removed.\r\n"
       "config.cfg removed: lumafix had made it.\r\n"
       "LUMAFIX.DAT and lumafix.ini stay: they hold your settings.\r\n"},
      {"Yamagi Quake II without an autoexec.cfg",
       "baseq2",
       {{"ref_gl1.so", "library"},
        {"baseq2/pak0.pak", "0"},
        {"baseq2/config.cfg", "bind a b\nset vid_gamma \"1\"\n"}},
       {"#a,2,1,2,2,.8,1,1", "#b,2,0,0,2.5,.9,3,1"},
       "pak1.pak removed.\r\n"
       "config.cfg restored from config.lmf.\r\n"
       "autoexec.cfg removed: lumafix had made it.\r\n"
       "LUMAFIX.DAT and lumafix.ini stay: they hold your settings.\r\n"},
  };
  for (const Game& game : games) {
    TempDir dir;
    fs::create_directories(game.folder);
    fs::create_directories("home");
    WriteFile(std::string(game.folder) + "/LUMAFIX.DAT", data);
    for (const auto& [path, bytes] : game.files) WriteFile(path, bytes);
    RunOptions options;
    options.environment = {"HOME=" + dir.path() + "/home"};
    const std::string folder = dir.path() + "/" + game.folder;
    const Files before = ReadTree(dir.path());
    for (const std::string& run : game.runs) {
      const auto result = RunLumafix(folder, {run}, "", options);
      ASSERT_EQ(result.exit_code, 0) << game.what << result.output;
    }
    ASSERT_NE(WithoutSettings(ReadTree(dir.path())), WithoutSettings(before));
    const auto undo = RunLumafix(folder, {"--undo"}, "", options);
    EXPECT_EQ(undo.exit_code, 0) << game.what;
    EXPECT_EQ(undo.output, game.undo_output) << game.what;
    EXPECT_EQ(WithoutCr(undo.error), "") << game.what;
    EXPECT_EQ(WithoutSettings(ReadTree(dir.path())), WithoutSettings(before))
        << game.what;
    const auto again = RunLumafix(folder, {"--undo"}, "", options);
    EXPECT_EQ(again.exit_code, 0) << game.what;
    EXPECT_EQ(again.output, kNothing) << game.what;
  }
}

// The archives above lumafix's own move down one slot; a gap of the
// player's, or one a run closed, stays as it is.
TEST(UndoTest, TheArchivesAboveMoveDown) {
  TempDir dir;
  const std::string data = testing::SyntheticDataFile({1, 0, 1, 1, 1, 1, 1});
  WriteFile("LUMAFIX.DAT", data);
  WriteFile("PAK0.PAK", "0");
  WriteFile("PAK1.PAK", "1");
  ASSERT_EQ(RunLumafix(dir.path(), {"#a,1,0,1,1.5,.95,3,1"}).exit_code, 0);
  // The player adds two archives above the patch archive, PAK2.PAK.
  WriteFile("PAK3.PAK", "3");
  WriteFile("PAK4.PAK", "4");
  const auto undo = RunLumafix(dir.path(), {"--undo"});
  EXPECT_EQ(undo.output,
            "PAK2.PAK removed.\r\n"
            "PAK3.PAK is now PAK2.PAK.\r\n"
            "PAK4.PAK is now PAK3.PAK.\r\n"
            "Archives that a run renumbered to close a gap keep their "
            "numbers.\r\n"
            "LUMAFIX.DAT and LUMAFIX.INI stay: they hold your settings.\r\n");
  EXPECT_EQ(testing::ListDirectory(dir.path()),
            (std::vector<std::string>{"LUMAFIX.DAT", "LUMAFIX.INI", "PAK0.PAK",
                                      "PAK1.PAK", "PAK2.PAK", "PAK3.PAK"}));
  EXPECT_EQ(ReadFile("PAK2.PAK"), "3");
  EXPECT_EQ(ReadFile("PAK3.PAK"), "4");
}

// A library whose default intensity field held no number text (NULs) gets
// that field back, and the undo says so without a number it cannot name.
TEST(UndoTest, ALibraryFieldOfNoNumberTextIsPutBackAsItWas) {
  TempDir dir;
  fs::create_directories("baseq2");
  std::string library = testing::SyntheticRendererLibrary();
  library.replace(160687, 5, std::string(5, '\0'));
  WriteFile("ref_gl.dll", library);
  WriteFile("baseq2/LUMAFIX.DAT",
            testing::SyntheticDataFile({1, 0, 1, 1, 1, 1, 1}));
  WriteFile("baseq2/pak0.pak", "0");
  const std::string folder = dir.path() + "/baseq2";
  ASSERT_EQ(RunLumafix(folder, {"#a,2,1.5,2,2,.8,1,1"}).exit_code, 0);
  ASSERT_NE(ReadFile("ref_gl.dll"), library);
  const auto undo = RunLumafix(folder, {"--undo"});
  EXPECT_EQ(undo.exit_code, 0);
  EXPECT_NE(undo.output.find("../ref_gl.dll: its default intensity field "
                             "holds again what it held before lumafix.\r\n"),
            std::string::npos)
      << undo.output;
  EXPECT_EQ(ReadFile("ref_gl.dll"), library);
}

// A script the player changed since is left with its backup, only
// lumafix's values in it put back, and said so; the rest is undone.
TEST(UndoTest, AScriptChangedSinceIsLeftWithItsBackup) {
  TempDir dir;
  fs::create_directories("baseq2");
  WriteFile("ref_gl.dll", testing::ShippedRendererLibrary());
  WriteFile("baseq2/LUMAFIX.DAT",
            testing::SyntheticDataFile({1, 0, 1, 1, 1, 1, 1}));
  WriteFile("baseq2/pak0.pak", "0");
  WriteFile("baseq2/config.cfg", "bind a b\r\nset vid_gamma \"1\"\r\n");
  WriteFile("baseq2/autoexec.cfg", "exec my.cfg\r\n");
  const std::string folder = dir.path() + "/baseq2";
  ASSERT_EQ(RunLumafix(folder, {"#a,2,0,2,2,.8,1,1"}).exit_code, 0);
  const std::string edited = ReadFile("baseq2/config.cfg") + "bind q quit\r\n";
  WriteFile("baseq2/config.cfg", edited);
  const auto undo = RunLumafix(folder, {"--undo"});
  EXPECT_EQ(undo.exit_code, 0);
  EXPECT_EQ(undo.output,
            "pak1.pak removed.\r\n"
            "config.cfg: vid_gamma 1, as before lumafix.\r\n"
            "config.cfg: gl_modulate removed (not set before lumafix).\r\n"
            "autoexec.cfg restored from autoexec.lmf.\r\n"
            "LUMAFIX.DAT and lumafix.ini stay: they hold your settings.\r\n");
  EXPECT_EQ(WithoutCr(undo.error),
            "lumafix: config.cfg has changed since lumafix wrote it: only "
            "lumafix's values in it were put back, and config.lmf is kept\n");
  // The player's edit stays, and lumafix's values in the script are the
  // player's again.
  EXPECT_EQ(ReadFile("baseq2/config.cfg"),
            "bind a b\r\nset vid_gamma 1 \r\nbind q quit\r\n");
  EXPECT_EQ(ReadFile("baseq2/config.lmf"),
            "bind a b\r\nset vid_gamma \"1\"\r\n");
  EXPECT_EQ(ReadFile("baseq2/autoexec.cfg"), "exec my.cfg\r\n");
  const auto again = RunLumafix(folder, {"--undo"});
  EXPECT_EQ(again.output, kNothing);
  EXPECT_EQ(WithoutCr(again.error),
            "lumafix: config.cfg has changed since lumafix wrote it: it is "
            "left as it is, and config.lmf is kept\n");
}

TEST(UndoTest, IsRefusedWhereARunWouldBe) {
  const struct {
    const char* what;
    Files files;
    const char* output;
  } cases[] = {
      {"no game here", {}, nullptr},
      {"no data file", {{"pak0.pak", "0"}}, "Cannot find LUmafix.dat\r\n"},
      {"a script in two spellings",
       {{"pak0.pak", "0"},
        {"config.cfg", "a"},
        {"CONFIG.CFG", "b"},
        {"LUMAFIX.DAT", testing::SyntheticDataFile({2, 0, 1, 1, 1, 1, 1})}},
       "CONFIG.CFG and config.cfg both exist: keep one of them, then run "
       "lumafix again\r\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    for (const auto& [path, bytes] : c.files) WriteFile(path, bytes);
    const Files before = ReadTree(dir.path());
    const auto result = RunLumafix(dir.path(), {"--undo"});
    EXPECT_EQ(result.exit_code, 1) << c.what;
    if (c.output != nullptr) {
      EXPECT_EQ(result.output, c.output) << c.what;
    }
    EXPECT_EQ(ReadTree(dir.path()), before) << c.what;
  }
}

// A Quake 2 folder with `engine_file` beside baseq2 ("" for none), a data
// file holding every game, pak0.pak and the player's `scripts`; HOME is a
// folder of the test's, without a port's own autoexec.cfg.
RunOptions MakeQuake2Folder(const TempDir& dir, const std::string& engine_file,
                            const Files& scripts) {
  fs::create_directories("baseq2");
  fs::create_directories("home");
  if (!engine_file.empty()) WriteFile(engine_file, "library");
  WriteFile("baseq2/LUMAFIX.DAT",
            testing::SyntheticDataFile({2, 0, 1, 1, 1, 1, 1}));
  WriteFile("baseq2/pak0.pak", "0");
  for (const auto& [name, bytes] : scripts) WriteFile("baseq2/" + name, bytes);
  RunOptions options;
  options.environment = {"HOME=" + dir.path() + "/home"};
  return options;
}

// Something other than a file at a backup's name (a directory, a FIFO, a
// link of any kind) is refused before any change: the script it would put
// back is never left with lumafix's lines unsaid.
TEST(UndoTest, WhatIsNoFileAtABackupsNameIsRefusedFirst) {
  const struct {
    const char* what;
    void (*make)();
    int exit_code;
    const char* output;
    const char* error;
  } cases[] = {
      {"a directory", [] { fs::create_directory("baseq2/config.lmf"); }, 255,
       "\r\nFile already exists in module LUMAFIX  at address 0004:003A\r\n",
       "lumafix: config.lmf: File exists\n"},
      {"a FIFO", [] { ASSERT_EQ(::mkfifo("baseq2/config.lmf", 0644), 0); }, 255,
       "\r\nFile already exists in module LUMAFIX  at address 0004:003A\r\n",
       "lumafix: config.lmf: File exists\n"},
      {"a link to a file",
       [] {
         WriteFile("elsewhere.cfg", "bind a b\r\n");
         fs::create_symlink("../elsewhere.cfg", "baseq2/config.lmf");
       },
       1, "config.lmf is a link: lumafix replaces only plain files\r\n", ""},
      {"a link to nothing",
       [] { fs::create_symlink("nothing.cfg", "baseq2/config.lmf"); }, 1,
       "config.lmf is a link: lumafix replaces only plain files\r\n", ""},
      {"a link to a directory",
       [] { fs::create_directory_symlink("..", "baseq2/config.lmf"); }, 1,
       "config.lmf is a link: lumafix replaces only plain files\r\n", ""},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const RunOptions options = MakeQuake2Folder(
        dir, "",
        {{"config.cfg", "bind a b\r\nset vid_gamma 1\r\n"},
         {"autoexec.cfg", "exec my.cfg\r\nset intensity 2\r\n"}});
    WriteFile("ref_gl.dll", testing::ShippedRendererLibrary());
    const std::string folder = dir.path() + "/baseq2";
    ASSERT_EQ(RunLumafix(folder, {"#a,2,0,1,2,.8,1,1"}, "", options).exit_code,
              0)
        << c.what;
    fs::remove("baseq2/config.lmf");
    c.make();
    const auto before = testing::Snapshot(dir.path());
    const auto undo = RunLumafix(folder, {"--undo"}, "", options);
    EXPECT_EQ(undo.output, c.output) << c.what;
    EXPECT_EQ(WithoutCr(undo.error), c.error) << c.what;
    EXPECT_EQ(undo.exit_code, c.exit_code) << c.what;
    EXPECT_EQ(Differences(testing::Snapshot(dir.path()), before), "") << c.what;
  }
}

// A directory or a FIFO at the record's name, where a run refuses to write
// one, is refused by the undo too, before any change: an undo that went on
// as in a folder without a record would leave the autoexec.cfg a run made,
// lumafix's values in it, and report success.
TEST(UndoTest, WhatIsNoFileAtTheRecordsNameIsRefusedFirst) {
  const struct {
    const char* what;
    void (*make)();
  } cases[] = {
      {"a directory", [] { fs::create_directory("baseq2/lumafix.und"); }},
      {"a FIFO", [] { ASSERT_EQ(::mkfifo("baseq2/lumafix.und", 0644), 0); }},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const RunOptions options =
        MakeQuake2Folder(dir, "ref_gl3.so", {{"config.cfg", "bind a b\n"}});
    const std::string folder = dir.path() + "/baseq2";
    ASSERT_EQ(RunLumafix(folder, {"#a,2,0,1,2,.8,1,1"}, "", options).exit_code,
              0)
        << c.what;
    ASSERT_TRUE(fs::remove("baseq2/lumafix.und")) << c.what;
    c.make();
    const auto before = testing::Snapshot(dir.path());
    const auto undo = RunLumafix(folder, {"--undo"}, "", options);
    EXPECT_EQ(undo.output,
              "\r\nFile already exists in module LUMAFIX  at address "
              "0004:003A\r\n")
        << c.what;
    EXPECT_EQ(WithoutCr(undo.error), "lumafix: lumafix.und: File exists\n")
        << c.what;
    EXPECT_EQ(undo.exit_code, 255) << c.what;
    EXPECT_EQ(Differences(testing::Snapshot(dir.path()), before), "") << c.what;
  }
}

// A record that is not as lumafix writes it is refused by the run and the
// undo alike, with the number of its first line that is not, and nothing
// changes but the settings a run saves; one as lumafix writes it, with CR
// LF line ends too, is taken.
TEST(UndoTest, ARecordLumafixDidNotWriteIsRefused) {
  const std::string head =
      "lumafix record 1\nplayer yamagi vid_gamma -\nwrote yamagi vid_gamma "
      "1.25\n";
  const struct {
    std::string record;
    std::size_t bad_line;  // 0: taken
  } cases[] = {
      {"", 1},
      {"lumafix record 2\n", 1},
      {head + "player yamagi vid_gamma 1e400\n", 4},
      {head + "wrote yamagi vid_gamma nan\n", 4},
      {head + "player yamagi vid_gamma .9\n", 4},  // a second one
      {head + "player quake3 vid_gamma .9\n", 4},
      {head + "made pak0\n", 4},
      {head + "backed config autoexec\n", 4},
      {head + "renderer 00 32 00 00 0G\n", 4},
      {head + "renderer 00 32 00 00\n", 4},
      {head + "\n", 4},
      {"lumafix record 1\n" + std::string(1 << 20, '\n'), 1},  // too long
      {head + "read q2pro vid_gamma -\n", 4},  // nothing to take
      {head + "read q2pro gl1_intensity 1\n", 4},
      {head + "read q2pro vid_gamma 1.25 1\n", 4},
      {head + "made autoexec\nbacked config\n", 0},
      // An engine's entries in any order, one it read and then a run wrote
      // for it among them.
      {head + "read q2pro vid_gamma 1.25\nplayer q2pro vid_gamma .9\nread "
              "original vid_gamma 1.25\nwrote q2pro vid_gamma 1.25\n",
       0},
      {"lumafix record 1\r\nplayer yamagi vid_gamma -\r\nwrote yamagi "
       "vid_gamma 1.25\r\n",
       0},
  };
  for (const auto& c : cases) {
    const std::string what = c.record.substr(0, 80);
    TempDir dir;
    const RunOptions options =
        MakeQuake2Folder(dir, "ref_gl3.so", {{"config.cfg", "bind a b\n"}});
    const std::string folder = dir.path() + "/baseq2";
    WriteFile("baseq2/lumafix.und", c.record);
    for (const char* argument : {"#a,2,0,1,2,.8,1,1", "--undo"}) {
      const auto before = testing::Snapshot(dir.path());
      const auto run = RunLumafix(folder, {argument}, "", options);
      if (c.bad_line == 0) {
        EXPECT_EQ(run.exit_code, 0) << what << argument << run.error;
        continue;
      }
      EXPECT_EQ(run.exit_code, 1) << what << argument;
      EXPECT_EQ(WithoutCr(run.output),
                "lumafix.und is not a record lumafix wrote (line " +
                    std::to_string(c.bad_line) +
                    "): put back the one it wrote, or remove it (the undo "
                    "then cannot put back your engine's own saved "
                    "settings)\n")
          << what << argument;
      // The run has saved its settings, as it does before any file is
      // looked at.
      EXPECT_EQ(
          Differences(testing::Snapshot(dir.path()), before),
          argument[0] == '#' ? "baseq2/LUMAFIX.DAT baseq2/lumafix.ini " : "")
          << what << argument;
    }
  }
}

// A player's autoexec.cfg that only sets what lumafix sets, in the very
// form of lumafix's own lines: the run backs it up, and the undo puts it
// back rather than taking it for one lumafix made.
TEST(UndoTest, APlayersScriptInTheFormOfLumafixsLinesIsKept) {
  const struct {
    const char* what;
    const char* engine_file;
    const char* autoexec;
  } cases[] = {
      {"Yamagi Quake II, LF", "ref_gl3.so", "set vid_gamma 1.2\n"},
      {"Yamagi Quake II, CR LF", "ref_gl3.so", "set vid_gamma 1.2\r\n"},
      {"q2pro", "q2pro", "set vid_gamma 1\nset intensity 2\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const RunOptions options =
        MakeQuake2Folder(dir, c.engine_file, {{"autoexec.cfg", c.autoexec}});
    const std::string folder = dir.path() + "/baseq2";
    const Files before = ReadTree(dir.path());
    ASSERT_EQ(RunLumafix(folder, {"#a,2,1,2,2,.8,1,1"}, "", options).exit_code,
              0)
        << c.what;
    EXPECT_EQ(testing::FileExists("baseq2/autoexec.lmf")
                  ? ReadFile("baseq2/autoexec.lmf")
                  : "(no backup)",
              c.autoexec)
        << c.what;
    const auto undo = RunLumafix(folder, {"--undo"}, "", options);
    EXPECT_EQ(undo.exit_code, 0) << c.what;
    EXPECT_EQ(Differences(WithoutSettings(ReadTree(dir.path())),
                          WithoutSettings(before)),
              "")
        << c.what << "\n"
        << undo.output;
  }
}

// The data file's saved settings name another game than the folder holds
// (a LUMAFIX.DAT copied from id1 after a Quake 1 run): the undo puts back
// the game of the folder, and never says there is nothing to undo while
// lumafix's patch archive and scripts are there.
TEST(UndoTest, PutsBackTheGameTheFolderHolds) {
  TempDir dir;
  const RunOptions options = MakeQuake2Folder(
      dir, "ref_gl3.so", {{"config.cfg", "bind a b\nset vid_gamma \"1\"\n"}});
  const std::string folder = dir.path() + "/baseq2";
  const Files before = ReadTree(dir.path());
  ASSERT_EQ(RunLumafix(folder, {"#a,2,1,2,2,.8,1,1"}, "", options).exit_code,
            0);
  std::string data = ReadFile("baseq2/LUMAFIX.DAT");
  data.replace(static_cast<std::size_t>(kSettingsBlockPos) - 1,
               kSettingsBlockSize,
               testing::SettingsBytes({1, 0, 1, 1.5, 0.95, 3, 1}));
  WriteFile("baseq2/LUMAFIX.DAT", data);
  const auto undo = RunLumafix(folder, {"--undo"}, "", options);
  EXPECT_EQ(undo.exit_code, 0);
  EXPECT_NE(undo.output, kNothing);
  EXPECT_EQ(Differences(WithoutSettings(ReadTree(dir.path())),
                        WithoutSettings(before)),
            "")
      << undo.output;
}

// A player who first named the wrong engine (--engine yamagi), then ran for
// the original one: where the player had no autoexec.cfg, the undo leaves
// none of lumafix's lines behind.
TEST(UndoTest, AChangeOfEngineLeavesNothingOfLumafixsAfterTheUndo) {
  TempDir dir;
  const RunOptions options =
      MakeQuake2Folder(dir, "", {{"config.cfg", "bind a b\r\n"}});
  WriteFile("ref_gl.dll", testing::ShippedRendererLibrary());
  const std::string folder = dir.path() + "/baseq2";
  const Files before = ReadTree(dir.path());
  ASSERT_EQ(RunLumafix(folder, {"--engine", "yamagi", "#a,2,1,2,2,.8,1,1"}, "",
                       options)
                .exit_code,
            0);
  ASSERT_EQ(RunLumafix(folder, {"--engine", "original", "#b,2,0,1,2,.8,1,1"},
                       "", options)
                .exit_code,
            0);
  const auto undo = RunLumafix(folder, {"--undo"}, "", options);
  EXPECT_EQ(undo.exit_code, 0);
  EXPECT_EQ(Differences(WithoutSettings(ReadTree(dir.path())),
                        WithoutSettings(before)),
            "")
      << undo.output << undo.error;
}

// A mark the player set on a script after the run (read-only, so that the
// game does not write it on quit) is kept when the undo puts the script
// back, as a run keeps the marks of a script it replaces.
TEST(UndoTest, KeepsAMarkThePlayerSetOnTheScript) {
  TempDir dir;
  const char player[] = "bind a b\r\nset vid_gamma \"1\"\r\n";
  const RunOptions options =
      MakeQuake2Folder(dir, "", {{"config.cfg", player}});
  WriteFile("ref_gl.dll", testing::ShippedRendererLibrary());
  const std::string folder = dir.path() + "/baseq2";
  ASSERT_EQ(RunLumafix(folder, {"#a,2,0,1,2,.8,1,1"}, "", options).exit_code,
            0);
  testing::MakeReadOnly("baseq2/config.cfg");
  const auto undo = RunLumafix(folder, {"--undo"}, "", options);
  EXPECT_EQ(undo.exit_code, 0) << undo.output << undo.error;
  EXPECT_EQ(ReadFile("baseq2/config.cfg"), player);
  EXPECT_TRUE(testing::IsReadOnlyFile("baseq2/config.cfg"));
}

// A backup whose script the player deleted since the run holds the
// player's script, not the empty backup of one lumafix made: the undo
// keeps it.
TEST(UndoTest, TheBackupOfAScriptThePlayerDeletedIsKept) {
  TempDir dir;
  const char player[] = "bind a b\r\nset vid_gamma 1\r\n";
  const RunOptions options = MakeQuake2Folder(
      dir, "", {{"config.cfg", player}, {"autoexec.cfg", "exec my.cfg\r\n"}});
  WriteFile("ref_gl.dll", testing::ShippedRendererLibrary());
  const std::string folder = dir.path() + "/baseq2";
  ASSERT_EQ(RunLumafix(folder, {"#a,2,0,1,2,.8,1,1"}, "", options).exit_code,
            0);
  fs::remove("baseq2/config.cfg");
  const auto undo = RunLumafix(folder, {"--undo"}, "", options);
  EXPECT_EQ(undo.exit_code, 0) << undo.output << undo.error;
  EXPECT_EQ(undo.output,
            "pak1.pak removed.\r\n"
            "autoexec.cfg restored from autoexec.lmf.\r\n"
            "LUMAFIX.DAT and lumafix.ini stay: they hold your settings.\r\n");
  EXPECT_EQ(ReadFile("baseq2/config.lmf"), player);
  EXPECT_FALSE(testing::FileExists("baseq2/config.cfg"));
  EXPECT_EQ(ReadFile("baseq2/autoexec.cfg"), "exec my.cfg\r\n");
}

// The undo gives REF_GL.DLL its shipped intensity only for the original
// engine, whose runs patch it: beside a port, or with --engine naming one,
// a library that no run changed is left as it is.
TEST(UndoTest, ALibraryNoRunChangedIsLeftAlone) {
  const struct {
    const char* what;
    const char* engine_file;  // beside baseq2, besides ref_gl.dll
    std::vector<std::string> run;
    std::vector<std::string> undo;
  } cases[] = {
      {"a port's folder", "ref_gl3.so", {"#a,2,1,2,2,.8,1,1"}, {"--undo"}},
      {"--engine q2pro in the original's folder",
       "",
       {"--engine", "q2pro", "#a,2,1,2,2,.8,1,1"},
       {"--undo", "--engine", "q2pro"}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const RunOptions options = MakeQuake2Folder(
        dir, c.engine_file, {{"autoexec.cfg", "exec my.cfg\r\n"}});
    WriteFile("ref_gl.dll", PlayersLibrary());
    const std::string folder = dir.path() + "/baseq2";
    const Files before = ReadTree(dir.path());
    ASSERT_EQ(RunLumafix(folder, c.run, "", options).exit_code, 0) << c.what;
    ASSERT_EQ(ReadFile("ref_gl.dll"), PlayersLibrary()) << c.what;
    const auto undo = RunLumafix(folder, c.undo, "", options);
    EXPECT_EQ(undo.exit_code, 0) << c.what << undo.output << undo.error;
    EXPECT_EQ(undo.output.find("ref_gl.dll"), std::string::npos)
        << c.what << "\n"
        << undo.output;
    EXPECT_EQ(Differences(WithoutSettings(ReadTree(dir.path())),
                          WithoutSettings(before)),
              "")
        << c.what;
  }
}

// The same for the original engine: a run that left the library alone
// (an intensity of 0) did not change it, and the undo must not either.
// The record tells whether a run changed the library.
TEST(UndoTest, ALibraryTheRunsLeftAloneIsLeftAloneByTheUndo) {
  TempDir dir;
  const RunOptions options =
      MakeQuake2Folder(dir, "", {{"config.cfg", "bind a b\r\n"}});
  WriteFile("ref_gl.dll", PlayersLibrary());
  const std::string folder = dir.path() + "/baseq2";
  const Files before = ReadTree(dir.path());
  ASSERT_EQ(RunLumafix(folder, {"#a,2,0,2,2,.8,1,1"}, "", options).exit_code,
            0);
  ASSERT_EQ(ReadFile("ref_gl.dll"), PlayersLibrary());
  const auto undo = RunLumafix(folder, {"--undo"}, "", options);
  EXPECT_EQ(undo.exit_code, 0) << undo.output << undo.error;
  EXPECT_EQ(Differences(WithoutSettings(ReadTree(dir.path())),
                        WithoutSettings(before)),
            "")
      << undo.output;
}

// A library the undo must write but cannot (read-only) stops the undo
// before any change: what a stopped run left stays too, for the next run
// or undo to remove.
TEST(UndoTest, AnUndoIsRefusedBeforeAnyChangeWhereTheLibraryCannotBeWritten) {
  TempDir dir;
  const RunOptions options = MakeQuake2Folder(
      dir, "", {{"config.cfg", "bind a b\r\nset vid_gamma 1\r\n"}});
  WriteFile("ref_gl.dll", testing::ShippedRendererLibrary());
  const std::string folder = dir.path() + "/baseq2";
  ASSERT_EQ(RunLumafix(folder, {"#a,2,1,2,2,.8,1,1"}, "", options).exit_code,
            0);
  ASSERT_NE(ReadFile("ref_gl.dll"), testing::ShippedRendererLibrary());
  testing::MakeReadOnly("ref_gl.dll");
  WriteFile("baseq2/config.lm$", "a stopped run's new script\r\n");
  WriteFile("baseq2/lumafix.lm$", "a stopped run's settings\r\n");
  const auto before = testing::Snapshot(dir.path());
  const auto undo = RunLumafix(folder, {"--undo"}, "", options);
  EXPECT_EQ(undo.output,
            "\r\nPath/File access error in module LUMAFIX  at address "
            "0003:004B\r\n");
  EXPECT_EQ(WithoutCr(undo.error),
            "lumafix: ../ref_gl.dll: Permission denied\n");
  EXPECT_EQ(undo.exit_code, 255);
  EXPECT_EQ(Differences(testing::Snapshot(dir.path()), before), "");
}

// A backup put back as a copy (the player marked the script read-only since
// the run) holds every byte of the player's script, at the edges of the
// pieces it is copied in.
TEST(UndoTest, TheCopyThatRestoresAReadOnlyScriptHoldsEveryByte) {
  std::string long_script;
  while (long_script.size() + 40 < 65537) long_script += "bind k +forward\r\n";
  long_script +=
      "// " + std::string(65537 - long_script.size() - 5, 'x') + "\r\n";
  ASSERT_EQ(long_script.size(), 65537u);
  for (const std::string& player : {std::string("x"), long_script}) {
    TempDir dir;
    const RunOptions options =
        MakeQuake2Folder(dir, "", {{"config.cfg", player}});
    WriteFile("ref_gl.dll", testing::ShippedRendererLibrary());
    const std::string folder = dir.path() + "/baseq2";
    ASSERT_EQ(RunLumafix(folder, {"#a,2,0,1,2,.8,1,1"}, "", options).exit_code,
              0);
    ASSERT_NE(ReadFile("baseq2/config.cfg"), player);
    testing::MakeReadOnly("baseq2/config.cfg");
    const auto undo = RunLumafix(folder, {"--undo"}, "", options);
    EXPECT_EQ(undo.exit_code, 0) << player.size() << undo.output << undo.error;
    EXPECT_EQ(ReadFile("baseq2/config.cfg"), player) << player.size();
    EXPECT_TRUE(testing::IsReadOnlyFile("baseq2/config.cfg")) << player.size();
    EXPECT_FALSE(testing::FileExists("baseq2/config.lmf")) << player.size();
  }
}

// A script of one empty line is the player's, and so is its backup: the
// undo puts it back, where a script lumafix made (an empty backup) goes.
TEST(UndoTest, ABackupOfOneEmptyLineIsRestoredNotRemoved) {
  const struct {
    const char* what;
    const char* engine_file;
    const char* script;  // the one that takes the settings
  } cases[] = {
      {"the original", "", "config.cfg"},
      {"Yamagi Quake II", "ref_gl3.so", "autoexec.cfg"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const RunOptions options =
        MakeQuake2Folder(dir, c.engine_file, {{c.script, "\r\n"}});
    WriteFile("ref_gl.dll", testing::ShippedRendererLibrary());
    const std::string folder = dir.path() + "/baseq2";
    const Files before = ReadTree(dir.path());
    ASSERT_EQ(RunLumafix(folder, {"#a,2,0,1,2,.8,1,1"}, "", options).exit_code,
              0)
        << c.what;
    ASSERT_NE(ReadFile(std::string("baseq2/") + c.script), "\r\n") << c.what;
    const auto undo = RunLumafix(folder, {"--undo"}, "", options);
    EXPECT_EQ(undo.exit_code, 0) << c.what;
    EXPECT_NE(undo.output.find(std::string(c.script) + " restored from "),
              std::string::npos)
        << c.what << "\n"
        << undo.output;
    EXPECT_EQ(Differences(WithoutSettings(ReadTree(dir.path())),
                          WithoutSettings(before)),
              "")
        << c.what << "\n"
        << undo.output;
  }
}

}  // namespace
}  // namespace lumafix
