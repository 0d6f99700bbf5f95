// A run killed at each of its file operations in turn, then run normally
// twice: the killed run must leave each script at its name, as the player
// had it or as the run writes it, never half written, and changed only
// once the rest of the run is done (a stop between the two scripts' renames
// leaves one new and one old); the next run finishes it. After each normal
// run nothing of the player's may be lost and the directory must be as one
// whole run leaves it. Also a run terminated at moments spread over its
// staging, and two runs started at once in one directory.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "datafile/data_file.h"
#include "driver/dos_name.h"
#include "gameconfig/script_rewrite.h"
#include "palette/game_profile.h"
#include "settings/settings.h"
#include "tests/test_helpers.h"

namespace lumafix {
namespace {

using testing::Differences;
using testing::ReadTree;
using testing::RunLumafix;
using testing::RunOptions;
using testing::TempDir;
using testing::WriteFile;
using Files = std::map<std::string, std::string>;
namespace fs = std::filesystem;

// A game directory below the temporary root, and what a whole run with
// `settings` must leave in it.
struct Install {
  std::string game_dir;  // relative to the root
  Settings settings;     // given on the command line
  std::string arguments;
  std::string library;          // the library's path, or ""
  std::string patched_library;  // its bytes once patched
  int patch_slot = 0;           // where the patch archive ends up
  // Settings the runs get in their environment (the player's HOME).
  std::vector<std::string> environment;
  // The game quits after a run, writing its config back; nullptr for a game
  // that is not played between runs.
  void (*quit)(const std::string& root) = nullptr;
};

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

const std::vector<std::string> kConfig = {
    "bind a +attack", "set vid_gamma 1",   "name me",  "", "   ",
    "// my notes",    "set gl_modulate 3", "unbindall"};
const std::vector<std::string> kAutoexec = {"exec my.cfg", "set intensity 2",
                                            "bind x vid_gamma 2"};

// Quake 2: the library, both scripts and an old backup, archives with a
// gap to close, and a new patch archive to make.
Install MakeQuake2(const std::string& root) {
  Install install;
  install.game_dir = "baseq2";
  install.settings = {2, 2, 2, 2, 0.8, 1, 1};
  install.arguments = "#kill,2,2,2,2,.8,1,1";
  fs::create_directories(root + "/baseq2");
  std::string library = testing::SyntheticRendererLibrary();
  WriteFile(root + "/REF_GL.DLL", library);
  install.library = "REF_GL.DLL";
  install.patched_library = library;
  install.patched_library.replace(160687, 5,
                                  std::string("\0"
                                              "2\0\0\0",
                                              5));
  const std::string game = root + "/baseq2/";
  WriteFile(game + "LUMAFIX.DAT",
            testing::SyntheticDataFile({2, 1, 1.5, 1.5, 0.9, 3, 0}));
  WriteFile(game + "PAK0.PAK", std::string(3000, '0'));
  WriteFile(game + "PAK1.PAK", std::string(2000, '1'));
  WriteFile(game + "PAK3.PAK", std::string(1000, '3'));
  WriteFile(game + "CONFIG.CFG", Lines(kConfig));
  WriteFile(game + "AUTOEXEC.CFG", Lines(kAutoexec));
  WriteFile(game + "CONFIG.LMF", "an older backup\r\n");
  install.patch_slot = 3;
  return install;
}

// Quake 2 as Yamagi Quake II runs it: its renderer libraries beside
// baseq2 and no REF_GL.DLL; the values go to AUTOEXEC.CFG.
Install MakeYamagi(const std::string& root) {
  Install install = MakeQuake2(root);
  fs::remove(root + "/REF_GL.DLL");
  WriteFile(root + "/ref_gl1.so", "library");
  WriteFile(root + "/ref_gl3.so", "library");
  install.library = "";
  return install;
}

// Quake 1: an earlier patch archive below a game archive, which has to
// climb through an exchange and is reused at the top.
Install MakeQuake1(const std::string& root) {
  Install install;
  install.game_dir = "id1";
  install.settings = {1, 0, 1, 1.5, 0.95, 3, 1};
  install.arguments = "#kill,1,0,1,1.5,.95,3,1";
  fs::create_directories(root + "/id1");
  const std::string game = root + "/id1/";
  WriteFile(game + "LUMAFIX.DAT",
            testing::SyntheticDataFile({1, 0, 1, 2, 0.8, 1, 0}));
  WriteFile(game + "pak0.pak", "archive 0");
  WriteFile(game + "pak1.pak",
            std::string(static_cast<std::size_t>(kSmallTemplateSize), 'E'));
  WriteFile(game + "pak3.pak", "archive 3");
  WriteFile(game + "config.cfg", Lines(kConfig));
  install.patch_slot = 2;
  return install;
}

bool IsSlotName(const std::string& name) {
  return MatchesPattern("PAK?.PAK", name) && name[3] >= '0' && name[3] <= '9';
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// What must hold after a whole run, whatever came before it.
void ExpectWhole(const Install& install, const Files& before,
                 const Files& after, const std::string& what) {
  const std::string dir = install.game_dir + "/";
  const auto template_size = static_cast<std::size_t>(
      install.settings.game == 2 ? kQuake2TemplateSize : kSmallTemplateSize);
  // Every game archive is still there, under a slot name.
  std::multiset<std::string> archives;
  std::vector<std::string> patch_archives;
  for (const auto& [path, bytes] : after) {
    const std::string name = fs::path(path).filename().string();
    if (!IsSlotName(name)) continue;
    archives.insert(bytes);
    if (bytes.size() == template_size) patch_archives.push_back(name);
  }
  for (const auto& [path, bytes] : before) {
    if (IsSlotName(fs::path(path).filename().string()) &&
        bytes.size() != template_size) {
      EXPECT_EQ(archives.count(bytes), 1u) << what << ": " << path << " lost";
    }
  }
  // Exactly one patch archive, in its slot, with the new palette.
  ASSERT_EQ(patch_archives.size(), 1u) << what;
  EXPECT_EQ(patch_archives[0][3], static_cast<char>('0' + install.patch_slot))
      << what;
  const GameProfile profile = SelectGameProfile(install.settings);
  const std::string data = before.at(dir + "LUMAFIX.DAT");
  const std::string& archive = after.at(dir + patch_archives[0]);
  EXPECT_EQ(
      archive.substr(static_cast<std::size_t>(profile.archive_palette_pos) - 1,
                     kPaletteSize),
      testing::TransformedPalette(data, install.settings))
      << what;
  // Every line the filter keeps is still in the script.
  const std::pair<const char*, const std::vector<std::string>*> scripts[] = {
      {"CONFIG.CFG", &kConfig}, {"AUTOEXEC.CFG", &kAutoexec}};
  for (const auto& [name, old_lines] : scripts) {
    std::string found;
    for (const auto& [path, bytes] : after) {
      if (SameNameIgnoringCase(path, dir + name)) found = path;
    }
    if (install.settings.game != 2) {
      if (!found.empty()) {
        EXPECT_EQ(after.at(found), before.at(found)) << what;
      }
      continue;
    }
    ASSERT_FALSE(found.empty()) << what << ": " << name << " lost";
    const std::vector<std::string> lines = LinesOf(after.at(found));
    for (const std::string& line : *old_lines) {
      if (!JudgeLine(line, install.settings.gl_modulate).kept) continue;
      EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end())
          << what << ": \"" << line << "\" lost from " << name;
    }
  }
  // No temporary is left, nothing under a swap name.
  for (const auto& [path, bytes] : after) {
    const std::string name = UpperAscii(fs::path(path).filename().string());
    EXPECT_FALSE(MatchesPattern("*.LM$", name)) << what << ": " << path;
    EXPECT_FALSE(MatchesPattern("*.LM~", name)) << what << ": " << path;
    EXPECT_FALSE(MatchesPattern("PAK?.PAK", name) && !IsSlotName(name))
        << what << ": " << path;
    EXPECT_FALSE(MatchesPattern("*.NEW", name)) << what << ": " << path;
  }
  // The data file holds the new settings and nothing else changed; the
  // library is as it was or patched.
  std::string expected_data = data;
  expected_data.replace(static_cast<std::size_t>(kSettingsBlockPos) - 1,
                        kSettingsBlockSize,
                        testing::SettingsBytes(install.settings));
  EXPECT_EQ(after.at(dir + "LUMAFIX.DAT"), expected_data) << what;
  if (!install.library.empty()) {
    EXPECT_EQ(after.at(install.library), install.patched_library) << what;
  }
}

// The runs with `library` preloaded ("" for none): the file system they
// meet.
RunOptions Preloading(const std::string& library) {
  RunOptions options;
  if (!library.empty()) {
    options.environment = {"LD_PRELOAD=" + library,
                           "ASAN_OPTIONS=verify_asan_link_order=0"};
  }
  return options;
}

RunOptions KillAt(long operation, const std::string& also_preloaded = "") {
  RunOptions options;
  options.environment = {
      "LD_PRELOAD=" +
          (also_preloaded.empty() ? std::string() : also_preloaded + ":") +
          LUMAFIX_KILL_AT_LIBRARY,
      "LUMAFIX_TEST_KILL_AT=" + std::to_string(operation),
      // A sanitizer runtime need not come first for the preloaded library.
      "ASAN_OPTIONS=verify_asan_link_order=0"};
  return options;
}

// The name under which `name` (a script or its backup, any letter case) is
// in `files`, or "".
std::string Found(const Files& files, const std::string& dir,
                  const std::string& name) {
  for (const auto& [path, bytes] : files) {
    if (SameNameIgnoringCase(path, dir + name)) return path;
  }
  return "";
}

// What a run stopped at any instant may leave: each script at its name, as
// the player had it or changed; a changed one with its backup holding it as
// it was, and only with the rest of the run done (the library patched and
// the patch archive installed). One script may be changed and the other
// not, where the stop fell between their renames.
void ExpectScriptsChangedLast(const Install& install, const Files& before,
                              const Files& killed, const std::string& what) {
  if (install.settings.game != 2) return;
  const std::string dir = install.game_dir + "/";
  bool as_they_were = true;
  for (const char* base : {"CONFIG", "AUTOEXEC"}) {
    const std::string script = Found(before, dir, std::string(base) + ".CFG");
    const std::string now = Found(killed, dir, std::string(base) + ".CFG");
    EXPECT_FALSE(now.empty()) << what << ": " << base << ".CFG away";
    if (now.empty() || killed.at(now) == before.at(script)) continue;
    as_they_were = false;
    const std::string backup = Found(killed, dir, std::string(base) + ".LMF");
    EXPECT_FALSE(backup.empty()) << what;
    if (backup.empty()) continue;
    EXPECT_EQ(killed.at(backup), before.at(script))
        << what << ": " << base << ".CFG changed before its backup";
  }
  if (as_they_were) return;
  // Never the scripts changed without the rest: the commit makes them last.
  const auto template_size = static_cast<std::size_t>(kQuake2TemplateSize);
  bool installed = false;
  for (const auto& [path, bytes] : killed) {
    const std::string name = fs::path(path).filename().string();
    if (IsSlotName(name) && name[3] == '0' + install.patch_slot &&
        bytes.size() == template_size) {
      installed = true;
    }
  }
  EXPECT_TRUE(installed) << what << ": scripts changed, no archive";
  if (!install.library.empty()) {
    EXPECT_EQ(killed.at(install.library), install.patched_library)
        << what << ": scripts changed, library not";
  }
}

// After a run that was stopped: one clean run, then another; each must
// leave the directory as one whole run does, a script the stopped run
// changed as it was written (whole: the first clean run leaves it as it
// is), and the backups holding the player's own scripts wherever the run
// was stopped.
void ExpectCleanRunsRecover(const Install& install, const Files& before,
                            const Files& stopped, const std::string& game,
                            const std::string& what,
                            const RunOptions& clean = {}) {
  ExpectScriptsChangedLast(install, before, stopped, what);
  const std::string dir = install.game_dir + "/";
  for (int run = 1; run <= 2; ++run) {
    const auto result = RunLumafix(game, {install.arguments}, "", clean);
    const std::string after_what = what + ", run " + std::to_string(run);
    EXPECT_EQ(result.exit_code, 0) << after_what << "\n"
                                   << result.output << result.error;
    const Files after = ReadTree(fs::path(game).parent_path().string());
    ExpectWhole(install, before, after, after_what);
    if (install.settings.game != 2) continue;
    // A script the stopped run changed is whole, as a run writes it: the
    // next run, with the same settings, leaves it as it is.
    for (const char* base : {"CONFIG", "AUTOEXEC"}) {
      const std::string name = std::string(base) + ".CFG";
      const std::string was = Found(before, dir, name);
      const std::string now = Found(stopped, dir, name);
      if (run != 1 || now.empty() || stopped.at(now) == before.at(was)) {
        continue;
      }
      const std::string next = Found(after, dir, name);
      ASSERT_FALSE(next.empty()) << after_what;
      EXPECT_EQ(after.at(next), stopped.at(now))
          << after_what << ": " << name << " not as a run writes it";
    }
    // The player's own scripts are in the backups, wherever the run was
    // stopped: a run with the same settings after a whole one changes no
    // script, and keeps the backups.
    for (const char* base : {"CONFIG", "AUTOEXEC"}) {
      const std::string script = Found(before, dir, std::string(base) + ".CFG");
      const std::string backup = Found(after, dir, std::string(base) + ".LMF");
      ASSERT_FALSE(backup.empty()) << after_what;
      EXPECT_EQ(after.at(backup), before.at(script))
          << after_what << ": " << base << ".LMF";
    }
  }
}

// Kills a run at operation 1, 2, ... until one runs through; returns the
// number of kill points. Every run, the clean ones too, has
// `also_preloaded` ("" for none) preloaded.
long KillEverywhere(Install (*make)(const std::string&),
                    const std::string& also_preloaded = "") {
  long operation = 1;
  for (;; ++operation) {
    TempDir dir;
    const Install install = make(dir.path());
    const std::string game = dir.path() + "/" + install.game_dir;
    const Files before = ReadTree(dir.path());
    const auto killed = RunLumafix(game, {install.arguments}, "",
                                   KillAt(operation, also_preloaded));
    if (killed.signal != SIGKILL) {
      EXPECT_EQ(killed.exit_code, 0) << killed.output << killed.error;
      ExpectWhole(install, before, ReadTree(dir.path()), "unkilled run");
      break;
    }
    ExpectCleanRunsRecover(install, before, ReadTree(dir.path()), game,
                           "killed at operation " + std::to_string(operation),
                           Preloading(also_preloaded));
    if (::testing::Test::HasFailure()) break;
  }
  return operation - 1;
}

TEST(KillTest, Quake2RunKilledAtEveryFileOperation) {
  const long points = KillEverywhere(MakeQuake2);
  std::cout << "Quake 2: " << points << " kill points\n";
  // The renames and writes of a Quake 2 run; fewer means the hook is broken.
  EXPECT_GE(points, 20);
}

TEST(KillTest, YamagiRunKilledAtEveryFileOperation) {
  EXPECT_GE(KillEverywhere(MakeYamagi), 20);
}

TEST(KillTest, Quake1RunKilledAtEveryFileOperation) {
  const long points = KillEverywhere(MakeQuake1);
  std::cout << "Quake 1: " << points << " kill points\n";
  EXPECT_GE(points, 8);
}

// Where the file system has no rename that refuses to replace, a rename is
// a hard link and the old name's removal: a run killed between the two
// leaves the file under both names, and the next runs must still end as
// one whole run does.
TEST(KillTest, Quake1RunKilledWhereARenameIsALinkAndAnUnlink) {
  EXPECT_GE(KillEverywhere(MakeQuake1, LUMAFIX_PLAIN_FILE_SYSTEM_LIBRARY), 8);
}

TEST(KillTest, Quake2RunKilledWhereARenameIsALinkAndAnUnlink) {
  EXPECT_GE(KillEverywhere(MakeQuake2, LUMAFIX_PLAIN_FILE_SYSTEM_LIBRARY), 20);
}

// A player's kill (SIGTERM) at moments spread over a run whose
// AUTOEXEC.CFG is large, so that many of them fall while it is staged.
TEST(KillTest, Quake2RunTerminatedWhileItStagesALargeScript) {
  std::vector<std::string> long_autoexec = kAutoexec;
  for (int i = 0; i < 300000; ++i) {
    long_autoexec.push_back("alias a" + std::to_string(i) + " \"echo hi\"");
  }
  const std::string autoexec = Lines(long_autoexec);
  for (const long delay : {2000L, 8000L, 20000L, 40000L, 70000L, 120000L}) {
    TempDir dir;
    Install install = MakeQuake2(dir.path());
    WriteFile("baseq2/AUTOEXEC.CFG", autoexec);
    const std::string game = dir.path() + "/baseq2";
    const Files before = ReadTree(dir.path());
    RunOptions terminate;
    terminate.terminate_after_microseconds = delay;
    const auto stopped = RunLumafix(game, {install.arguments}, "", terminate);
    const std::string what =
        "terminated after " + std::to_string(delay) + " us (" +
        (stopped.signal == SIGTERM ? "stopped" : "done") + ")";
    EXPECT_TRUE(stopped.signal == SIGTERM || stopped.exit_code == 0) << what;
    ExpectCleanRunsRecover(install, before, ReadTree(dir.path()), game, what);
  }
}

TEST(KillTest, TwoRunsAtOnceLoseNothing) {
  TempDir dir;
  Install install = MakeQuake2(dir.path());
  // A config long enough that the first run is still at it when the second
  // one starts.
  std::vector<std::string> long_config = kConfig;
  for (int i = 0; i < 200000; ++i) {
    long_config.push_back("bind k" + std::to_string(i) + " +forward");
  }
  WriteFile("baseq2/CONFIG.CFG", Lines(long_config));
  const Files before = ReadTree(dir.path());
  const std::string game = dir.path() + "/baseq2";
  auto first = std::async(std::launch::async, [&] {
    return RunLumafix(game, {install.arguments});
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  auto second = std::async(std::launch::async, [&] {
    return RunLumafix(game, {install.arguments});
  });
  for (auto* run : {&first, &second}) {
    const auto result = run->get();
    EXPECT_TRUE(
        result.exit_code == 0 ||
        (result.exit_code == 1 &&
         result.output == "Lumafix is already running in this directory\r\n"))
        << result.exit_code << result.output;
  }
  ASSERT_EQ(RunLumafix(game, {install.arguments}).exit_code, 0);
  const Files after = ReadTree(dir.path());
  const std::vector<std::string> lines = LinesOf(after.at("baseq2/CONFIG.CFG"));
  std::set<std::string> kept(lines.begin(), lines.end());
  for (const std::string& line : long_config) {
    if (JudgeLine(line, install.settings.gl_modulate).kept) {
      ASSERT_TRUE(kept.count(line)) << "\"" << line << "\" lost";
    }
  }
  EXPECT_EQ(after.count("baseq2/CONFIG.LM$"), 0u);
}

// config.cfg as the game writes it back on quit, in place: its own lines,
// with the vid_gamma a run set in the game's own form.
std::string GameWrittenConfig() {
  std::vector<std::string> lines = kConfig;
  for (std::string& line : lines) {
    if (line == "set vid_gamma 1") line = "set vid_gamma \"0.8\"";
  }
  return Lines(lines);
}

void WriteInPlace(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A commit stopped between its renames, then the game quits and writes
// config.cfg in place, then a retry: the player's script is in the backup,
// which a write to the script never reaches.
void StopThenTheGameWritesItsConfig(const std::string& also_preloaded) {
  for (long operation = 1;; ++operation) {
    TempDir dir;
    const Install install = MakeQuake2(dir.path());
    const std::string game = dir.path() + "/baseq2";
    const Files before = ReadTree(dir.path());
    const auto killed = RunLumafix(game, {install.arguments}, "",
                                   KillAt(operation, also_preloaded));
    if (killed.signal != SIGKILL) break;
    const std::string what = "killed at operation " + std::to_string(operation);
    const Files stopped = ReadTree(dir.path());
    const std::string player = before.at("baseq2/CONFIG.CFG");
    const bool backup_held = stopped.count("baseq2/CONFIG.LMF") != 0 &&
                             stopped.at("baseq2/CONFIG.LMF") == player;
    WriteInPlace(game + "/CONFIG.CFG", GameWrittenConfig());
    const auto retry =
        RunLumafix(game, {install.arguments}, "", Preloading(also_preloaded));
    ASSERT_EQ(retry.exit_code, 0) << what << retry.output << retry.error;
    const Files after = ReadTree(dir.path());
    const std::string& backup = after.at("baseq2/CONFIG.LMF");
    if (backup_held) {
      EXPECT_EQ(backup, player) << what << ": the game's write reached it";
    } else {
      EXPECT_TRUE(backup == player || backup == GameWrittenConfig()) << what;
    }
  }
}

TEST(KillTest, TheGamesWriteAfterAStoppedRunNeverReachesTheBackup) {
  StopThenTheGameWritesItsConfig("");
}

TEST(KillTest, TheGamesWriteNeverReachesTheBackupWithoutHardLinks) {
  StopThenTheGameWritesItsConfig(LUMAFIX_PLAIN_FILE_SYSTEM_LIBRARY);
}

// The tree as an undo must give it back: the player's files byte for byte,
// apart from the data file's settings, the INI file inline settings went
// through and the numbers of archives a run renumbered to close a gap.
Files AsTheUndoLeavesIt(const Files& tree) {
  Files comparable;
  std::multiset<std::string> archives;
  for (const auto& [path, bytes] : tree) {
    const std::string name = fs::path(path).filename().string();
    if (SameNameIgnoringCase(name, "LUMAFIX.INI")) continue;
    if (IsSlotName(UpperAscii(name))) {
      archives.insert(bytes);
      continue;
    }
    comparable[path] = bytes;
    if (name == "LUMAFIX.DAT") {
      comparable[path].replace(static_cast<std::size_t>(kSettingsBlockPos) - 1,
                               kSettingsBlockSize,
                               std::string(kSettingsBlockSize, '\0'));
    }
  }
  int i = 0;
  for (const std::string& bytes : archives) {
    comparable["archive " + std::to_string(i++)] = bytes;
  }
  return comparable;
}

// The installs as a player has them before lumafix's first run: no backup
// of lumafix's, no patch archive, and a library with the intensity it
// ships with.
Install MakeShippedQuake2(const std::string& root) {
  Install install = MakeQuake2(root);
  fs::remove(root + "/baseq2/CONFIG.LMF");
  std::string library = testing::SyntheticRendererLibrary();
  library.replace(160687, 5,
                  std::string("\0"
                              "2\0\0\0",
                              5));
  WriteFile(root + "/REF_GL.DLL", library);
  return install;
}

Install MakeUntouchedYamagi(const std::string& root) {
  Install install = MakeYamagi(root);
  fs::remove(root + "/baseq2/CONFIG.LMF");
  return install;
}

Install MakeUntouchedQuake1(const std::string& root) {
  Install install = MakeQuake1(root);
  WriteFile(root + "/id1/pak1.pak", "archive 1");
  return install;
}

// An undo killed at each of its file operations after two runs with
// different settings: each file is as it was or put back, and the next
// undo puts the whole game back as the player had it; one more finds
// nothing to undo.
void KillTheUndoEverywhere(Install (*make)(const std::string&),
                           const std::string& also_preloaded) {
  for (long operation = 1;; ++operation) {
    TempDir dir;
    const Install install = make(dir.path());
    RunOptions clean = Preloading(also_preloaded);
    clean.environment.insert(clean.environment.end(),
                             install.environment.begin(),
                             install.environment.end());
    RunOptions kill = KillAt(operation, also_preloaded);
    kill.environment.insert(kill.environment.end(), install.environment.begin(),
                            install.environment.end());
    const std::string game = dir.path() + "/" + install.game_dir;
    const Files before = ReadTree(dir.path());
    ASSERT_EQ(RunLumafix(game, {install.arguments}, "", clean).exit_code, 0);
    if (install.quit != nullptr) install.quit(dir.path());
    const std::string other = install.settings.game == 2
                                  ? "#other,2,1.5,1.5,1.8,.9,3,1"
                                  : "#other,1,0,1,1.8,.9,1,0";
    ASSERT_EQ(RunLumafix(game, {other}, "", clean).exit_code, 0);
    if (install.quit != nullptr) install.quit(dir.path());
    const Files changed = ReadTree(dir.path());
    const std::string what =
        "undo killed at operation " + std::to_string(operation);
    const auto killed = RunLumafix(game, {"--undo"}, "", kill);
    if (killed.signal == SIGKILL) {
      const Files stopped = ReadTree(dir.path());
      for (const auto& [path, bytes] : stopped) {
        if (IsSlotName(UpperAscii(fs::path(path).filename().string()))) {
          continue;
        }
        const bool as_it_was = changed.count(path) && changed.at(path) == bytes;
        const bool put_back = before.count(path) && before.at(path) == bytes;
        EXPECT_TRUE(as_it_was || put_back || MatchesPattern("*.LM?", path) ||
                    fs::path(path).filename() == "LUMAFIX.DAT" ||
                    SameNameIgnoringCase(fs::path(path).filename().string(),
                                         "LUMAFIX.INI"))
            << what << ": " << path;
      }
      // A script of the player's is never away from its name.
      for (const auto& [path, bytes] : before) {
        if (MatchesPattern("*.CFG", path)) {
          EXPECT_TRUE(stopped.count(path)) << what << ": " << path << " away";
        }
      }
      const auto again = RunLumafix(game, {"--undo"}, "", clean);
      EXPECT_EQ(again.exit_code, 0) << what << again.output << again.error;
    } else {
      EXPECT_EQ(killed.exit_code, 0) << killed.output << killed.error;
    }
    EXPECT_EQ(Differences(AsTheUndoLeavesIt(ReadTree(dir.path())),
                          AsTheUndoLeavesIt(before)),
              "")
        << what;
    const auto nothing = RunLumafix(game, {"--undo"}, "", clean);
    EXPECT_EQ(nothing.output,
              "Nothing to undo here: no patch archive of lumafix's, and no "
              "file it changed that it can put back\r\n")
        << what;
    if (::testing::Test::HasFailure()) break;
    if (killed.signal != SIGKILL) {
      std::cout << operation - 1 << " kill points\n";
      EXPECT_GE(operation, 4);
      break;
    }
  }
}

// The tree an undo must leave after a run that was stopped: the player's
// files as before the run, without the patch archive an earlier run made.
Files WithoutPatchArchives(Files tree) {
  for (auto it = tree.begin(); it != tree.end();) {
    const std::size_t size = it->second.size();
    const bool patch_archive =
        IsSlotName(UpperAscii(fs::path(it->first).filename().string())) &&
        (size == static_cast<std::size_t>(kSmallTemplateSize) ||
         size == static_cast<std::size_t>(kQuake2TemplateSize));
    it = patch_archive ? tree.erase(it) : std::next(it);
  }
  return tree;
}

// A run stopped at each of its file operations, then --undo: whatever the
// run left (a patch archive in the middle of an exchange, a copy not yet
// named, a backup made before its script changed), the undo ends normally
// and the game is the player's again, with no temporary left.
void UndoAfterARunStoppedEverywhere(Install (*make)(const std::string&),
                                    const std::string& also_preloaded) {
  const RunOptions clean = Preloading(also_preloaded);
  for (long operation = 1;; ++operation) {
    TempDir dir;
    const Install install = make(dir.path());
    const std::string game = dir.path() + "/" + install.game_dir;
    const Files before = ReadTree(dir.path());
    const auto killed = RunLumafix(game, {install.arguments}, "",
                                   KillAt(operation, also_preloaded));
    const std::string what =
        "undo after a run killed at operation " + std::to_string(operation);
    const auto undo = RunLumafix(game, {"--undo"}, "", clean);
    EXPECT_EQ(undo.exit_code, 0) << what << "\n" << undo.output << undo.error;
    EXPECT_EQ(Differences(AsTheUndoLeavesIt(ReadTree(dir.path())),
                          AsTheUndoLeavesIt(WithoutPatchArchives(before))),
              "")
        << what << "\n"
        << undo.output;
    if (::testing::Test::HasFailure() || killed.signal != SIGKILL) break;
  }
}

TEST(KillTest, UndoAfterAQuake1RunKilledAtEveryFileOperation) {
  UndoAfterARunStoppedEverywhere(MakeQuake1, "");
}

TEST(KillTest, UndoAfterAQuake1RunKilledWhereARenameIsALinkAndAnUnlink) {
  UndoAfterARunStoppedEverywhere(MakeQuake1, LUMAFIX_PLAIN_FILE_SYSTEM_LIBRARY);
}

TEST(KillTest, UndoAfterAQuake2RunKilledAtEveryFileOperation) {
  UndoAfterARunStoppedEverywhere(MakeShippedQuake2, "");
}

TEST(KillTest, UndoAfterAYamagiRunKilledWhereARenameIsALinkAndAnUnlink) {
  UndoAfterARunStoppedEverywhere(MakeUntouchedYamagi,
                                 LUMAFIX_PLAIN_FILE_SYSTEM_LIBRARY);
}

// The player added archives above the patch archive: an undo stopped at
// each of its file operations, then one more, leaves each of them one slot
// lower with no gap below it (Quake 1 loads no archive above a gap).
void StopTheUndoBelowArchivesAdded(const std::string& also_preloaded) {
  const RunOptions clean = Preloading(also_preloaded);
  for (long operation = 1;; ++operation) {
    TempDir dir;
    WriteFile("LUMAFIX.DAT", testing::SyntheticDataFile({1, 0, 1, 1, 1, 1, 1}));
    WriteFile("PAK0.PAK", "0");
    WriteFile("PAK1.PAK", "1");
    ASSERT_EQ(
        RunLumafix(dir.path(), {"#a,1,0,1,1.5,.95,3,1"}, "", clean).exit_code,
        0);
    WriteFile("PAK3.PAK", "3");
    WriteFile("PAK4.PAK", "4");
    const std::string what =
        "undo killed at operation " + std::to_string(operation);
    const auto killed = RunLumafix(dir.path(), {"--undo"}, "",
                                   KillAt(operation, also_preloaded));
    const auto again = RunLumafix(dir.path(), {"--undo"}, "", clean);
    EXPECT_EQ(again.exit_code, 0) << what << again.output << again.error;
    EXPECT_EQ(
        testing::ListDirectory(dir.path()),
        (std::vector<std::string>{"LUMAFIX.DAT", "LUMAFIX.INI", "PAK0.PAK",
                                  "PAK1.PAK", "PAK2.PAK", "PAK3.PAK"}))
        << what << "\n"
        << again.output;
    if (!::testing::Test::HasFailure()) {
      EXPECT_EQ(testing::ReadFile("PAK2.PAK"), "3") << what;
      EXPECT_EQ(testing::ReadFile("PAK3.PAK"), "4") << what;
    }
    if (::testing::Test::HasFailure() || killed.signal != SIGKILL) break;
  }
}

TEST(KillTest, UndoKilledBelowArchivesThePlayerAddedIsFinishedByTheNext) {
  StopTheUndoBelowArchivesAdded("");
}

TEST(KillTest, UndoKilledBelowArchivesAddedWhereARenameIsALinkAndAnUnlink) {
  StopTheUndoBelowArchivesAdded(LUMAFIX_PLAIN_FILE_SYSTEM_LIBRARY);
}

TEST(KillTest, Quake2UndoKilledAtEveryFileOperation) {
  KillTheUndoEverywhere(MakeShippedQuake2, "");
}

TEST(KillTest, Quake2UndoKilledWhereARenameIsALinkAndAnUnlink) {
  KillTheUndoEverywhere(MakeShippedQuake2, LUMAFIX_PLAIN_FILE_SYSTEM_LIBRARY);
}

// Without scripts before the first run: the undo removes those the runs
// made, and their empty backups.
Install MakeScriptlessQuake2(const std::string& root) {
  Install install = MakeShippedQuake2(root);
  fs::remove(root + "/baseq2/CONFIG.CFG");
  fs::remove(root + "/baseq2/AUTOEXEC.CFG");
  return install;
}

TEST(KillTest, UndoOfScriptsTheRunsMadeKilledAtEveryFileOperation) {
  KillTheUndoEverywhere(MakeScriptlessQuake2, "");
}

TEST(KillTest, YamagiUndoKilledAtEveryFileOperation) {
  KillTheUndoEverywhere(MakeUntouchedYamagi, "");
}

// Yamagi Quake II played between the runs: it writes its config in the
// player's home folder on quit, the values of autoexec.cfg in it.
void QuitYamagi(const std::string& root) {
  std::string config = "bind a \"+attack\"\n";
  std::istringstream lines(testing::ReadFile(root + "/baseq2/AUTOEXEC.CFG"));
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.starts_with("set ")) continue;
    const std::size_t blank = line.find(' ', 4);
    config += line.substr(0, blank) + " \"" + line.substr(blank + 1) + "\"\n";
  }
  WriteFile(root + "/home/.yq2/baseq2/config.cfg", config);
}

Install MakeYamagiPlayedAtHome(const std::string& root) {
  Install install = MakeUntouchedYamagi(root);
  fs::create_directories(root + "/home/.yq2/baseq2");
  // As the game last wrote it: autoexec.cfg's "set intensity 2" is its
  // gl1_intensity.
  WriteFile(root + "/home/.yq2/baseq2/config.cfg",
            "bind a \"+attack\"\nset vid_gamma \"1.1\"\nset gl1_intensity "
            "\"2\"\nset gl3_intensity \"1.2\"\nset r_modulate \"1.5\"\n");
  install.environment = {"HOME=" + root + "/home"};
  install.quit = QuitYamagi;
  return install;
}

// The undo changes the engine's own config in the player's home too: killed
// at any instant, each of its files is as it was or put back, and the next
// undo gives the home config the player's values back.
TEST(KillTest, UndoOfAHomeConfigKilledAtEveryFileOperation) {
  KillTheUndoEverywhere(MakeYamagiPlayedAtHome, "");
}

TEST(KillTest, UndoOfAHomeConfigKilledWhereARenameIsALinkAndAnUnlink) {
  KillTheUndoEverywhere(MakeYamagiPlayedAtHome,
                        LUMAFIX_PLAIN_FILE_SYSTEM_LIBRARY);
}

// q2pro played on the same folder as Yamagi Quake II: it takes vid_gamma
// from the autoexec.cfg the runs write for Yamagi and saves it in its own
// home config on quit, in its seta form.
void QuitYamagiAndQ2pro(const std::string& root) {
  QuitYamagi(root);
  std::string config = "bind a \"+attack\"\nseta gl_modulate \"1.2\"\n";
  std::istringstream lines(testing::ReadFile(root + "/baseq2/AUTOEXEC.CFG"));
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.starts_with("set vid_gamma ")) continue;
    const std::size_t blank = line.find(' ', 4);
    config += "seta vid_gamma \"" + line.substr(blank + 1) + "\"\n";
  }
  WriteFile(root + "/home/.q2pro/baseq2/config.cfg", config);
}

Install MakeYamagiAndQ2proPlayedAtHome(const std::string& root) {
  Install install = MakeYamagiPlayedAtHome(root);
  fs::create_directories(root + "/home/.q2pro/baseq2");
  WriteFile(root + "/home/.q2pro/baseq2/config.cfg",
            "bind a \"+attack\"\nseta gl_modulate \"1.2\"\nseta vid_gamma "
            "\".9\"\n");
  install.quit = QuitYamagiAndQ2pro;
  return install;
}

// The undo of a run for one engine changes the home configs of two: killed
// at any instant, each is as it was or put back, and the next undo gives
// both the player's values back.
TEST(KillTest, UndoOfTwoEnginesHomeConfigsKilledAtEveryFileOperation) {
  KillTheUndoEverywhere(MakeYamagiAndQ2proPlayedAtHome, "");
}

TEST(KillTest, Quake1UndoKilledAtEveryFileOperation) {
  KillTheUndoEverywhere(MakeUntouchedQuake1, "");
}

}  // namespace
}  // namespace lumafix
