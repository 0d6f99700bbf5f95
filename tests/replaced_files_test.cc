// A file the programs replace stays the player's: the new one takes the old
// one's permission bits and, when the program runs as root, its owner and
// group; a file root creates in a player's directory is the player's. A hard
// link to a reused patch archive (a snapshot that shares it) is not written
// through, a sticky directory's rule is known before anything changes, and a
// companion's temporary is a name it made itself.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "datafile/data_file.h"
#include "palette/pak_archive.h"
#include "settings/settings.h"
#include "tests/test_helpers.h"

namespace lumafix {
namespace {

using testing::ReadFile;
using testing::ReadTree;
using testing::RunLumafix;
using testing::RunOptions;
using testing::RunResult;
using testing::TempDir;
using testing::WriteFile;
namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;
const Settings kOld{2, 1, 1.5, 1.5, 0.9, 3, 0};
const char kQuake2[] = "#q2,2,2,2,2,.8,1,1";
const char kQuake1[] = "#q1,1,0,1,1.5,.95,3,1";

mode_t ModeOf(const std::string& path) {
  struct stat info;
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

std::pair<uid_t, gid_t> OwnerOf(const std::string& path) {
  struct stat info;
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return {info.st_uid, info.st_gid};
}

void SetMode(const std::string& path, mode_t mode) {
  ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

RunOptions As(const std::string& program) {
  RunOptions options;
  options.program = program;
  return options;
}

// The patch archive of an earlier Quake 1 run, in pak1.pak.
void MakeQuake1(const std::string& game) {
  fs::create_directories(game);
  WriteFile(game + "/LUMAFIX.DAT",
            testing::SyntheticDataFile({1, 0, 1, 2, 0.8, 1, 0}));
  WriteFile(game + "/pak0.pak",
            BuildPak({{"gfx/palette.lmp", testing::SyntheticPalette(5)},
                      {"gfx/pop.lmp", "pop"}}));
  WriteFile(game + "/pak1.pak",
            std::string(static_cast<std::size_t>(kSmallTemplateSize), 'E'));
}

TEST(ReplacedFilesTest, AReplacedFileKeepsItsMode) {
  TempDir dir;
  testing::MakeQuake2Install(dir.path(), kOld);
  // CONFIG.CFG holds a password, AUTOEXEC.CFG is kept from the game's own
  // writes.
  SetMode("baseq2/CONFIG.CFG", 0600);
  SetMode("baseq2/AUTOEXEC.CFG", 0444);
  ASSERT_EQ(RunLumafix(dir.path() + "/baseq2", {kQuake2}).exit_code, 0);
  EXPECT_EQ(ModeOf("baseq2/CONFIG.CFG"), 0600u);
  EXPECT_EQ(ModeOf("baseq2/CONFIG.LMF"), 0600u);
  EXPECT_EQ(ModeOf("baseq2/AUTOEXEC.CFG"), 0444u);
  EXPECT_EQ(ModeOf("baseq2/AUTOEXEC.LMF"), 0444u);
  // Once more, over the backups of the first run.
  ASSERT_EQ(RunLumafix(dir.path() + "/baseq2", {kQuake2}).exit_code, 0);
  EXPECT_EQ(ModeOf("baseq2/CONFIG.CFG"), 0600u);
  EXPECT_EQ(ModeOf("baseq2/AUTOEXEC.CFG"), 0444u);

  // A reused patch archive, the data file mkdat replaces and the picture
  // the preview replaces.
  MakeQuake1("id1");
  WriteFile("id1/old.png", "\x89PNG\r\n\x1A\n an older picture");
  SetMode("id1/pak1.pak", 0640);
  SetMode("id1/LUMAFIX.DAT", 0660);
  SetMode("id1/old.png", 0604);
  ASSERT_EQ(RunLumafix(dir.path() + "/id1", {kQuake1}).output,
            "pak1.pak created.\r\n");
  EXPECT_EQ(ModeOf("id1/pak1.pak"), 0640u);
  ASSERT_EQ(RunLumafix(dir.path() + "/id1", {"-o", "old.png"}, "",
                       As(testing::PreviewBinary()))
                .exit_code,
            0);
  EXPECT_EQ(ModeOf("id1/old.png"), 0604u);
  ASSERT_EQ(RunLumafix(dir.path() + "/id1", {"--quake", "."}, "",
                       As(testing::MkdatBinary()))
                .exit_code,
            0);
  EXPECT_EQ(ModeOf("id1/LUMAFIX.DAT"), 0660u);
}

// Run as root (sudo) in the player's directory: the files it replaces keep
// their owner, and those it creates are the player's, so that the player's
// own next run can change every one of them.
TEST(ReplacedFilesTest, RunAsRootInAPlayersDirectory) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  TempDir dir;
  testing::MakeQuake2Install(dir.path(), kOld);
  for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
    ASSERT_EQ(::lchown(entry.path().c_str(), kNobody, kNogroup), 0);
  }
  ASSERT_EQ(::chown(dir.path().c_str(), kNobody, kNogroup), 0);
  fs::permissions(dir.path(), fs::perms::all);
  fs::remove("baseq2/CONFIG.LMF");
  const RunResult as_root = RunLumafix(dir.path() + "/baseq2", {kQuake2});
  ASSERT_EQ(as_root.exit_code, 0) << as_root.output << as_root.error;
  for (const auto& [path, bytes] : ReadTree(dir.path())) {
    EXPECT_EQ(OwnerOf(path), std::make_pair(kNobody, kNogroup)) << path;
  }
  RunOptions player;
  player.as_nobody = true;
  const RunResult own =
      RunLumafix(dir.path() + "/baseq2", {kQuake2}, "", player);
  EXPECT_EQ(own.exit_code, 0) << own.output << own.error;
  EXPECT_EQ(own.output,
            "\r\nCONFIG.CFG and AUTOEXEC.CFG updated.\r\n\r\nPAK3.PAK "
            "created.\r\n");
}

// Run as root where a replaced file is neither root's nor the directory
// owner's (a file another player keeps there): the new file takes the
// replaced one's owner and group, not those of the directory.
TEST(ReplacedFilesTest, RunAsRootAReplacedFileKeepsItsOwnOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  constexpr uid_t kOther = 4321;
  constexpr gid_t kOtherGroup = 4322;
  TempDir dir;
  testing::MakeQuake2Install(dir.path(), kOld);
  WriteFile("baseq2/LUMAFIX.INI", "OLD,2,0,1,1.5,.9,3,0\r\n");
  MakeQuake1("id1");
  WriteFile("id1/old.png", "\x89PNG\r\n\x1A\n an older picture");
  for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
    ASSERT_EQ(::lchown(entry.path().c_str(), kNobody, kNogroup), 0);
  }
  ASSERT_EQ(::chown(dir.path().c_str(), kNobody, kNogroup), 0);
  const char* const others[] = {"baseq2/CONFIG.CFG",  "baseq2/AUTOEXEC.CFG",
                                "baseq2/LUMAFIX.INI", "id1/pak1.pak",
                                "id1/LUMAFIX.DAT",    "id1/old.png"};
  for (const char* path : others) {
    ASSERT_EQ(::chown(path, kOther, kOtherGroup), 0) << path;
  }
  ASSERT_EQ(RunLumafix(dir.path() + "/baseq2", {kQuake2}).exit_code, 0);
  ASSERT_EQ(RunLumafix(dir.path() + "/id1", {kQuake1}).output,
            "pak1.pak created.\r\n");
  ASSERT_EQ(RunLumafix(dir.path() + "/id1", {"-o", "old.png"}, "",
                       As(testing::PreviewBinary()))
                .exit_code,
            0);
  ASSERT_EQ(RunLumafix(dir.path() + "/id1", {"--quake", "."}, "",
                       As(testing::MkdatBinary()))
                .exit_code,
            0);
  for (const char* path : others) {
    EXPECT_EQ(OwnerOf(path), std::make_pair(kOther, kOtherGroup)) << path;
  }
  // The backups are the scripts as they were, and a new file is the
  // directory owner's.
  EXPECT_EQ(OwnerOf("baseq2/CONFIG.LMF"), std::make_pair(kOther, kOtherGroup));
  EXPECT_EQ(OwnerOf("baseq2/PAK3.PAK"), std::make_pair(kNobody, kNogroup));
}

// In a directory of mode 1777 only a file's owner, the directory's owner
// or root may rename or remove it: a script of another user's is refused
// before anything changes, and no temporary is left that nobody can remove.
TEST(ReplacedFilesTest, AStickyDirectoryIsKnownBeforeAnythingChanges) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as nobody";
  TempDir dir;
  testing::MakeQuake2Install(dir.path(), kOld);
  fs::remove("REF_GL.DLL");
  fs::permissions(dir.path(), fs::perms::all);
  ASSERT_EQ(::chmod("baseq2", 01777), 0);
  for (const auto& entry : fs::directory_iterator("baseq2")) {
    ASSERT_EQ(::chown(entry.path().c_str(), kNobody, kNogroup), 0);
  }
  // Root's, readable by everyone.
  ASSERT_EQ(::chown("baseq2/AUTOEXEC.CFG", 0, 0), 0);
  const auto before = ReadTree(dir.path());
  RunOptions player;
  player.as_nobody = true;
  const RunResult result =
      RunLumafix(dir.path() + "/baseq2", {"#q2,2,0,2,2,.8,1,1"}, "", player);
  EXPECT_EQ(result.output,
            "\r\nPath/File access error in module LUMAFIX  at address "
            "0004:004B\r\n");
  EXPECT_EQ(result.error, "lumafix: AUTOEXEC.CFG: Operation not permitted\n");
  auto after = ReadTree(dir.path());
  EXPECT_EQ(after.erase("baseq2/LUMAFIX.INI"), 1u);
  after["baseq2/LUMAFIX.DAT"] = before.at("baseq2/LUMAFIX.DAT");
  EXPECT_EQ(after, before);
}

