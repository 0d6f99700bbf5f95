/*
 * Checks the choice of the patch archive's slot, the letter case of created names and the copying
 * of the template, using files in a temporary directory. FindSlot goes through the steps in the
 * order they need: plan, check, stage, commit. The tables of cases run through RunSlotCases, which
 * compares the whole directory by name and contents. In them a game archive is a short tagged
 * string and a patch archive is 844 bytes of 'P', so ByLength can tell the two apart; one test
 * builds well-formed archives instead.
 */
#include "palette/archive_slot.h"

#include <gtest/gtest.h>

#include <map>

#include "app/game_directory.h"
#include "datafile/data_file.h"
#include "driver/directory.h"
#include "driver/transaction.h"
#include "palette/game_profile.h"
#include "palette/own_archive.h"
#include "palette/pak_archive.h"
#include "settings/settings.h"
#include "tests/test_helpers.h"

namespace lumafix {
namespace {

using testing::ErrorOf;
using testing::ListDirectory;
using testing::ReadFile;
using testing::ScriptedConsole;
using testing::TempDir;
using testing::WriteFile;
using Files = std::map<std::string, std::string>;

// Also the size of an archive with one 768-byte lump: 12 for the header, 768 for the lump and 64
// for its directory entry. The strings from Other are far shorter, so they are not mistaken for a
// patch archive.
constexpr std::size_t kTemplate = 844;
constexpr SlotFlag kNew = SlotFlag::kNewArchive;
constexpr SlotFlag kReused = SlotFlag::kReusedArchive;

// An archive of another length, told apart by its contents.
std::string Other(const std::string& tag) { return "archive " + tag; }
std::string Patch() { return std::string(kTemplate, 'P'); }

GameProfile SmallProfile() {
  GameProfile profile;
  profile.template_size = kTemplate;
  profile.template_pos = kSmallTemplatePos;
  return profile;
}

Files DirectoryContents() {
  Files files;
  // Takes in every name listed, so a swap name or a new archive left behind fails the comparison
  // too.
  for (const std::string& name : ListDirectory("."))
    files[name] = ReadFile(name);
  return files;
}

// Patch archives told by their length, as for a data file whose template
// has no directory.
OwnArchiveTest ByLength() {
  return OwnArchiveTest(SmallProfile(), OwnArchiveTest::By::kLengthAlone);
}

// The slot as a run finds it: planned, checked, carried out.
ArchiveSlot FindSlot(SlotRule rule, const OwnArchiveTest& own = ByLength()) {
  Directory here = ReadGameDirectory();
  const ArchivePlan plan = PlanArchiveSlot(here, own, rule);
  // Planning and checking come before anything is staged, so an error from either leaves the files
  // as they were; the tests that expect an error rely on this.
  CheckArchivePlan(here, plan);
  Transaction transaction;
  FindArchiveSlot(transaction, here, plan, 0);
  transaction.Commit();
  // The names held in memory must have followed the deletes and renames made on disk.
  EXPECT_EQ(here.names(), ListDirectory("."));
  return plan.slot;
}

// A directory before FindArchiveSlot and after it, with the slot chosen.
struct SlotCase {
  const char* what;
  Files before;
  Files after;
  const char* archive_name;
  SlotFlag slot_flag;
};

template <std::size_t N>
void RunSlotCases(const SlotCase (&cases)[N], SlotRule rule) {
  for (const SlotCase& c : cases) {
    // A fresh directory for each case, so that no files carry over from the one before.
    TempDir dir;
    for (const auto& [name, bytes] : c.before) WriteFile(name, bytes);
    const ArchiveSlot slot = FindSlot(rule);
    EXPECT_EQ(DirectoryContents(), c.after) << c.what;
    EXPECT_EQ(slot.archive_name, c.archive_name) << c.what;
    EXPECT_EQ(slot.slot_flag, c.slot_flag) << c.what;
  }
}

TEST(FindArchiveSlotTest, Cases) {
  // In "gap below a patch archive" both phases act: PAK3 and PAK4 drop to 2 and 3, then the patch
  // archive in slot 2 changes places with slot 3. The patch archive alone in slot 9 drops to 1 and
  // needs no exchange, as nothing is above it.
  const SlotCase cases[] = {
      {"no archive",
       {{"CONFIG.CFG", ""}},
       {{"CONFIG.CFG", ""}},
       "PAK1.PAK",
       kNew},
      {"only PAK0",
       {{"PAK0.PAK", Other("0")}},
       {{"PAK0.PAK", Other("0")}},
       "PAK1.PAK",
       kNew},
      {"gaps close in order",
       {{"PAK2.PAK", Other("2")},
        {"PAK4.PAK", Other("4")},
        {"PAK9.PAK", Other("9")}},
       {{"PAK1.PAK", Other("2")},
        {"PAK2.PAK", Other("4")},
        {"PAK3.PAK", Other("9")}},
       "PAK4.PAK",
       kNew},
      {"patch archive climbs one slot",
       {{"PAK1.PAK", Other("1")},
        {"PAK2.PAK", Patch()},
        {"PAK3.PAK", Other("3")}},
       {{"PAK1.PAK", Other("1")},
        {"PAK2.PAK", Other("3")},
        {"PAK3.PAK", Patch()}},
       "PAK3.PAK",
       kReused},
      {"patch archive at the top is reused",
       {{"PAK1.PAK", Other("1")}, {"PAK2.PAK", Patch()}},
       {{"PAK1.PAK", Other("1")}, {"PAK2.PAK", Patch()}},
       "PAK2.PAK",
       kReused},
      {"gap below a patch archive",
       {{"PAK1.PAK", Other("1")},
        {"PAK3.PAK", Patch()},
        {"PAK4.PAK", Other("4")}},
       {{"PAK1.PAK", Other("1")},
        {"PAK2.PAK", Other("4")},
        {"PAK3.PAK", Patch()}},
       "PAK3.PAK",
       kReused},
      {"PAK0 of template length is never used",
       {{"PAK0.PAK", Patch()}, {"PAK1.PAK", Other("1")}},
       {{"PAK0.PAK", Patch()}, {"PAK1.PAK", Other("1")}},
       "PAK2.PAK",
       kNew},
      {"patch archive in slot 9",
       {{"PAK9.PAK", Patch()}},
       {{"PAK1.PAK", Patch()}},
       "PAK1.PAK",
       kReused},
  };
  RunSlotCases(cases, SlotRule::kCloseGaps);
}

// Hexen 2 knows its own archives by their slots: only the tool's own
// archive is ever renamed.
TEST(FindArchiveSlotTest, Hexen2KeepsTheGamesSlots) {
  // The chosen slot is counted from the highest archive: with PAK0 and PAK2 it is 3, though 1 is
  // empty. Where the patch archive leaves slot 1 for slot 3, slot 1 stays empty as well.
  const SlotCase cases[] = {
      {"no archive",
       {{"CONFIG.CFG", ""}},
       {{"CONFIG.CFG", ""}},
       "PAK1.PAK",
       kNew},
      {"OEM edition: pak0 and pak2, the gap stays",
       {{"PAK0.PAK", Other("0")}, {"PAK2.PAK", Other("2")}},
       {{"PAK0.PAK", Other("0")}, {"PAK2.PAK", Other("2")}},
       "PAK3.PAK",
       kNew},
      {"an earlier patch archive below the game's archives moves above them",
       {{"PAK0.PAK", Other("0")},
        {"PAK1.PAK", Patch()},
        {"PAK2.PAK", Other("2")}},
       {{"PAK0.PAK", Other("0")},
        {"PAK2.PAK", Other("2")},
        {"PAK3.PAK", Patch()}},
       "PAK3.PAK",
       kReused},
      {"an earlier patch archive at the top is reused there",
       {{"PAK1.PAK", Other("1")}, {"PAK3.PAK", Patch()}},
       {{"PAK1.PAK", Other("1")}, {"PAK3.PAK", Patch()}},
       "PAK3.PAK",
       kReused},
      {"only the first archive of template length moves",
       {{"PAK1.PAK", Patch()}, {"PAK2.PAK", Patch()}, {"PAK4.PAK", Other("4")}},
       {{"PAK2.PAK", Patch()}, {"PAK4.PAK", Other("4")}, {"PAK5.PAK", Patch()}},
       "PAK5.PAK",
       kReused},
  };
  RunSlotCases(cases, SlotRule::kKeepSlots);
  // Nothing free above the highest archive: nothing is renamed.
  TempDir dir;
  // Slots 2 to 8 are empty, yet the error is due, because slot 9 is taken and the patch archive
  // would have to go above it.
  WriteFile("PAK1.PAK", Patch());
  WriteFile("PAK9.PAK", Other("9"));
  const Files before = DirectoryContents();
  EXPECT_EQ(ErrorOf([] { FindSlot(SlotRule::kKeepSlots); }), "Too many files");
  EXPECT_EQ(DirectoryContents(), before);
}

// A run killed in the middle of an exchange leaves the patch archive under
// a swap name, with its own slot or the one above it free; the next run
// puts it back and goes on.
TEST(FindArchiveSlotTest, WhatAKilledRunLeft) {
  // Slots 1 to 7 are filled so that the interrupted exchange is the one between 8 and 9, through
  // PAKI.PAK, the last swap name.
  Files seven_others;
  for (char s = '1'; s <= '7'; ++s) {
    seven_others[std::string("PAK") + s + ".PAK"] = Other(std::string(1, s));
  }
  const auto with = [&](Files files) {
    files.insert(seven_others.begin(), seven_others.end());
    return files;
  };
  // The first two cases start from different points of one exchange and must end alike, with the
  // game's archive in 8 and the patch archive in 9. PAKNEW.LM$ is deleted rather than used, and
  // slot 2 is chosen for a new archive. The four bytes in PAKB.PAK are not of template length, so
  // they are left alone.
  const SlotCase cases[] = {
      {"killed after the first rename of slot 8's exchange",
       with({{"PAKI.PAK", Patch()}, {"PAK9.PAK", Other("9")}}),
       with({{"PAK8.PAK", Other("9")}, {"PAK9.PAK", Patch()}}), "PAK9.PAK",
       kReused},
      {"killed after the second rename of slot 8's exchange",
       with({{"PAKI.PAK", Patch()}, {"PAK8.PAK", Other("9")}}),
       with({{"PAK8.PAK", Other("9")}, {"PAK9.PAK", Patch()}}), "PAK9.PAK",
       kReused},
      {"killed in slot 1's exchange",
       {{"PAKB.PAK", Patch()}, {"PAK2.PAK", Other("2")}},
       {{"PAK1.PAK", Other("2")}, {"PAK2.PAK", Patch()}},
       "PAK2.PAK",
       kReused},
      {"a new archive that never took its slot goes",
       {{"PAK1.PAK", Other("1")}, {"PAKNEW.LM$", Patch()}},
       {{"PAK1.PAK", Other("1")}},
       "PAK2.PAK",
       kNew},
      {"a file of a swap name that is no patch archive stays",
       {{"PAK1.PAK", Other("1")}, {"PAKB.PAK", "mine"}},
       {{"PAK1.PAK", Other("1")}, {"PAKB.PAK", "mine"}},
       "PAK2.PAK",
       kNew},
  };
  RunSlotCases(cases, SlotRule::kCloseGaps);
}

// With a data file whose template has its directory, an archive of the
// patch archive's length is the program's own only by its shape: a map
// pack of that length is climbed over and kept.
TEST(FindArchiveSlotTest, AMapPackOfThePatchArchivesLength) {
  TempDir dir;
  GameProfile profile = SmallProfile();
  profile.archive_palette_pos = kSmallArchivePalettePos;
  profile.palette_lump = "gfx/palette.lmp";
  // Both archives come to 844 bytes, the template's size, and differ only in the lump's name and
  // contents.
  const std::string own =
      BuildPak({{"gfx/palette.lmp", std::string(768, 'p')}});
  const std::string map_pack =
      BuildPak({{"maps/start.bsp", std::string(768, 'm')}});
  WriteFile("PAK1.PAK", map_pack);
  WriteFile("PAK2.PAK", own);
  WriteFile("PAK3.PAK", Other("3"));
  // By length alone PAK1.PAK would be taken for the patch archive and carried to the top. Judged
  // by shape it is passed over, and PAK2.PAK changes places with PAK3.PAK.
  const ArchiveSlot slot =
      FindSlot(SlotRule::kCloseGaps, OwnArchiveTest(profile));
  EXPECT_EQ(DirectoryContents(), (Files{{"PAK1.PAK", map_pack},
                                        {"PAK2.PAK", Other("3")},
                                        {"PAK3.PAK", own}}));
  EXPECT_EQ(slot.archive_name, "PAK3.PAK");
  EXPECT_EQ(slot.slot_flag, kReused);
}

TEST(FindArchiveSlotTest, PatchArchiveClimbsThroughEverySwapName) {
  TempDir dir;
  Files expected;
  WriteFile("PAK1.PAK", Patch());
  // Eight exchanges, one through each swap name from PAKB.PAK to PAKI.PAK, take the patch archive
  // from slot 1 to 9, and each other archive ends one slot lower. All nine slots are full, but
  // that is no error, as the patch archive is one of the nine.
  for (char s = '2'; s <= '9'; ++s) {
    WriteFile(std::string("PAK") + s + ".PAK", Other(std::string(1, s)));
    expected[std::string("PAK") + static_cast<char>(s - 1) + ".PAK"] =
        Other(std::string(1, s));
  }
  expected["PAK9.PAK"] = Patch();
  const ArchiveSlot slot = FindSlot(SlotRule::kCloseGaps);
  EXPECT_EQ(DirectoryContents(), expected);
  EXPECT_EQ(slot.archive_name, "PAK9.PAK");
  EXPECT_EQ(slot.slot_flag, kReused);
}

TEST(FindArchiveSlotTest, LowerCaseDirectoryGetsLowerCaseSwapNames) {
  TempDir dir;
  WriteFile("pak0.pak", Other("0"));
  WriteFile("pak1.pak", Patch());
  WriteFile("pak2.pak", Other("2"));
  const ArchiveSlot slot = FindSlot(SlotRule::kCloseGaps);
  EXPECT_EQ(DirectoryContents(), (Files{{"pak0.pak", Other("0")},
                                        {"pak1.pak", Other("2")},
                                        {"pak2.pak", Patch()}}));
  // The plan holds slot names in upper case; the directory's letter case is applied when the
  // renames are staged.
  EXPECT_EQ(slot.archive_name, "PAK2.PAK");
}

TEST(FindArchiveSlotTest, SwapNameAlreadyPresent) {
  TempDir dir;
  // The exchange of slots 1 and 2 needs PAKB.PAK. The file there is not of template length, so it
  // is not taken for a leftover, and the first rename of the exchange is refused while planning.
  const Files before = {{"PAK1.PAK", Patch()},
                        {"PAK2.PAK", Other("2")},
                        {"PAKB.PAK", "in the way"}};
  for (const auto& [name, bytes] : before) WriteFile(name, bytes);
  EXPECT_EQ(ErrorOf([] { FindSlot(SlotRule::kCloseGaps); }),
            "File already exists");
  EXPECT_EQ(DirectoryContents(), before);
}

TEST(FindArchiveSlotTest, AllNineSlotsTaken) {
  TempDir dir;
  Files before;
  for (char s = '1'; s <= '9'; ++s) {
    before[std::string("PAK") + s + ".PAK"] = Other(std::string(1, s));
  }
  for (const auto& [name, bytes] : before) WriteFile(name, bytes);
  EXPECT_EQ(ErrorOf([] { FindSlot(SlotRule::kCloseGaps); }), "Too many files");
  EXPECT_EQ(DirectoryContents(), before);
}

TEST(CreatedNameCaseTest, TheArchivesDecideThenConfigCfg) {
  using Names = std::vector<std::string>;
  // The name pak10.pak does not count as an archive, since PAK?.PAK allows one character in that
  // place; with no CONFIG.CFG either, the answer falls to upper case. Archives outweigh
  // CONFIG.CFG, as PAK0.PAK beside config.cfg shows.
  struct Case {
    Names present;
    NameCase created;
  } cases[] = {
      {{"pak0.pak", "pak1.pak"}, NameCase::kLower},
      {{"pak0.pak", "PAK1.PAK"}, NameCase::kLower},  // any lower-case archive
      {{"PAK0.PAK", "pak1.pak"}, NameCase::kLower},
      {{"pak0.pak", "CONFIG.CFG"}, NameCase::kLower},
      {{"PAK0.PAK", "config.cfg"}, NameCase::kUpper},
      {{"Pak0.pak"}, NameCase::kUpper},  // not in lower case
      {{"config.cfg"}, NameCase::kLower},
      {{"CONFIG.CFG"}, NameCase::kUpper},
      {{"readme.txt", "pak10.pak"}, NameCase::kUpper},
      {{}, NameCase::kUpper},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CreatedNameCase(c.present), c.created)
        << (c.present.empty() ? "none" : c.present[0]);
  }
}

TEST(CreatePatchArchiveTest, CopiesTheTemplateExactly) {
  TempDir dir;
  Settings settings;
  const std::string data = testing::SyntheticDataFile(settings);
  WriteFile("LUMAFIX.DAT", data);
  struct Case {
    double game;
  } cases[] = {{1}, {2}};
  for (const Case& c : cases) {
    settings.game = c.game;
    const GameProfile profile = SelectGameProfile(settings);
    ArchiveSlot slot;
    slot.archive_name = "PAK1.PAK";
    // A file already under the name must be overwritten whole, with nothing of it left.
    WriteFile("PAK1.PAK", "old contents are replaced");
    Directory here = ReadGameDirectory();
    CreatePatchArchive(here, profile, slot.archive_name);
    const auto size = static_cast<std::size_t>(profile.template_size);
    // template_pos counts from 1, substr from 0.
    EXPECT_EQ(
        ReadFile("PAK1.PAK"),
        data.substr(static_cast<std::size_t>(profile.template_pos) - 1, size))
        << c.game;
  }
  EXPECT_EQ(ReadFile("LUMAFIX.DAT"), data);
}

TEST(CreatePatchArchiveTest, WholePiecesAndAShortDataFile) {
  TempDir dir;
  // The pattern repeats every 253 bytes, which does not divide 8192, so a piece read twice or
  // taken from one piece too far would show.
  std::string data(20000, '\0');
  for (std::size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<char>(i % 253);
  WriteFile("LUMAFIX.DAT", data);
  GameProfile profile;
  profile.template_pos = 101;
  profile.template_size = 16384;  // two whole pieces, no last piece
  ArchiveSlot slot;
  slot.archive_name = "PAK1.PAK";
  Directory here = ReadGameDirectory();
  CreatePatchArchive(here, profile, slot.archive_name);
  EXPECT_EQ(ReadFile("PAK1.PAK"), data.substr(100, 16384));

  // The data file ends before the template does: zeros make up the rest.
  profile.template_pos = 19001;
  // From offset 19000 only 1000 of the 20000 bytes are left. The one whole piece is 1000 bytes of
  // data and 7192 zeros, and the last piece adds 100 zeros: 7292 in all. The 16384 bytes written
  // before must be gone too.
  profile.template_size = 8192 + 100;
  CreatePatchArchive(here, profile, slot.archive_name);
  EXPECT_EQ(ReadFile("PAK1.PAK"), data.substr(19000) + std::string(7292, '\0'));
}

}  // namespace
}  // namespace lumafix
