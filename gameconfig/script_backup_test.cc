/*
 * Checks BackupHoldsScript for a folder without a record, using real files in a temporary
 * directory. A table of scripts goes through Holds against one fixed backup, each with the verdict
 * expected of it. Two direct calls then cover a backup given as "" and one that is not on disk.
 */
#include "gameconfig/script_backup.h"

#include <gtest/gtest.h>

#include "driver/directory.h"
#include "tests/test_helpers.h"

namespace lumafix {
namespace {

using testing::TempDir;
using testing::WriteFile;

// With nullptr for the record, every line some run drops counts as lumafix's, whatever value it
// sets.
bool Holds(const std::string& script, const std::string& backup) {
  TempDir dir;
  WriteFile("config.cfg", script);
  WriteFile("config.lmf", backup);
  return BackupHoldsScript(Directory::Read(), "config.cfg", "config.lmf",
                           LumafixLines(nullptr, "CONFIG"));
}

const char kPlayers[] =
    "unbindall\r\n"
    "bind a +attack\r\n"
    "set vid_gamma \"1\"\r\n"
    "set intensity \"2\"\r\n"
    "set gl_modulate \"1\"\r\n"
    "set sensitivity \"3\"\r\n"
    "\r\n"
    "name me\r\n";

// A script is its backup with only lumafix's changes when the lines that
// set what lumafix sets are all that differ, wherever they stand.
TEST(ScriptBackupTest, OnlyLumafixsChanges) {
  // In the second case "set sensitivity" arrives while the backup stands at vid_gamma, so Take
  // skips the three backup lines a run drops and then matches; the two lines at the end pass as
  // lumafix's own. The empty script never reaches Take and fails in Matches, where "unbindall" is
  // left over.
  const struct {
    const char* what;
    std::string script;
    bool holds;
  } cases[] = {
      {"the same", kPlayers, true},
      {"a run's filter and its lines",
       "unbindall\r\nbind a +attack\r\nset sensitivity \"3\"\r\n\r\nname "
       "me\r\nset vid_gamma .8 \r\nset gl_modulate 2 \r\n",
       true},
      {"a run that kept gl_modulate, then a port's lines",
       "unbindall\r\nbind a +attack\r\nset gl_modulate \"1\"\r\nset "
       "sensitivity \"3\"\r\n\r\nname me\r\nset vid_gamma 1.25\r\nset "
       "r_modulate 2\r\n",
       true},
      {"the game's own rewrite on quit, with lumafix's value in place",
       "unbindall\r\nbind a +attack\r\nset vid_gamma \"0.8\"\r\nset "
       "gl_modulate \"2\"\r\nset sensitivity \"3\"\r\n\r\nname me\r\n",
       true},
      {"line ends of another style",
       "unbindall\nbind a +attack\nset sensitivity \"3\"\n\nname me\n", true},
      {"a line added", std::string(kPlayers) + "bind q quit\r\n", false},
      {"a line added before lumafix's",
       "unbindall\r\nbind a +attack\r\nset sensitivity \"3\"\r\n\r\nname "
       "me\r\nbind q quit\r\nset vid_gamma .8 \r\n",
       false},
      {"a line removed",
       "unbindall\r\nbind a +attack\r\nset sensitivity \"3\"\r\nname me\r\n",
       false},
      {"a line edited",
       "unbindall\r\nbind a +fire\r\nset sensitivity \"3\"\r\n\r\nname "
       "me\r\nset vid_gamma .8 \r\n",
       false},
      {"two lines in another order",
       "bind a +attack\r\nunbindall\r\nset sensitivity \"3\"\r\n\r\nname "
       "me\r\n",
       false},
      {"a bind line is the player's, whatever it binds",
       std::string(kPlayers) + "bind g vid_gamma 2\r\n", false},
      {"empty", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Holds(c.script, kPlayers), c.holds) << c.what;
  }
  // A backup that is not there holds nothing.
  TempDir dir;
  WriteFile("config.cfg", kPlayers);
  const LumafixLines older(nullptr, "CONFIG");
  // No backup line can match here, so "unbindall", which is not lumafix's, settles it.
  EXPECT_FALSE(BackupHoldsScript(Directory::Read(), "config.cfg", "", older));
  // The constructor finds no such file and leaves matches_ false, so Take returns at once.
  EXPECT_FALSE(
      BackupHoldsScript(Directory::Read(), "config.cfg", "config.lmf", older));
}

}  // namespace
}  // namespace lumafix
