// Whole Quake 2 runs in which one file operation after another fails: a full
// disk, read-only files, an unreadable data file, a directory that cannot be
// written. After each the tool must have ended with its error report, and
// nothing of the player's may be lost: every archive is still there under
// some PAKn name, each script's old text is in the script or its backup, and
// the settings block holds the old settings or the new ones.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <stdexcept>

#include "datafile/data_file.h"
#include "settings/settings.h"
#include "tests/test_helpers.h"

namespace lumafix {
namespace {

using testing::ReadFile;
using testing::ReadTree;
using testing::RunLumafix;
using testing::RunOptions;
using testing::TempDir;
using testing::WriteFile;
using Files = std::map<std::string, std::string>;
namespace fs = std::filesystem;

const char kNewSettings[] = "#fault,2,2,2,2,.8,1,1";

Settings OldSettings() {
  Settings s{2, 1, 1.5, 1.5, 0.9, 3, 0};
  return s;
}

Settings NewSettings() {
  Settings s{2, 2, 2, 2, 0.8, 1, 1};
  return s;
}

void MakeQuake2Install(const std::string& root) {
  testing::MakeQuake2Install(root, OldSettings());
}

bool IsArchiveName(const std::string& path) {
  const std::string name = fs::path(path).filename().string();
  return name.size() == 8 && name.rfind("PAK", 0) == 0 &&
         name.substr(4) == ".PAK" && name[3] >= '0' && name[3] <= '9';
}

std::string Block(const std::string& data) {
  return data.substr(static_cast<std::size_t>(kSettingsBlockPos) - 1,
                     kSettingsBlockSize);
}

void ExpectNothingLost(const Files& before, const Files& after,
                       const std::string& what) {
  std::multiset<std::string> archives_after;
  for (const auto& [path, bytes] : after) {
    if (IsArchiveName(path)) archives_after.insert(bytes);
  }
  const auto q2_template_size = static_cast<std::size_t>(kQuake2TemplateSize);
  for (const auto& [path, bytes] : before) {
    if (!IsArchiveName(path) || bytes.size() == q2_template_size) continue;
    EXPECT_EQ(archives_after.count(bytes), 1u)
        << what << ": " << path << " lost";
  }
  for (const char* script : {"baseq2/CONFIG.CFG", "baseq2/AUTOEXEC.CFG"}) {
    const std::string old_text = before.at(script);
    std::string backup = script;
    backup.replace(backup.size() - 3, 3, "LMF");
    const bool kept = (after.count(script) && after.at(script) == old_text) ||
                      (after.count(backup) && after.at(backup) == old_text);
    EXPECT_TRUE(kept) << what << ": the old text of " << script << " is lost";
  }
  ASSERT_TRUE(after.count("baseq2/LUMAFIX.DAT")) << what;
  const std::string& data = after.at("baseq2/LUMAFIX.DAT");
  const std::string block = Block(data);
  EXPECT_TRUE(block == testing::SettingsBytes(OldSettings()) ||
              block == testing::SettingsBytes(NewSettings()))
      << what << ": the settings block is a mix";
  std::string rest = data;
  rest.replace(static_cast<std::size_t>(kSettingsBlockPos) - 1,
               kSettingsBlockSize, Block(before.at("baseq2/LUMAFIX.DAT")));
  EXPECT_EQ(rest, before.at("baseq2/LUMAFIX.DAT")) << what;
}

// The run-time error report's line, without its location.
std::string ReportedError(const std::string& output) {
  const std::size_t at = output.find(" in module LUMAFIX  at address ");
  if (at == std::string::npos) return "";
  const std::size_t start = output.rfind("\r\n", at);
  return output.substr(start == std::string::npos ? 0 : start + 2,
                       at - (start == std::string::npos ? 0 : start + 2));
}

bool RunningAsRoot() { return ::geteuid() == 0; }

// The tree after a run that changed no game file: only the settings block
// (saved before anything else) and the INI file the inline settings go
// through may differ.
Files WithoutSettings(Files tree) {
  tree.erase("baseq2/LUMAFIX.INI");
  std::string& data = tree.at("baseq2/LUMAFIX.DAT");
  data.replace(static_cast<std::size_t>(kSettingsBlockPos) - 1,
               kSettingsBlockSize, std::string(kSettingsBlockSize, '\0'));
  return tree;
}

TEST(FaultInjectionTest, WithoutAFaultTheRunCompletes) {
  TempDir dir;
  MakeQuake2Install(dir.path());
  const auto result = RunLumafix(dir.path() + "/baseq2", {kNewSettings});
  EXPECT_EQ(
      result.output,
      "\r\nCONFIG.CFG and AUTOEXEC.CFG updated.\r\n\r\nPAK3.PAK created.\r\n");
  EXPECT_EQ(result.exit_code, 0);
}

TEST(FaultInjectionTest, FileSizeLimits) {
  // Writes past the limit fail like a full disk: the settings block lies at
  // the end of the data file, and the library's intensity far into it. The
  // line on standard error names the player's file that could not be
  // written (at 0, standard error, a file of the test's, cannot be written
  // either).
  const struct {
    long limit;
    const char* file;
  } limits[] = {{0, nullptr},
                {1000, "LUMAFIX.DAT"},
                {98749, "LUMAFIX.DAT"},
                {98750, "../REF_GL.DLL"},
                {160000, "../REF_GL.DLL"}};
  for (const auto& [limit, file] : limits) {
    TempDir dir;
    MakeQuake2Install(dir.path());
    const Files before = ReadTree(dir.path());
    RunOptions options;
    options.file_size_limit = limit;
    const auto result =
        RunLumafix(dir.path() + "/baseq2", {kNewSettings}, "", options);
    const std::string what = "limit " + std::to_string(limit);
    EXPECT_EQ(result.exit_code, 255) << what << "\n" << result.output;
    EXPECT_EQ(ReportedError(result.output), "Disk full") << what;
    if (file != nullptr) {
      EXPECT_EQ(result.error, "lumafix: " + std::string(file) + ": " +
                                  std::strerror(EFBIG) + "\n")
          << what;
    }
    // Every byte is written before the first change: nothing has changed,
    // but for the record, the first change, where the library's field
    // itself cannot be written.
    Files after = WithoutSettings(ReadTree(dir.path()));
    if (limit >= 98750) {
      EXPECT_EQ(after["baseq2/LUMAFIX.UND"],
                testing::OriginalRunRecord("1", ".8", "2",
                                           "renderer 90 90 90 90 90\n"))
          << what;
      after.erase("baseq2/LUMAFIX.UND");
    }
    EXPECT_EQ(after, WithoutSettings(before)) << what;
  }
}

// True where a small file system can be mounted for a test (root, with
// mount namespaces).
bool CanMountSmallFileSystems() {
  TempDir probe;
  const std::string mount_test =
      "unshare -m sh -c 'mount -t tmpfs -o size=64k tmpfs \"" + probe.path() +
      "\"' 2>/dev/null";
  return RunningAsRoot() && std::system(mount_test.c_str()) == 0;
}

// What a run prints (standard error with it) that completes, and what it
// prints run again once one has completed: the original's report names
// both scripts every time, a port's only those it changes.
const char kOriginalReport[] =
    "\r\nCONFIG.CFG and AUTOEXEC.CFG updated.\r\n\r\nPAK3.PAK created.\r\n"
    "lumafix: ../REF_GL.DLL: its default intensity is now 2; lumafix --undo "
    "puts the old one back\n";
const char kYamagiReport[] =
    "\r\nCONFIG.CFG and AUTOEXEC.CFG updated for Yamagi Quake II.\r\n\r\n"
    "PAK3.PAK created.\r\n"
    "Yamagi Quake II: vid_gamma 1.25, gl1_intensity 2, gl3_intensity 2, "
    "r_modulate 2 in AUTOEXEC.CFG\r\n";
const char kYamagiRepeatedReport[] =
    "\r\nAUTOEXEC.CFG holds these settings already for Yamagi Quake "
    "II.\r\n\r\n"
    "PAK3.PAK created.\r\n"
    "Yamagi Quake II: vid_gamma 1.25, gl1_intensity 2, gl3_intensity 2, "
    "r_modulate 2 in AUTOEXEC.CFG\r\n";

// The Quake 2 install as Yamagi Quake II keeps it: its libraries beside
// baseq2, no REF_GL.DLL.
void MakeYamagiInstall(const std::string& root) {
  MakeQuake2Install(root);
  fs::remove(root + "/REF_GL.DLL");
  WriteFile(root + "/ref_gl1.so", "library");
}

void FullDiskAtEveryStep(void (*make)(const std::string&),
                         const std::string& report,
                         const std::string& repeated_report) {
  // The install is copied into a fresh tmpfs in a mount namespace of its
  // own, a filler leaves `free` bytes, the tool runs there, and the tree is
  // copied back out for inspection.
  bool completed = false;
  // The files the failures named.
  std::set<std::string> named;
  for (long free = 0; free <= 40 * 4096 && !completed; free += 4096) {
    TempDir dir;
    make(dir.path() + "/install");
    const Files before = ReadTree(dir.path() + "/install");
    WriteFile("fill.sh",
              "set -e\n"
              "mkdir -p mnt out/tree\n"
              "mount -t tmpfs -o size=2m tmpfs mnt\n"
              "cp -a install/. mnt/\n"
              "used=$(df -B1 --output=used mnt | tail -1)\n"
              "fill=$((2097152 - used - " +
                  std::to_string(free) +
                  "))\n"
                  "if [ $fill -gt 0 ]; then head -c $fill /dev/zero > "
                  "mnt/filler || true; fi\n"
                  "rc=0\n"
                  "(cd mnt/baseq2 && \"$1\" \"$2\" > ../../out/output 2>&1) || "
                  "rc=$?\n"
                  "(cd mnt/baseq2 && \"$1\" \"$2\" > /dev/null 2>&1) || true\n"
                  "rm -f mnt/filler\n"
                  "echo $rc > out/rc\n"
                  "cp -a mnt/. out/tree/\n"
                  "(cd mnt/baseq2 && \"$1\" \"$2\" > ../../out/retry 2>&1)\n"
                  "mkdir out/retried && cp -a mnt/. out/retried/\n");
    const std::string command = "cd '" + dir.path() +
                                "' && unshare -m sh fill.sh '" +
                                LUMAFIX_BINARY + "' '" + kNewSettings + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const int rc = std::atoi(ReadFile("out/rc").c_str());
    const std::string output = ReadFile("out/output");
    const std::string what = std::to_string(free) + " bytes free";
    if (rc == 0) {
      completed = true;
      EXPECT_EQ(output, report);
    } else {
      EXPECT_EQ(rc, 255) << what << "\n" << output;
      EXPECT_EQ(ReportedError(output), "Disk full") << what << "\n" << output;
      // Its line names the player's file, never a temporary of lumafix's.
      const std::string ending = ": No space left on device\n";
      const std::size_t line = output.find("lumafix: ");
      const std::size_t end = output.find(ending);
      ASSERT_TRUE(line != std::string::npos && end != std::string::npos &&
                  line < end)
          << what << "\n"
          << output;
      const std::string file = output.substr(line + 9, end - line - 9);
      EXPECT_TRUE(file == "LUMAFIX.INI" || file == "LUMAFIX.DAT" ||
                  file == "PAK3.PAK" || file == "CONFIG.CFG" ||
                  file == "AUTOEXEC.CFG" || file == "LUMAFIX.UND")
          << what << ": " << file;
      named.insert(file);
    }
    const Files after = ReadTree(dir.path() + "/out/tree");
    ExpectNothingLost(before, after, what);
    if (rc != 0) {
      // Failed twice on the full disk: every byte is written before the
      // first change, so nothing has changed either time.
      EXPECT_EQ(WithoutSettings(after), WithoutSettings(before)) << what;
    }
    // The retry with room to spare keeps the player's own scripts as the
    // backups (a second run after a whole one would keep the first's).
    const Files retried = ReadTree(dir.path() + "/out/retried");
    EXPECT_EQ(ReadFile("out/retry"), rc == 0 ? repeated_report : report)
        << what;
    if (rc != 0) {
      for (const char* base : {"baseq2/CONFIG", "baseq2/AUTOEXEC"}) {
        const std::string script = std::string(base) + ".CFG";
        const std::string backup = std::string(base) + ".LMF";
        EXPECT_TRUE(retried.count(backup)) << what << ": " << backup;
        if (retried.count(backup)) {
          EXPECT_EQ(retried.at(backup), before.at(script)) << what;
        }
      }
    }
    // No half-written patch archive is left among the game's archives.
    std::set<std::string> old_archives;
    for (const auto& [path, bytes] : before) old_archives.insert(bytes);
    for (const auto& [path, bytes] : after) {
      if (IsArchiveName(path) && !old_archives.count(bytes)) {
        EXPECT_EQ(bytes.size(), static_cast<std::size_t>(kQuake2TemplateSize))
            << what << ": " << path;
      }
    }
  }
  EXPECT_TRUE(completed) << "no free space was enough";
  // The disk filled up while each file was written, the temporaries too.
  EXPECT_EQ(named,
            (std::set<std::string>{"AUTOEXEC.CFG", "CONFIG.CFG", "LUMAFIX.INI",
                                   "LUMAFIX.UND", "PAK3.PAK"}));
}

TEST(FaultInjectionTest, FullDiskAtEveryStep) {
  if (!CanMountSmallFileSystems()) {
    GTEST_SKIP() << "needs root and mount namespaces to mount a small file "
                    "system";
  }
  FullDiskAtEveryStep(MakeQuake2Install, kOriginalReport, kOriginalReport);
}

TEST(FaultInjectionTest, FullDiskAtEveryStepOfAPortsRun) {
  if (!CanMountSmallFileSystems()) {
    GTEST_SKIP() << "needs root and mount namespaces to mount a small file "
                    "system";
  }
  FullDiskAtEveryStep(MakeYamagiInstall, kYamagiReport, kYamagiRepeatedReport);
}

// An undo writes no new byte: on a disk without a byte free it puts the
// game back all the same.
TEST(FaultInjectionTest, AnUndoOnAFullDisk) {
  if (!CanMountSmallFileSystems()) {
    GTEST_SKIP() << "needs root and mount namespaces to mount a small file "
                    "system";
  }
  TempDir dir;
  MakeQuake2Install(dir.path() + "/install");
  fs::remove(dir.path() + "/install/baseq2/CONFIG.LMF");
  const Files before = ReadTree(dir.path() + "/install");
  WriteFile("undo.sh",
            "set -e\n"
            "mkdir -p mnt out\n"
            "mount -t tmpfs -o size=2m tmpfs mnt\n"
            "cp -a install/. mnt/\n"
            "(cd mnt/baseq2 && \"$1\" \"$2\" > /dev/null 2>&1)\n"
            "head -c 4194304 /dev/zero > mnt/filler 2>/dev/null || true\n"
            "rc=0\n"
            "(cd mnt/baseq2 && \"$1\" --undo > ../../out/output 2>&1) || "
            "rc=$?\n"
            "echo $rc > out/rc\n"
            "rm -f mnt/filler\n"
            "mkdir out/tree && cp -a mnt/. out/tree/\n");
  const std::string command = "cd '" + dir.path() +
                              "' && unshare -m sh undo.sh '" + LUMAFIX_BINARY +
                              "' '" + kNewSettings + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(ReadFile("out/rc"), "0\n") << ReadFile("out/output");
  Files after = ReadTree(dir.path() + "/out/tree");
  // The library's field was patched by the run and holds what it held
  // before, as the record kept it; the renumbered gap stays closed.
  Files expected = before;
  expected["baseq2/PAK2.PAK"] = expected.at("baseq2/PAK3.PAK");
  expected.erase("baseq2/PAK3.PAK");
  EXPECT_EQ(WithoutSettings(after), WithoutSettings(expected));
}

// The undo writes the engine's own config in the player's home folder as a
// copy: on a full disk that copy stops the undo before any change, its line
// naming the config; with room again, the undo gives it the player's values.
TEST(FaultInjectionTest, AnUndoOfAHomeConfigOnAFullDisk) {
  if (!CanMountSmallFileSystems()) {
    GTEST_SKIP() << "needs root and mount namespaces to mount a small file "
                    "system";
  }
  TempDir dir;
  const std::string players =
      "bind a \"+attack\"\nset vid_gamma \"1.1\"\nset gl1_intensity "
      "\"2\"\nset gl3_intensity \"1.2\"\nset r_modulate \"1.5\"\n";
  fs::create_directories("install/baseq2");
  fs::create_directories("install/home/.yq2/baseq2");
  WriteFile("install/ref_gl3.so", "library");
  WriteFile("install/baseq2/LUMAFIX.DAT",
            testing::SyntheticDataFile({2, 0, 1, 1, 1, 1, 1}));
  WriteFile("install/baseq2/pak0.pak", "0");
  WriteFile("install/home/.yq2/baseq2/config.cfg", players);
  const Files before = ReadTree(dir.path() + "/install");
  // The run, the game's quit writing lumafix's values into its config, then
  // an undo on the full disk and one with room again.
  WriteFile("undo.sh",
            "set -e\n"
            "mkdir -p mnt out\n"
            "mount -t tmpfs -o size=2m tmpfs mnt\n"
            "cp -a install/. mnt/\n"
            "export HOME=\"$PWD/mnt/home\"\n"
            "(cd mnt/baseq2 && \"$1\" '#q2,2,1,2,2,.8,1,1' > /dev/null 2>&1)\n"
            "printf 'bind a \"+attack\"\\nset vid_gamma \"1.25\"\\nset "
            "gl1_intensity \"1\"\\nset gl3_intensity \"1\"\\nset r_modulate "
            "\"2\"\\n' > mnt/home/.yq2/baseq2/config.cfg\n"
            "mkdir out/played && cp -a mnt/. out/played/\n"
            "head -c 4194304 /dev/zero > mnt/filler 2>/dev/null || true\n"
            "rc=0\n"
            "(cd mnt/baseq2 && \"$1\" --undo > ../../out/output "
            "2>../../out/error) || rc=$?\n"
            "echo $rc > out/rc\n"
            "rm -f mnt/filler\n"
            "mkdir out/full && cp -a mnt/. out/full/\n"
            "(cd mnt/baseq2 && \"$1\" --undo > ../../out/again 2>&1)\n"
            "mkdir out/tree && cp -a mnt/. out/tree/\n");
  const std::string command = "cd '" + dir.path() +
                              "' && unshare -m sh undo.sh '" + LUMAFIX_BINARY +
                              "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(ReadFile("out/rc"), "255\n") << ReadFile("out/output");
  EXPECT_EQ(ReportedError(ReadFile("out/output")), "Disk full");
  EXPECT_EQ(ReadFile("out/error"),
            "lumafix: " + dir.path() +
                "/mnt/home/.yq2/baseq2/config.cfg: No space left on device\n");
  EXPECT_EQ(ReadTree(dir.path() + "/out/full"),
            ReadTree(dir.path() + "/out/played"));
  Files after = ReadTree(dir.path() + "/out/tree");
  EXPECT_EQ(after.at("home/.yq2/baseq2/config.cfg"), players)
      << ReadFile("out/again");
  after.erase("baseq2/lumafix.ini");
  Files expected = before;
  expected["baseq2/LUMAFIX.DAT"] = after.at("baseq2/LUMAFIX.DAT");
  EXPECT_EQ(after, expected);
}

// Where the player has marked a script read-only since the run, the undo
// puts the backup back as a copy with that mark: on a full disk the copy
// stops the undo before any change, and its line names the script.
TEST(FaultInjectionTest, AnUndoThatCopiesOnAFullDiskNamesTheScript) {
  if (!CanMountSmallFileSystems()) {
    GTEST_SKIP() << "needs root and mount namespaces to mount a small file "
                    "system";
  }
  TempDir dir;
  MakeQuake2Install(dir.path() + "/install");
  WriteFile("undo.sh",
            "set -e\n"
            "mkdir -p mnt out\n"
            "mount -t tmpfs -o size=2m tmpfs mnt\n"
            "cp -a install/. mnt/\n"
            "(cd mnt/baseq2 && \"$1\" \"$2\" > /dev/null 2>&1)\n"
            "chmod a-w mnt/baseq2/CONFIG.CFG\n"
            "mkdir out/before && cp -a mnt/. out/before/\n"
            "head -c 4194304 /dev/zero > mnt/filler 2>/dev/null || true\n"
            "rc=0\n"
            "(cd mnt/baseq2 && \"$1\" --undo > ../../out/output 2>&1) || "
            "rc=$?\n"
            "echo $rc > out/rc\n"
            "rm -f mnt/filler\n"
            "mkdir out/tree && cp -a mnt/. out/tree/\n");
  const std::string command = "cd '" + dir.path() +
                              "' && unshare -m sh undo.sh '" + LUMAFIX_BINARY +
                              "' '" + kNewSettings + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(ReadFile("out/rc"), "255\n");
  EXPECT_EQ(ReadFile("out/output"),
            "\r\nDisk full in module LUMAFIX  at address 0004:003D\r\n"
            "lumafix: CONFIG.CFG: No space left on device\n");
  EXPECT_EQ(testing::Differences(ReadTree(dir.path() + "/out/tree"),
                                 ReadTree(dir.path() + "/out/before")),
            "");
}

// The backups are copies of the scripts, made in the kernel where the file
// system can. Whatever the kernel's copy answers, a backup holds every byte
// of its script, or the run stops before any change: a copy refused where
// it is not offered goes on through a buffer, as does one that stops
// short; a failing device, and a script that something writes while it is
// copied, stop the run with a line naming the player's file.
TEST(FaultInjectionTest, TheKernelsCopyAnsweredAsFileSystemsDo) {
  const struct Case {
    const char* answer;
    const char* report;  // "" for a run that completes
    const char* error;   // standard error
    const char* config;  // what CONFIG.CFG holds after a stopped run
  } cases[] = {
      {"ENOSYS", "", "", ""},
      {"EXDEV", "", "", ""},
      {"EINVAL", "", "", ""},
      {"EOPNOTSUPP", "", "", ""},
      {"EBADF", "", "", ""},
      {"0", "", "", ""},
      {"1", "", "", ""},
      {"EIO", "Device I/O error", "lumafix: CONFIG.CFG: Input/output error\n",
       "bind a +attack\r\nset vid_gamma 1\r\nname me\r\n"},
      {"grow", "Permission denied",
       "lumafix: CONFIG.CFG: it changed while lumafix copied it: quit the "
       "game, then run lumafix again\n",
       "bind a +attack\r\nset vid_gamma 1\r\nname me\r\nbind g grown\r\n"},
      {"shrink", "Permission denied",
       "lumafix: CONFIG.CFG: it changed while lumafix copied it: quit the "
       "game, then run lumafix again\n",
       "b"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    MakeQuake2Install(dir.path());
    const Files before = ReadTree(dir.path());
    RunOptions options;
    options.environment = {
        std::string("LD_PRELOAD=") + LUMAFIX_COPY_ANSWERS_LIBRARY,
        "ASAN_OPTIONS=verify_asan_link_order=0",
        std::string("LUMAFIX_TEST_COPY_ANSWER=") + c.answer};
    const auto result =
        RunLumafix(dir.path() + "/baseq2", {kNewSettings}, "", options);
    const Files after = ReadTree(dir.path());
    if (*c.report == 0) {
      EXPECT_EQ(result.output,
                "\r\nCONFIG.CFG and AUTOEXEC.CFG updated.\r\n\r\nPAK3.PAK "
                "created.\r\n")
          << c.answer;
      EXPECT_EQ(result.error,
                "lumafix: ../REF_GL.DLL: its default intensity is now 2; "
                "lumafix --undo puts the old one back\n")
          << c.answer;
      EXPECT_EQ(result.exit_code, 0) << c.answer;
      for (const char* base : {"baseq2/CONFIG", "baseq2/AUTOEXEC"}) {
        EXPECT_EQ(after.at(std::string(base) + ".LMF"),
                  before.at(std::string(base) + ".CFG"))
            << c.answer << ": " << base;
      }
      continue;
    }
    EXPECT_EQ(ReportedError(result.output), c.report) << c.answer;
    EXPECT_EQ(result.error, c.error) << c.answer;
    EXPECT_EQ(result.exit_code, 255) << c.answer;
    // Nothing changed but the script that was written meanwhile.
    Files expected = before;
    expected["baseq2/CONFIG.CFG"] = c.config;
    EXPECT_EQ(WithoutSettings(after), WithoutSettings(expected)) << c.answer;
  }
}

TEST(FaultInjectionTest, ReadOnlyFiles) {
  struct Case {
    const char* what;
    const char* read_only;
    bool patch_archive;  // an earlier patch archive is present as PAK4.PAK
    const char* error;   // "" when the run completes
  } cases[] = {
      {"read-only patch archive", "baseq2/PAK4.PAK", true,
       "Path/File access error"},
      {"read-only game archive", "baseq2/PAK3.PAK", false, ""},
      {"read-only script", "baseq2/CONFIG.CFG", false, ""},
      {"read-only backup", "baseq2/CONFIG.LMF", false, ""},
      // The program's own leftover goes, whatever its mark.
      {"read-only leftover new script", "baseq2/AUTOEXEC.LM$", false, ""},
      {"read-only library", "REF_GL.DLL", false, "Path/File access error"},
      {"read-only data file", "baseq2/LUMAFIX.DAT", false,
       "Path/File access error"},
      {"read-only settings file", "baseq2/LUMAFIX.INI", false,
       "Path/File access error"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    MakeQuake2Install(dir.path());
    if (c.patch_archive) {
      WriteFile(
          "baseq2/PAK4.PAK",
          std::string(static_cast<std::size_t>(kQuake2TemplateSize), 'T'));
    }
    if (!fs::exists(c.read_only)) WriteFile(c.read_only, "left over\r\n");
    testing::MakeReadOnly(c.read_only);
    const Files before = ReadTree(dir.path());
    const auto result = RunLumafix(dir.path() + "/baseq2", {kNewSettings});
    EXPECT_EQ(ReportedError(result.output), c.error) << c.what << "\n"
                                                     << result.output;
    EXPECT_EQ(result.exit_code, *c.error ? 255 : 0) << c.what;
    ExpectNothingLost(before, ReadTree(dir.path()), c.what);
  }
}

// A run that would fail part-way fails before its first change to a game
// file, with the report of the step that would have failed.
TEST(FaultInjectionTest, AllOrNothing) {
  struct Case {
    const char* what;
    void (*setup)();
    const char* arguments;
    const char* report;
  } cases[] = {
      {"a read-only patch archive to reuse",
       [] {
         WriteFile(
             "baseq2/PAK4.PAK",
             std::string(static_cast<std::size_t>(kQuake2TemplateSize), 'T'));
         testing::MakeReadOnly("baseq2/PAK4.PAK");
       },
       kNewSettings,
       "Path/File access error in module LUMAFIX  at address 000A:004B"},
      {"a read-only library", [] { testing::MakeReadOnly("REF_GL.DLL"); },
       kNewSettings,
       "Path/File access error in module LUMAFIX  at address 0003:004B"},
      {"a directory in the backup's place",
       [] {
         fs::remove("baseq2/CONFIG.LMF");
         fs::create_directory("baseq2/CONFIG.LMF");
       },
       kNewSettings,
       "File already exists in module LUMAFIX  at address 0004:003A"},
      {"a FIFO where the new backup is made",
       [] { ASSERT_EQ(::mkfifo("baseq2/AUTOEXEC.LM~", 0644), 0); },
       kNewSettings,
       "File already exists in module LUMAFIX  at address 0004:003A"},
      {"a FIFO under the swap name an exchange needs",
       [] {
         WriteFile(
             "baseq2/PAK2.PAK",
             std::string(static_cast<std::size_t>(kQuake2TemplateSize), 'T'));
         ASSERT_EQ(::mkfifo("baseq2/PAKC.PAK", 0644), 0);
       },
       kNewSettings,
       "File already exists in module LUMAFIX  at address 0006:003A"},
      {"a FIFO where the new archive is made",
       [] { ASSERT_EQ(::mkfifo("baseq2/PAKNEW.LM$", 0644), 0); }, kNewSettings,
       "File already exists in module LUMAFIX  at address 0007:003A"},
      {"settings that stop the transform", [] {}, "#fault,2,2,2,0,.8,1,1",
       "Division by zero in module LUMAFIX  at address 0009:000B"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    MakeQuake2Install(dir.path());
    c.setup();
    const Files before = ReadTree(dir.path());
    const auto result = RunLumafix(dir.path() + "/baseq2", {c.arguments});
    EXPECT_EQ(result.output, std::string("\r\n") + c.report + "\r\n") << c.what;
    EXPECT_EQ(result.exit_code, 255) << c.what;
    EXPECT_EQ(WithoutSettings(ReadTree(dir.path())), WithoutSettings(before))
        << c.what;
  }
}

// Where names differ by their letter case, a script or a backup in two
// spellings would lose one of them to the rewrite: the run refuses first.
TEST(FaultInjectionTest, TwoSpellingsOfAScriptAreRefused) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> files;
    const char* line;
  } cases[] = {
      {{{"baseq2/config.cfg", "name linux\n"}},
       "CONFIG.CFG and config.cfg both exist: keep one of them, then run "
       "lumafix again"},
      {{{"baseq2/config.cfg", "name linux\n"},
        {"baseq2/config.lmf", "the player's original\n"}},
       "CONFIG.CFG and config.cfg both exist: keep one of them, then run "
       "lumafix again"},
      {{{"baseq2/Config.Lmf", "an older one\n"}},
       "CONFIG.LMF and Config.Lmf both exist: keep one of them, then run "
       "lumafix again"},
      {{{"baseq2/autoexec.cfg", "x\n"}, {"baseq2/AutoExec.cfg", "y\n"}},
       "AUTOEXEC.CFG, AutoExec.cfg and autoexec.cfg all exist: keep one of "
       "them, then run lumafix again"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    MakeQuake2Install(dir.path());
    for (const auto& [path, bytes] : c.files) WriteFile(path, bytes);
    const Files before = ReadTree(dir.path());
    const auto result = RunLumafix(dir.path() + "/baseq2", {kNewSettings});
    EXPECT_EQ(result.output, std::string(c.line) + "\r\n");
    EXPECT_EQ(result.exit_code, 1) << c.line;
    EXPECT_EQ(WithoutSettings(ReadTree(dir.path())), WithoutSettings(before))
        << c.line;
  }
  // Outside Quake 2 the scripts are not touched, and not looked at.
  TempDir dir;
  MakeQuake2Install(dir.path());
  WriteFile("baseq2/config.cfg", "name linux\n");
  EXPECT_EQ(
      RunLumafix(dir.path() + "/baseq2", {"#q1,1,0,1,1.5,.95,3,1"}).exit_code,
      0);
}

TEST(FaultInjectionTest, UnreadableDataFileAndUnwritableDirectory) {
  if (!RunningAsRoot()) GTEST_SKIP() << "needs root to run the tool as nobody";
  RunOptions as_nobody;
  as_nobody.as_nobody = true;
  {
    TempDir dir;
    MakeQuake2Install(dir.path());
    fs::permissions(dir.path(), fs::perms::all);
    for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
      if (::chown(entry.path().c_str(), 65534, 65534) != 0) FAIL() << "chown";
    }
    ASSERT_EQ(::chown("baseq2/LUMAFIX.DAT", 0, 0), 0);
    fs::permissions("baseq2/LUMAFIX.DAT",
                    fs::perms::owner_read | fs::perms::owner_write);
    const Files before = ReadTree(dir.path());
    const auto result =
        RunLumafix(dir.path() + "/baseq2", {kNewSettings}, "", as_nobody);
    EXPECT_EQ(ReportedError(result.output), "Path/File access error")
        << result.output;
    EXPECT_EQ(result.exit_code, 255);
    fs::remove("baseq2/LUMAFIX.INI");
    EXPECT_EQ(ReadTree(dir.path()), before);
  }
  {
    // The files belong to nobody, the directory does not: the settings are
    // read from an INI file that is there already, and the first file the
    // tool must create is the new script.
    TempDir dir;
    MakeQuake2Install(dir.path());
    WriteFile("baseq2/Q2.INI", std::string(kNewSettings + 1) + "\r\n");
    fs::permissions(dir.path(), fs::perms::all);
    for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
      if (!entry.is_directory() &&
          ::chown(entry.path().c_str(), 65534, 65534) != 0) {
        FAIL() << "chown";
      }
    }
    const Files before = ReadTree(dir.path());
    const auto result =
        RunLumafix(dir.path() + "/baseq2", {"q2.ini"}, "y\n", as_nobody);
    EXPECT_EQ(ReportedError(result.output), "Path/File access error")
        << result.output;
    EXPECT_EQ(result.exit_code, 255);
    const Files after = ReadTree(dir.path());
    ExpectNothingLost(before, after, "unwritable directory");
    EXPECT_EQ(Block(after.at("baseq2/LUMAFIX.DAT")),
              testing::SettingsBytes(NewSettings()));
  }
}

}  // namespace
}  // namespace lumafix
