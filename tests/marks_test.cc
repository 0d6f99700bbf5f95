// The programs on file systems that keep no permission bits or owners (FAT
// and other FUSE mounts fail fchmod and fchown with ENOSYS or EOPNOTSUPP),
// or refuse them (EPERM): a replaced file's mark is set only where the new
// file's differs, a file system that keeps no such mark stops nothing, a
// refused mark that matters is named in one line and the run goes on, and
// a device's error still stops the run with nothing changed. A preloaded
// library makes fchmod or fchown fail.
#include <gtest/gtest.h>
#include <sys/stat.h>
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
constexpr uid_t kOther = 4321;
constexpr gid_t kOtherGroup = 4322;

// A Quake 2 install in q2, and in id1 a Quake 1 game with the patch
// archive of an earlier run in pak1.pak, the INI file of an earlier run and
// a picture of the preview's, each file of mode 0644 but those in `modes`.
void MakeGames(const std::map<std::string, mode_t>& modes) {
  testing::MakeQuake2Install("q2", {2, 1, 1.5, 1.5, 0.9, 3, 0});
  WriteFile("q2/baseq2/LUMAFIX.INI", "OLD,2,0,1,1.5,.9,3,0\r\n");
  fs::create_directories("id1");
  WriteFile("id1/LUMAFIX.DAT",
            testing::SyntheticDataFile({1, 0, 1, 2, 0.8, 1, 0}));
  WriteFile("id1/pak0.pak",
            BuildPak({{"gfx/palette.lmp", testing::SyntheticPalette(5)},
                      {"gfx/pop.lmp", "pop"}}));
  WriteFile("id1/pak1.pak",
            std::string(static_cast<std::size_t>(kSmallTemplateSize), 'E'));
  WriteFile("id1/LUMAFIX.INI", "OLD,1,0,1,2,.8,1,0\r\n");
  WriteFile("id1/old.png", "\x89PNG\r\n\x1A\n an older picture");
  for (const auto& entry : fs::recursive_directory_iterator(".")) {
    if (entry.is_regular_file()) {
      fs::permissions(entry.path(), static_cast<fs::perms>(0644));
    }
  }
  for (const auto& [path, mode] : modes) {
    fs::permissions(path, static_cast<fs::perms>(mode));
  }
}

// Each program's run over the games, and what it prints when it completes.
struct Program {
  const char* what;
  std::string directory;
  std::string program;
  std::vector<std::string> arguments;
  const char* output;  // for lumafix; "" for a companion
  // What it says on standard error when it completes.
  const char* error;
};

std::vector<Program> Programs() {
  return {
      {"a Quake 2 run",
       "q2/baseq2",
       testing::LumafixBinary(),
       {"#q2,2,2,2,2,.8,1,1"},
       "\r\nCONFIG.CFG and AUTOEXEC.CFG updated.\r\n\r\nPAK3.PAK created.\r\n",
       "lumafix: ../REF_GL.DLL: its default intensity is now 2; lumafix --undo "
       "puts the old one back\n"},
      {"a Quake 1 run",
       "id1",
       testing::LumafixBinary(),
       {"#q1,1,0,1,1.5,.95,3,1"},
       "pak1.pak created.\r\n",
       ""},
      {"lumafix-preview",
       "id1",
       testing::PreviewBinary(),
       {"-o", "old.png"},
       "",
       ""},
      {"lumafix-mkdat",
       "id1",
       testing::MkdatBinary(),
       {"--quake", "."},
       "",
       ""},
  };
}

RunResult RunRefusing(const Program& program, const std::string& refusal) {
  RunOptions options;
  options.program = program.program;
  options.environment = {
      std::string("LD_PRELOAD=") + LUMAFIX_REFUSE_MARKS_LIBRARY,
      "LUMAFIX_TEST_REFUSE_MARKS=" + refusal,
      "ASAN_OPTIONS=verify_asan_link_order=0"};
  return RunLumafix(program.directory, program.arguments, "", options);
}

// The new files the programs make are 0644.
class UsualMask {
 public:
  UsualMask() : previous_(::umask(022)) {}
  ~UsualMask() { ::umask(previous_); }

 private:
  mode_t previous_;
};

constexpr char kReason[] = " (Operation not permitted)\n";
constexpr char kRefused[] = " not kept (Operation not permitted)\n";

// Each program run over the games `make` makes, with `call` (fchmod,
// fchown) failing each way a file system that keeps no such mark fails it,
// and as a system that refuses it: each run completes, silent where the
// mark is not kept at all, with the lines `refused` (one for each program)
// where it is refused.
void ExpectEveryRunCompletes(const std::string& call,
                             const std::function<void()>& make,
                             const std::vector<std::string>& refused) {
  const std::vector<Program> programs = Programs();
  for (const char* error : {"ENOSYS", "EOPNOTSUPP", "EPERM"}) {
    for (std::size_t i = 0; i < programs.size(); ++i) {
      const Program& program = programs[i];
      const std::string what = std::string(program.what) + ", " + error;
      TempDir dir;
      make();
      const RunResult result = RunRefusing(program, call + " " + error);
      EXPECT_EQ(result.exit_code, 0) << what << "\n" << result.error;
      EXPECT_EQ(result.output.substr(0, std::string(program.output).size()),
                program.output)
          << what;
      EXPECT_EQ(result.error,
                (std::string(error) == "EPERM" ? refused[i] : std::string()) +
                    program.error)
          << what;
    }
  }
}

