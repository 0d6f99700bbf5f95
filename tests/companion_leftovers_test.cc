// The temporaries of lumafix-mkdat and lumafix-preview bear names of the
// programs' own (LUMAFIX.DAT.lm$, shot.png.lm$): a run killed at any of its
// file operations leaves at most its temporary, the next run removes it and
// writes the file whole under the first name again, and a file of any
// other name is the player's and stays. A temporary that a running program
// holds is not a leftover, nor is a FIFO or a folder of that name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>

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
using Files = std::map<std::string, std::string>;
namespace fs = std::filesystem;

// A Quake 1 game in id1 with an earlier picture, a data file and, beside
// them, files of the player's with the names older runs used.
void MakeGame() {
  fs::create_directories("id1");
  WriteFile("id1/LUMAFIX.DAT",
            testing::SyntheticDataFile({1, 0, 1, 2, 0.8, 1, 0}));
  WriteFile("id1/pak0.pak",
            BuildPak({{"gfx/palette.lmp", testing::SyntheticPalette(5)},
                      {"gfx/pop.lmp", "pop"}}));
  WriteFile("id1/shot.png", "\x89PNG\r\n\x1A\n an older picture");
  WriteFile("id1/shot.png.new", "the player's notes\n");
  WriteFile("id1/LUMAFIX.DAT.new", "the player's copy\n");
}

struct Companion {
  const char* what;
  std::string program;
  std::vector<std::string> arguments;
  const char* written;    // the file it replaces, in id1
  const char* temporary;  // its temporary's first name
};

std::vector<Companion> Companions() {
  return {
      {"lumafix-preview",
       testing::PreviewBinary(),
       {"-o", "shot.png"},
       "id1/shot.png",
       "id1/shot.png.lm$"},
      {"lumafix-mkdat",
       testing::MkdatBinary(),
       {"--quake", "."},
       "id1/LUMAFIX.DAT",
       "id1/LUMAFIX.DAT.lm$"},
  };
}

RunResult RunInGame(const Companion& companion,
                    std::vector<std::string> environment = {}) {
  RunOptions options;
  options.program = companion.program;
  options.environment = std::move(environment);
  return RunLumafix("id1", companion.arguments, "", options);
}

TEST(CompanionLeftoversTest, AKilledRunsTemporaryIsRemovedByTheNext) {
  for (const Companion& companion : Companions()) {
    Files whole;
    {
      TempDir dir;
      MakeGame();
      ASSERT_EQ(RunInGame(companion).exit_code, 0) << companion.what;
      whole = ReadTree(".");
    }
    bool completed = false;
    for (int kill_at = 1; kill_at < 100 && !completed; ++kill_at) {
      const std::string what =
          std::string(companion.what) + " killed at " + std::to_string(kill_at);
      TempDir dir;
      MakeGame();
      const Files before = ReadTree(".");
      const RunResult killed = RunInGame(
          companion, {std::string("LD_PRELOAD=") + LUMAFIX_KILL_AT_LIBRARY,
                      "LUMAFIX_TEST_KILL_AT=" + std::to_string(kill_at),
                      "ASAN_OPTIONS=verify_asan_link_order=0"});
      completed = killed.signal == 0;
      if (completed) {
        EXPECT_EQ(killed.exit_code, 0) << what << "\n" << killed.error;
        EXPECT_EQ(ReadTree("."), whole) << what;
        continue;
      }
      // The file is as it was or whole, and at most the temporary is left.
      Files after = ReadTree(".");
      after.erase(companion.temporary);
      Files as_it_was = before;
      as_it_was[companion.written] = whole.at(companion.written);
      EXPECT_TRUE(after == before || after == as_it_was) << what;
      const RunResult again = RunInGame(companion);
      EXPECT_EQ(again.exit_code, 0) << what << "\n" << again.error;
      EXPECT_EQ(ReadTree("."), whole) << what;
    }
    EXPECT_TRUE(completed) << companion.what << " was never let finish";
  }
}

// A temporary another run of the program holds (it writes the same file
// right now), a FIFO and a folder of the temporary's name are left as they
// are: the next name is taken, and no file of the run's is left.
TEST(CompanionLeftoversTest, WhatIsNotALeftoverIsLeftAlone) {
  enum class Holder { kRunningProgram, kFifo, kFolder };
  for (const Companion& companion : Companions()) {
    for (const Holder holder :
         {Holder::kRunningProgram, Holder::kFifo, Holder::kFolder}) {
      const std::string what = std::string(companion.what) + ", holder " +
                               std::to_string(static_cast<int>(holder));
      TempDir dir;
      MakeGame();
      int held = -1;
      switch (holder) {
        case Holder::kRunningProgram:
          WriteFile(companion.temporary, "half of it");
          held = ::open(companion.temporary, O_RDONLY);
          ASSERT_EQ(::flock(held, LOCK_EX), 0) << what;
          break;
        case Holder::kFifo:
          ASSERT_EQ(::mkfifo(companion.temporary, 0644), 0) << what;
          break;
        case Holder::kFolder:
          fs::create_directory(companion.temporary);
          break;
      }
      const auto kept = testing::Snapshot(dir.path() + "/id1");
      const RunResult result = RunInGame(companion);
      EXPECT_EQ(result.exit_code, 0) << what << "\n" << result.error;
      auto after = testing::Snapshot(dir.path() + "/id1");
      const std::string written = fs::path(companion.written).filename();
      EXPECT_NE(after.at(written), kept.at(written)) << what;
      after[written] = kept.at(written);
      EXPECT_EQ(after, kept) << what;
      if (held >= 0) {
        // Given up by the program that held it, it is a leftover.
        ::close(held);
        EXPECT_EQ(RunInGame(companion).exit_code, 0) << what;
        EXPECT_FALSE(fs::exists(companion.temporary)) << what;
      }
    }
  }
}

}  // namespace
}  // namespace lumafix
