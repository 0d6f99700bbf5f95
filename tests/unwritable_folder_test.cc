// A folder the player cannot write: the programs stop before they change a
// file of the player's, and say which of the player's files or folders is
// refused ("this folder: Permission denied"), never a temporary of theirs
// ("LUMAFIX.LM$: Permission denied"). Needs root, to run the programs as
// the user nobody.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>

#include "palette/pak_archive.h"
#include "settings/settings.h"
#include "tests/test_helpers.h"

namespace lumafix {
namespace {

using testing::ReadTree;
using testing::RunLumafix;
using testing::RunOptions;
using testing::RunResult;
using testing::TempDir;
using testing::WriteFile;
using Files = std::map<std::string, std::string>;
namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

// The files below the current directory, every one of them nobody's to
// write, in folders that only root may write.
void GiveFilesToNobody() {
  for (const auto& entry : fs::recursive_directory_iterator(".")) {
    if (entry.is_regular_file()) {
      ASSERT_EQ(::chown(entry.path().c_str(), kNobody, kNogroup), 0);
    }
  }
}

TEST(UnwritableFolderTest, TheRefusalNamesThePlayersFolder) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as nobody";
  const auto quake2 = [] {
    testing::MakeQuake2Install(".", {2, 1, 1.5, 1.5, 0.9, 3, 0});
  };
  const auto quake1 = [] {
    fs::create_directories("id1");
    WriteFile("id1/LUMAFIX.DAT",
              testing::SyntheticDataFile({1, 0, 1, 2, 0.8, 1, 0}));
    WriteFile("id1/pak0.pak",
              BuildPak({{"gfx/palette.lmp", testing::SyntheticPalette(5)},
                        {"gfx/pop.lmp", "pop"}}));
    WriteFile("id1/shot.png", "\x89PNG\r\n\x1A\n an older picture");
    WriteFile("id1/Q1.INI", "Q1,1,0,1,1.5,.95,3,1\r\n");
  };
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* game;  // the folder the program runs in
    std::string program;
    std::vector<std::string> arguments;
    const char* input;
    int exit_code;
    const char* report;  // lumafix's, on standard output
    const char* error;
  } cases[] = {
      {"an inline command line: the INI file first",
       quake2,
       "baseq2",
       testing::LumafixBinary(),
       {"#q2,2,2,2,2,.8,1,1"},
       "",
       255,
       "\r\nPath/File access error in module LUMAFIX  at address 0002:004B\r\n",
       "lumafix: this folder: Permission denied\n"},
      {"Quake 2 from an INI file: the checks of the scripts",
       quake2,
       "baseq2",
       testing::LumafixBinary(),
       {"q2.ini"},
       "y\n",
       255,
       "\r\nPath/File access error in module LUMAFIX  at address 0004:004B\r\n",
       "lumafix: this folder: Permission denied\n"},
      {"Quake 1 from an INI file: the check of the patch archive",
       quake1,
       "id1",
       testing::LumafixBinary(),
       {"q1.ini"},
       "y\n",
       255,
       "\r\nPath/File access error in module LUMAFIX  at address 0007:004B\r\n",
       "lumafix: this folder: Permission denied\n"},
      {"lumafix-mkdat",
       quake1,
       "id1",
       testing::MkdatBinary(),
       {"--quake", "."},
       "",
       1,
       "",
       "lumafix-mkdat: LUMAFIX.DAT: cannot write the data file (this folder: "
       "Permission denied)\n"},
      {"lumafix-preview",
       quake1,
       "id1",
       testing::PreviewBinary(),
       {"-o", "shot.png"},
       "",
       1,
       "",
       "lumafix-preview: shot.png: cannot be written (Permission "
       "denied)\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    fs::permissions(dir.path(), fs::perms::all);
    c.make();
    if (c.arguments[0] == "q2.ini") {
      WriteFile("baseq2/Q2.INI", "Q2,2,2,2,2,.8,1,1\r\n");
    }
    GiveFilesToNobody();
    const Files before = ReadTree(".");
    RunOptions options;
    options.program = c.program;
    options.as_nobody = true;
    const RunResult result =
        RunLumafix(dir.path() + "/" + c.game, c.arguments, c.input, options);
    EXPECT_EQ(result.exit_code, c.exit_code) << c.what;
    const std::string output = result.output;
    const std::string report = c.report;
    EXPECT_EQ(
        output.substr(output.size() - std::min(output.size(), report.size())),
        report)
        << c.what << "\n"
        << output;
    EXPECT_EQ(result.error, c.error) << c.what;
    // Only the settings, saved before anything else, may have changed.
    Files after = ReadTree(".");
    const std::string data = std::string(c.game) + "/LUMAFIX.DAT";
    after[data] = before.at(data);
    EXPECT_EQ(after, before) << c.what;
  }
}

}  // namespace
}  // namespace lumafix
