/*
 * Carries out undos on real files and compares the files left, the directory object's list of
 * names and the printed report with what is expected. UndoSlots takes a single plan through check,
 * staging, commit and report, in that order, and the table of cases calls it with small made-up
 * archives. The last test gets no further than planning and shows that a refused undo leaves the
 * files as they were.
 */
#include "palette/archive_undo.h"

#include <gtest/gtest.h>

#include <map>

#include "app/game_directory.h"
#include "datafile/data_file.h"
#include "driver/directory.h"
#include "driver/transaction.h"
#include "palette/game_profile.h"
#include "palette/own_archive.h"
#include "tests/test_helpers.h"

namespace lumafix {
namespace {

using testing::ErrorOf;
using testing::ListDirectory;
using testing::ReadTree;
using testing::ScriptedConsole;
using testing::TempDir;
using testing::WriteFile;
using Files = std::map<std::string, std::string>;

// A patch archive is told by its length alone here, as for a data file
// whose template has no directory: the template's size, against an
// archive of the game's, told apart by its contents.
std::string Patch() {
  return std::string(static_cast<std::size_t>(kSmallTemplateSize), 'P');
}
// The result must not be kSmallTemplateSize bytes long, or ByLength would take it for a patch
// archive. The tag shows which archive ended in which slot.
std::string Other(const std::string& tag) { return "archive " + tag; }

// The lump name and palette position keep their defaults, since the length alone decides here.
OwnArchiveTest ByLength() {
  GameProfile profile;
  profile.template_size = kSmallTemplateSize;
  profile.template_pos = kSmallTemplatePos;
  return OwnArchiveTest(profile, OwnArchiveTest::By::kLengthAlone);
}

// The archives as an undo leaves them: planned, checked, carried out; its
// report.
std::string UndoSlots(SlotRule rule) {
  Directory here = ReadGameDirectory();
  const ArchiveUndoPlan plan = PlanArchiveUndo(here, ByLength(), rule);
  CheckArchiveUndo(here, plan);
  Transaction transaction;
  StageArchiveUndo(transaction, here, plan, 0);
  transaction.Commit();
  // The changes are staged through `here`, so its list of names must still match the disk after
  // the commit.
  EXPECT_EQ(here.names(), ListDirectory("."));
  ScriptedConsole console;
  ReportArchiveUndo(plan);
  return console.output();
}

// In the second case the patch in slot 4 climbs first: into the free slot 5, then past 6, which
// puts the game's archive in 5. The patch in slot 2 then trades with 3, moves into the freed 4 and
// trades with 5. The game's archives end in 2 and 4, so the old gap at 5 now lies at 3.
TEST(UndoArchiveTest, Cases) {
  const struct {
    const char* what;
    SlotRule rule;
    Files before;
    Files after;
    const char* report;
  } cases[] = {
      {"the archives above move down",
       SlotRule::kCloseGaps,
       {{"PAK1.PAK", Other("1")},
        {"PAK2.PAK", Patch()},
        {"PAK3.PAK", Other("3")},
        {"PAK4.PAK", Other("4")}},
       {{"PAK1.PAK", Other("1")},
        {"PAK2.PAK", Other("3")},
        {"PAK3.PAK", Other("4")}},
       "PAK2.PAK removed.\r\nPAK3.PAK is now PAK2.PAK.\r\n"
       "PAK4.PAK is now PAK3.PAK.\r\n"},
      {"two patch archives, a gap of the player's kept",
       SlotRule::kCloseGaps,
       {{"pak2.pak", Patch()},
        {"pak3.pak", Other("3")},
        {"pak4.pak", Patch()},
        {"pak6.pak", Other("6")}},
       {{"pak2.pak", Other("3")}, {"pak4.pak", Other("6")}},
       "pak2.pak removed.\r\npak4.pak removed.\r\n"
       "pak3.pak is now pak2.pak.\r\npak6.pak is now pak4.pak.\r\n"},
      {"each keeps its spelling",
       SlotRule::kCloseGaps,
       {{"pak0.pak", Other("0")},
        {"pak1.pak", Patch()},
        {"PAK2.PAK", Other("2")}},
       {{"pak0.pak", Other("0")}, {"PAK1.PAK", Other("2")}},
       "pak1.pak removed.\r\nPAK2.PAK is now PAK1.PAK.\r\n"},
      {"patch archives alone",
       SlotRule::kCloseGaps,
       {{"PAK1.PAK", Patch()}, {"PAK2.PAK", Patch()}},
       {},
       "PAK1.PAK removed.\r\nPAK2.PAK removed.\r\n"},
      {"Hexen 2 renumbers nothing",
       SlotRule::kKeepSlots,
       {{"PAK2.PAK", Patch()}, {"PAK3.PAK", Other("3")}},
       {{"PAK3.PAK", Other("3")}},
       "PAK2.PAK removed.\r\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    for (const auto& [name, bytes] : c.before) WriteFile(name, bytes);
    // This call performs the undo, so it has to come before ReadTree looks at the result.
    EXPECT_EQ(UndoSlots(c.rule), c.report) << c.what;
    EXPECT_EQ(ReadTree("."), c.after) << c.what;
  }
}

// A swap name held by a file of the player's is found before any change,
// as a run finds it.
TEST(UndoArchiveTest, SwapNameAlreadyPresent) {
  TempDir dir;
  const Files before = {{"PAK1.PAK", Patch()},
                        {"PAK2.PAK", Other("2")},
                        {"PAKB.PAK", "in the way"}};
  for (const auto& [name, bytes] : before) WriteFile(name, bytes);
  Directory here = ReadGameDirectory();
  EXPECT_EQ(ErrorOf([&] {
              // The plan is evaluated as an argument and raises the error itself, so
              // CheckArchiveUndo is not entered.
              CheckArchiveUndo(here, PlanArchiveUndo(here, ByLength(),
                                                     SlotRule::kCloseGaps));
            }),
            "File already exists");
  EXPECT_EQ(ReadTree("."), before);
}

}  // namespace
}  // namespace lumafix
