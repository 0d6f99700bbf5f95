/*
 * Checks the path functions in two ways: joining and splitting on strings alone, and the kinds of
 * path on real entries made in a temporary directory. The first test runs one table through
 * JoinPath and takes each result apart again, so the three functions must agree on where a
 * separator stands.
 */
#include "driver/system_paths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/test_helpers.h"

namespace lumafix {
namespace {

using testing::TempDir;
using testing::WriteFile;

TEST(SystemPathsTest, JoinedWithTheSystemsSeparator) {
#ifdef _WIN32
  const std::string sep = "\\";
#else
  const std::string sep = "/";
#endif
  // The directory, the name, the path joined, and the directory part of
  // that path again.
  struct Case {
    // part can differ from directory: "games/id1/" comes back as "games/id1", since the separator
    // belongs to neither part. "/" comes back whole.
    std::string directory, name, joined, part;
  } cases[] = {
      {"", "CONFIG.CFG", "CONFIG.CFG", ""},
      {"..", "REF_GL.DLL", ".." + sep + "REF_GL.DLL", ".."},
      {"games/id1", "pak0.pak", "games/id1" + sep + "pak0.pak", "games/id1"},
      {"games/id1/", "pak0.pak", "games/id1/pak0.pak", "games/id1"},
      {"/", "x", "/x", "/"},
#ifdef _WIN32
      // A "\\?\" path takes "/" literally: only "\" separates there.
      {"\\\\?\\C:\\Games\\Quake 2\\baseq2", "PAK0.PAK",
       "\\\\?\\C:\\Games\\Quake 2\\baseq2\\PAK0.PAK",
       "\\\\?\\C:\\Games\\Quake 2\\baseq2"},
#endif
  };
  for (const Case& c : cases) {
    // A "/" already in the directory is left as it is, so on Windows "games/id1" joins to a path
    // with both separators, and splitting must accept either.
    EXPECT_EQ(JoinPath(c.directory, c.name), c.joined) << c.directory;
    EXPECT_EQ(DirectoryPartOf(c.joined), c.part) << c.joined;
    EXPECT_EQ(LastPartOf(c.joined), c.name) << c.joined;
  }
}

TEST(SystemPathsTest, KindsOfPath) {
  TempDir dir;
  WriteFile("file", "x");
  std::filesystem::create_directory("dir");
  EXPECT_EQ(KindOfPath("file"), PathKind::kRegular);
  EXPECT_EQ(KindOfPath("dir"), PathKind::kDirectory);
  EXPECT_EQ(KindOfPath("none"), PathKind::kMissing);
  EXPECT_TRUE(IsDirectory("dir"));
  EXPECT_FALSE(IsDirectory("file"));
  EXPECT_EQ(WhyNotReplaceable("dir"), "not a regular file");
  // nullopt means that nothing speaks against replacing the file.
  EXPECT_EQ(WhyNotReplaceable("file"), std::nullopt);
  std::filesystem::create_directory("Named Like This");
  std::filesystem::current_path("Named Like This");
  EXPECT_EQ(CurrentDirectoryName(), "Named Like This");
  // The current directory belongs to the whole process, so the test steps back out of the one it
  // entered before it ends.
  std::filesystem::current_path(dir.path());
}

}  // namespace
}  // namespace lumafix