// A player's snapshot (cp -al) shares the patch archive's file: the new
// palette goes into a copy that takes the name, the snapshot keeps the old.
TEST(ReplacedFilesTest, AHardLinkToAReusedArchiveIsNotWrittenThrough) {
  TempDir dir;
  MakeQuake1("id1");
  fs::create_directories("snapshot");
  fs::create_hard_link("id1/pak1.pak", "snapshot/pak1.pak");
  const std::string old_archive = ReadFile("id1/pak1.pak");
  ASSERT_EQ(RunLumafix(dir.path() + "/id1", {kQuake1}).output,
            "pak1.pak created.\r\n");
  EXPECT_EQ(ReadFile("snapshot/pak1.pak"), old_archive);
  EXPECT_NE(ReadFile("id1/pak1.pak"), old_archive);
  EXPECT_EQ(ReadFile("id1/pak1.pak").size(), old_archive.size());
  EXPECT_FALSE(fs::equivalent("id1/pak1.pak", "snapshot/pak1.pak"));
}

// LUMAFIX.INI, which an inline command line writes, is written whole under
// a name of its own and then takes its name: a second name of it (a hard
// link) keeps what it held, and its mode stays.
TEST(ReplacedFilesTest, TheIniFileIsReplacedWhole) {
  TempDir dir;
  MakeQuake1("id1");
  WriteFile("id1/lumafix.ini", "OLD,1,0,1,2,.8,1,0\r\n");
  SetMode("id1/lumafix.ini", 0600);
  fs::create_directories("snapshot");
  fs::create_hard_link("id1/lumafix.ini", "snapshot/lumafix.ini");
  ASSERT_EQ(RunLumafix(dir.path() + "/id1", {kQuake1}).output,
            "pak1.pak created.\r\n");
  EXPECT_EQ(ReadFile("id1/lumafix.ini"), "Q1,1,0,1,1.5,.95,3,1\r\n");
  EXPECT_EQ(ReadFile("snapshot/lumafix.ini"), "OLD,1,0,1,2,.8,1,0\r\n");
  EXPECT_EQ(ModeOf("id1/lumafix.ini"), 0600u);
  EXPECT_FALSE(fs::exists("id1/lumafix.lm$"));
}

// A file of the preview's temporary name is the player's: it is neither
// removed nor written, and another name is taken.
TEST(ReplacedFilesTest, ACompanionsTemporaryIsANameItMadeItself) {
  TempDir dir;
  MakeQuake1("id1");
  WriteFile("id1/shot.png.new", "notes\n");
  ASSERT_EQ(RunLumafix(dir.path() + "/id1", {"-o", "shot.png"}, "",
                       As(testing::PreviewBinary()))
                .exit_code,
            0);
  EXPECT_EQ(ReadFile("id1/shot.png.new"), "notes\n");
  EXPECT_EQ(ReadFile("id1/shot.png").substr(1, 3), "PNG");
  EXPECT_FALSE(fs::exists("id1/shot.png.1.new"));
}

}  // namespace
}  // namespace lumafix
