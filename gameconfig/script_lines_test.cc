#include "gameconfig/script_lines.h"

#include <gtest/gtest.h>

#include <cstring>

#include "driver/directory.h"
#include "driver/files.h"
#include "gameconfig/script_backup.h"
#include "gameconfig/undo_record.h"
#include "gameconfig/value_restore.h"
#include "tests/test_helpers.h"

namespace lumafix {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Pieces of every small size put each word, blank and line end of the
// lines below across a boundary somewhere; a line longer than `whole` is
// held by its first bytes only, also where one piece brings it whole with
// its line end.
const LineLimits kLimits[] = {
    {1, 1 << 16}, {2, 1 << 16}, {3, 1 << 16}, {5, 1 << 16}, {7, 1 << 16},
    {1, 6},       {3, 6},       {4, 9},       {8, 3},       {1 << 16, 1 << 16}};

std::string Shown(const LineLimits& limits) {
  return "pieces of " + std::to_string(limits.piece) + ", whole up to " +
         std::to_string(limits.whole);
}

// The filter's verdict of each line and every byte of it, whatever the
// pieces it comes in.
TEST(ScriptLinesTest, TheFilterAcrossPieces) {
  const struct {
    const char* line;
    bool kept;          // with a gl_modulate given
    bool kept_without;  // with gl_modulate 0
  } cases[] = {
      {"set vid_gamma 1", false, false},
      {"echo myintensity", false, false},
      {"Set Vid_Gamma 0.8", false, false},
      {"bind x vid_gamma 2", true, true},
      {"     bind x vid_gamma 2", true, true},
      {"\tbind x vid_gamma 2", false, false},
      {"   // vid_gamma notes", true, true},
      {"  /x vid_gamma", false, false},
      {"b ind x vid_gamma", false, false},
      {" / / vid_gamma", false, false},
      {"set gl_modulate 2   ", false, true},
      {"unbindall", true, true},
      {"set vid_gamma 1      ", false, false},
      {"      ", true, true},
      {"", true, true},
      {"name player", true, true},
      {"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxvid_gammaxxxx", false, false},
  };
  for (const LineLimits& limits : kLimits) {
    TempDir dir;
    std::string text;
    for (const auto& c : cases) text += std::string(c.line) + "\r\n";
    WriteFile("config.cfg", text);
    const Directory here = Directory::Read();
    ScriptLines lines(here, "config.cfg", limits);
    File copy = OpenTextOutput(const_cast<Directory&>(here), "copy");
    for (const auto& c : cases) {
      ASSERT_TRUE(lines.Next()) << Shown(limits);
      const std::string what = Shown(limits) + ": \"" + c.line + "\"";
      EXPECT_EQ(lines.length(), static_cast<std::int64_t>(std::strlen(c.line)))
          << what;
      EXPECT_EQ(lines.end(), LineEnd::kCrLf) << what;
      EXPECT_EQ(JudgeWords(lines.words(), 2).kept, c.kept) << what;
      EXPECT_EQ(JudgeWords(lines.words(), 0).kept, c.kept_without) << what;
      // What a run keeps is every byte of the line.
      lines.WriteTo(copy);
      WriteText(copy, "\r\n");
    }
    EXPECT_FALSE(lines.Next()) << Shown(limits);
    lines.Close();
    CloseFile(copy);
    EXPECT_EQ(ReadFile("copy"), text) << Shown(limits);
  }
}

// The backup comparison line by line across pieces: lumafix's own lines
// left out, the player's compared byte for byte.
TEST(ScriptLinesTest, TheBackupComparisonAcrossPieces) {
  UndoRecord record;
  record.written.push_back(
      {testing::EngineNamed("original"), "vid_gamma", ".8"});
  const char backup[] =
      "bind a +attack\r\nset vid_gamma \"1\"\r\nname a long name of the "
      "player's\r\n";
  const struct {
    const char* what;
    const char* script;
    bool holds;
  } cases[] = {
      {"the backup itself, its long lines read again to be compared", backup,
       true},
      {"a run's filter and its line",
       "bind a +attack\r\nname a long name of the player's\r\nset vid_gamma "
       ".8 \r\n",
       true},
      {"the engine's write-back of lumafix's value",
       "bind a +attack\r\nset vid_gamma \"0.800000\"\r\nname a long name of "
       "the player's\r\n",
       true},
      {"a player's line that only mentions what lumafix sets",
       "bind a +attack\r\nname a long name of the player's\r\nalias b "
       "\"vid_gamma 0.5\"\r\n",
       false},
      {"a long line with its last byte edited",
       "bind a +attack\r\nname a long name of the player'S\r\n", false},
      {"a value no run wrote",
       "bind a +attack\r\nname a long name of the player's\r\nset vid_gamma "
       ".9 \r\n",
       false},
  };
  for (const LineLimits& limits : kLimits) {
    for (const auto& c : cases) {
      TempDir dir;
      WriteFile("config.cfg", c.script);
      WriteFile("config.lmf", backup);
      // A line held by its first bytes only is never lumafix's.
      const bool holds =
          c.holds && (limits.whole >= 64 || c.script == std::string(backup));
      EXPECT_EQ(BackupHoldsScript(Directory::Read(), "config.cfg", "config.lmf",
                                  LumafixLines(&record, "CONFIG"), limits),
                holds)
          << Shown(limits) << ": " << c.what;
    }
  }
}

// The undo sets a value back in a line it reads in pieces, and leaves
// every other byte as it was.
TEST(ScriptLinesTest, TheUndoAcrossPieces) {
  UndoRecord record;
  record.player.push_back({testing::EngineNamed("yamagi"), "vid_gamma", "1.1"});
  record.player.push_back({testing::EngineNamed("yamagi"), "r_modulate", ""});
  record.written.push_back(
      {testing::EngineNamed("yamagi"), "vid_gamma", "1.25"});
  record.written.push_back({testing::EngineNamed("yamagi"), "r_modulate", "2"});
  const std::string long_line(300, 'x');
  const std::string config = "bind a \"+attack\"\n" + long_line +
                             "\nset   vid_gamma   \"1.25\"  \r\nset "
                             "r_modulate \"2\"\nset name \"me\"";
  for (const LineLimits& limits : kLimits) {
    if (limits.whole < 64) continue;
    TempDir dir;
    WriteFile("config.cfg", config);
    const Directory here = Directory::Read();
    File output = OpenTextOutput(const_cast<Directory&>(here), "out");
    const ValueRestore restore = RestoreValues(
        here, "config.cfg", {testing::EngineNamed("yamagi")},
        {testing::EngineNamed("yamagi")}, record, &output, limits);
    CloseFile(output);
    EXPECT_EQ(ReadFile("out"), "bind a \"+attack\"\n" + long_line +
                                   "\nset   vid_gamma   \"1.1\"  \r\nset name "
                                   "\"me\"")
        << Shown(limits);
    ASSERT_EQ(restore.put_back.size(), 2u) << Shown(limits);
    EXPECT_EQ(restore.put_back[0].value, "1.1") << Shown(limits);
    EXPECT_EQ(restore.put_back[1].value, "") << Shown(limits);
  }
}

}  // namespace
}  // namespace lumafix