TEST(MarksTest, PermissionBitsTheFileSystemDoesNotKeep) {
  const UsualMask mask;
  const std::map<std::string, mode_t> modes = {
      {"q2/baseq2/CONFIG.CFG", 0600},  {"q2/baseq2/AUTOEXEC.CFG", 0444},
      {"q2/baseq2/LUMAFIX.INI", 0640}, {"id1/LUMAFIX.INI", 0640},
      {"id1/pak1.pak", 0640},          {"id1/old.png", 0604},
      {"id1/LUMAFIX.DAT", 0660}};
  // For each program, the lines on standard error where fchmod fails EPERM.
  const std::vector<std::string> refused = {
      std::string("lumafix: warning: LUMAFIX.INI: mode 640") + kRefused +
          "lumafix: warning: CONFIG.CFG: mode 600" + kRefused +
          "lumafix: warning: AUTOEXEC.CFG: mode 444 (read-only)" + kRefused,
      // The reused archive's copy is made with its mode already.
      std::string("lumafix: warning: LUMAFIX.INI: mode 640") + kRefused,
      std::string("lumafix-preview: warning: old.png: mode 604") + kRefused,
      std::string("lumafix-mkdat: warning: LUMAFIX.DAT: mode 660") + kRefused,
  };
  ExpectEveryRunCompletes(
      "fchmod", [&] { MakeGames(modes); }, refused);
}

// A device's error is no missing mark: the run stops before it changes
// anything, and leaves no file of its own.
TEST(MarksTest, ADevicesErrorStillStopsTheRun) {
  const UsualMask mask;
  const std::map<std::string, mode_t> modes = {{"q2/baseq2/LUMAFIX.INI", 0640},
                                               {"id1/LUMAFIX.INI", 0640},
                                               {"id1/old.png", 0604},
                                               {"id1/LUMAFIX.DAT", 0660}};
  const char* const errors[] = {
      "lumafix: LUMAFIX.INI: Input/output error\n",
      "lumafix: LUMAFIX.INI: Input/output error\n",
      "lumafix-preview: old.png: cannot be written (Input/output error)\n",
      "lumafix-mkdat: LUMAFIX.DAT: cannot write the data file (LUMAFIX.DAT: "
      "Input/output error)\n",
  };
  const std::vector<Program> programs = Programs();
  for (std::size_t i = 0; i < programs.size(); ++i) {
    const Program& program = programs[i];
    TempDir dir;
    MakeGames(modes);
    const Files before = ReadTree(".");
    const RunResult result = RunRefusing(program, "fchmod EIO");
    EXPECT_EQ(result.exit_code, *program.output ? 255 : 1) << program.what;
    if (*program.output) {
      EXPECT_EQ(result.output,
                "\r\nDevice I/O error in module LUMAFIX  at address "
                "0002:0039\r\n")
          << program.what;
    }
    EXPECT_EQ(result.error, errors[i]) << program.what;
    EXPECT_EQ(ReadTree("."), before) << program.what;
  }
}

// Where every replaced file's mode is the new file's already, no mode is
// set at all: even a failing fchmod stops nothing.
TEST(MarksTest, AModeIsSetOnlyWhereItDiffers) {
  const UsualMask mask;
  // The copy that replaces a reused archive is made 0600.
  const std::map<std::string, mode_t> modes = {{"id1/pak1.pak", 0600}};
  for (const Program& program : Programs()) {
    TempDir dir;
    MakeGames(modes);
    const RunResult result = RunRefusing(program, "fchmod EIO");
    EXPECT_EQ(result.exit_code, 0) << program.what << "\n" << result.error;
    EXPECT_EQ(result.error, program.error) << program.what;
  }
}

// Run as root in a player's folder, on a file system that keeps no owners
// or refuses them: the files a root run makes stay root's, and a replaced
// file's owner that cannot be kept is named.
TEST(MarksTest, OwnersTheFileSystemDoesNotKeep) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  const UsualMask mask;
  const std::string folder =
      "lumafix: warning: this folder: new files not given to its owner "
      "65534:65534";
  const std::vector<std::string> refused = {
      folder + kReason + "lumafix: warning: LUMAFIX.INI: owner 4321:4322" +
          kRefused + "lumafix: warning: CONFIG.CFG: owner 4321:4322" +
          kRefused + "lumafix: warning: AUTOEXEC.CFG: owner 4321:4322" +
          kRefused,
      folder + kReason + "lumafix: warning: LUMAFIX.INI: owner 4321:4322" +
          kRefused + "lumafix: warning: pak1.pak: owner 4321:4322" + kRefused,
      std::string("lumafix-preview: warning: this folder: new files not "
                  "given to its owner 65534:65534") +
          kReason + "lumafix-preview: warning: old.png: owner 4321:4322" +
          kRefused,
      std::string("lumafix-mkdat: warning: this folder: new files not given "
                  "to its owner 65534:65534") +
          kReason + "lumafix-mkdat: warning: LUMAFIX.DAT: owner 4321:4322" +
          kRefused,
  };
  ExpectEveryRunCompletes(
      "fchown",
      [] {
        MakeGames({});
        for (const auto& entry : fs::recursive_directory_iterator(".")) {
          ASSERT_EQ(::lchown(entry.path().c_str(), kNobody, kNogroup), 0);
        }
        for (const char* path :
             {"q2/baseq2/CONFIG.CFG", "q2/baseq2/AUTOEXEC.CFG",
              "q2/baseq2/LUMAFIX.INI", "id1/LUMAFIX.INI", "id1/pak1.pak",
              "id1/old.png", "id1/LUMAFIX.DAT"}) {
          ASSERT_EQ(::chown(path, kOther, kOtherGroup), 0) << path;
        }
      },
      refused);
}

}  // namespace
}  // namespace lumafix
