#include "driver/system_paths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "driver/run_error.h"
#include "tests/test_helpers.h"

namespace lumafix {
namespace {

using testing::TempDir;
using testing::WriteFile;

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

// A whole file replaced through a temporary of the program's own name:
// what a stopped run left under that name goes (a read-only one too), a file
// of any other name stays, and a failure names the file, not the temporary.
TEST(SystemPathsTest, AWholeFileReplacedThroughATemporaryOfItsOwn) {
  TempDir dir;
  WriteFile("x.dat", "old");
  WriteFile("x.dat.lm$", "left by a stopped run");
  testing::MakeReadOnly("x.dat.lm$");
  WriteFile("x.dat.new", "the player's");
  ReplaceWholeFile("x.dat", "new bytes");
  EXPECT_EQ(testing::ListDirectory("."),
            (std::vector<std::string>{"x.dat", "x.dat.new"}));
  EXPECT_EQ(testing::ReadFile("x.dat"), "new bytes");
  EXPECT_EQ(testing::ReadFile("x.dat.new"), "the player's");
  const std::string missing = JoinPath("none", "x.dat");
  try {
    ReplaceWholeFile(missing, "bytes");
    ADD_FAILURE() << "no error";
  } catch (const RunError& error) {
    EXPECT_EQ(error.code(), ErrorCode::kPathNotFound);
    EXPECT_EQ(error.file(), missing);
  }
}

}  // namespace
}  // namespace lumafix
