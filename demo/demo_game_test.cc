#include "demo/demo_game.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "mkdat/mkdat.h"
#include "tests/test_helpers.h"

namespace lumafix {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::RunLumafix;
using testing::TempDir;
using testing::WithoutCr;
using Names = std::vector<std::string>;

testing::RunResult DemoGame(const std::string& directory,
                            const std::vector<std::string>& arguments) {
  testing::RunOptions options;
  options.program = LUMAFIX_DEMO_GAME_BINARY;
  return RunLumafix(directory, arguments, "", options);
}

const char kUsage[] =
    "usage: lumafix-demo-game DIR [quake2|hexen2]\n"
    "Writes a small synthetic game data directory into DIR (made when\n"
    "missing), for trying lumafix without game data: Quake 1 unless a game\n"
    "is named. Quake 1 and Hexen 2 get pak0.pak and pak1.pak, Quake 2\n"
    "pak0.pak, config.cfg and autoexec.cfg. A DIR that holds any of them\n"
    "already (a game of yours) is left alone.\n";

// The program answers --help, makes the folders it is given, says what it
// wrote, and never writes over a game's files.
TEST(DemoGameTest, TheProgramMakesItsFolderAndSaysWhatItMade) {
  TempDir dir;
  const auto help = DemoGame(dir.path(), {"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(WithoutCr(help.output), kUsage);
  const auto wrong = DemoGame(dir.path(), {"game", "doom"});
  EXPECT_EQ(wrong.exit_code, 2);
  EXPECT_EQ(WithoutCr(wrong.error), kUsage);

  struct Case {
    std::vector<std::string> arguments;
    const char* said;
    Names files;
  } cases[] = {
      {{"quake/id1"},
       "lumafix-demo-game: wrote a synthetic Quake 1 game into quake/id1: "
       "pak0.pak pak1.pak\n",
       {"pak0.pak", "pak1.pak"}},
      {{"q2/new/baseq2", "quake2"},
       "lumafix-demo-game: wrote a synthetic Quake 2 game into "
       "q2/new/baseq2: pak0.pak config.cfg autoexec.cfg\n",
       {"autoexec.cfg", "config.cfg", "pak0.pak"}},
      {{"data1", "hexen2"},
       "lumafix-demo-game: wrote a synthetic Hexen 2 game into data1: "
       "pak0.pak pak1.pak\n",
       {"pak0.pak", "pak1.pak"}},
  };
  for (const Case& c : cases) {
    const std::string folder = c.arguments.front();
    const auto made = DemoGame(dir.path(), c.arguments);
    EXPECT_EQ(made.exit_code, 0) << folder << made.error;
    EXPECT_EQ(WithoutCr(made.output), c.said);
    EXPECT_EQ(testing::ListDirectory(folder), c.files) << folder;
    // Again into the same folder: its files are left as they are.
    testing::WriteFile(folder + "/pak0.pak", "the player's own");
    const auto again = DemoGame(dir.path(), c.arguments);
    EXPECT_EQ(again.exit_code, 1) << folder;
    EXPECT_EQ(WithoutCr(again.error),
              "lumafix-demo-game: " + folder +
                  " holds pak0.pak already: name a new or empty folder\n");
    EXPECT_EQ(ReadFile(folder + "/pak0.pak"), "the player's own");
  }
}

// The Quake 2 game's scripts show the rewrite: the lines that set the
// brightness give way to lumafix's own, and the old script is the backup.
TEST(DemoGameTest, TheQuake2GameShowsTheScriptRewrite) {
  TempDir dir;
  fs::create_directories("baseq2");
  fs::current_path("baseq2");
  ASSERT_TRUE(demo::WriteDemoGame(".", demo::DemoGame::kQuake2));
  const std::string config = ReadFile("config.cfg");
  const std::string autoexec = ReadFile("autoexec.cfg");
  ASSERT_EQ(testing::RunInProcess(mkdat::RunMkdat, {}).exit_code, 0);
  const auto run = RunLumafix(fs::current_path().string(),
                              {"#demo q2 presets,2,0,2,2,.8,1,1"});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(ReadFile("config.cfg"),
            "// made by lumafix-demo-game\r\n"
            "bind a +attack\r\n"
            "name player\r\n"
            "set vid_gamma .8 \r\n"
            "set gl_modulate 2 \r\n");
  EXPECT_EQ(ReadFile("autoexec.cfg"), "exec my.cfg\r\n");
  EXPECT_EQ(ReadFile("config.lmf"), config);
  EXPECT_EQ(ReadFile("autoexec.lmf"), autoexec);
}

}  // namespace
}  // namespace lumafix
