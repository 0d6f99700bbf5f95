// The programs on the file systems players have, and in the order their
// calls reach the disk: a Quake 2 run where the no-replace rename is missing
// (network and FUSE mounts) and hard links too (mounts of Windows drives);
// a name that another program plants just before a rename, which is never
// replaced; and for lumafix, lumafix-mkdat and lumafix-preview, that every
// file is written through to the disk after its last write and before it
// takes a name, so that a power cut cannot leave an empty file under it.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "datafile/data_file.h"
#include "driver/dos_name.h"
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

const Settings kOld{2, 1, 1.5, 1.5, 0.9, 3, 0};
const Settings kNew{2, 2, 2, 2, 0.8, 1, 1};
const char kNewArguments[] = "#fs,2,2,2,2,.8,1,1";
const char kDone[] =
    "\r\nCONFIG.CFG and AUTOEXEC.CFG updated.\r\n\r\nPAK3.PAK created.\r\n";

RunOptions Preloading(const char* library, std::vector<std::string> settings) {
  RunOptions options;
  options.environment = {std::string("LD_PRELOAD=") + library,
                         "ASAN_OPTIONS=verify_asan_link_order=0"};
  for (std::string& setting : settings) {
    options.environment.push_back(std::move(setting));
  }
  return options;
}

// The tree a whole Quake 2 run leaves from MakeQuake2Install's.
Files AfterAWholeRun(const Files& before) {
  Files after = before;
  after.erase("baseq2/LUMAFIX.INI");
  after["baseq2/LUMAFIX.DAT"].replace(
      static_cast<std::size_t>(kSettingsBlockPos) - 1, kSettingsBlockSize,
      testing::SettingsBytes(kNew));
  after["REF_GL.DLL"].replace(160687, 5,
                              std::string("\0"
                                          "2\0\0\0",
                                          5));
  after["baseq2/PAK2.PAK"] = before.at("baseq2/PAK3.PAK");
  std::string archive =
      before.at("baseq2/LUMAFIX.DAT")
          .substr(static_cast<std::size_t>(kQuake2TemplatePos) - 1,
                  static_cast<std::size_t>(kQuake2TemplateSize));
  archive.replace(
      static_cast<std::size_t>(kQuake2ArchivePalettePos) - 1, kPaletteSize,
      testing::TransformedPalette(before.at("baseq2/LUMAFIX.DAT"), kNew));
  after["baseq2/PAK3.PAK"] = archive;
  after["baseq2/CONFIG.LMF"] = before.at("baseq2/CONFIG.CFG");
  after["baseq2/CONFIG.CFG"] =
      "bind a +attack\r\nname me\r\nset vid_gamma .8 \r\nset gl_modulate 2 "
      "\r\n";
  after["baseq2/AUTOEXEC.LMF"] = before.at("baseq2/AUTOEXEC.CFG");
  after["baseq2/AUTOEXEC.CFG"] = "exec my.cfg\r\n";
  std::string field;
  for (const char byte : before.at("REF_GL.DLL").substr(160687, 5)) {
    constexpr char kHex[] = "0123456789ABCDEF";
    field += std::string(" ") + kHex[(byte >> 4) & 15] + kHex[byte & 15];
  }
  after["baseq2/LUMAFIX.UND"] =
      testing::OriginalRunRecord("1", ".8", "2", "renderer" + field + "\n");
  return after;
}

Files WithoutIni(Files tree) {
  tree.erase("baseq2/LUMAFIX.INI");
  return tree;
}

TEST(FileSystemTest, WithoutTheNoReplaceRenameOrHardLinks) {
  struct Case {
    const char* what;
    std::vector<std::string> settings;
  } cases[] = {
      {"no no-replace rename", {}},
      {"no no-replace rename, no hard links", {"LUMAFIX_TEST_NO_LINKS=1"}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    testing::MakeQuake2Install(dir.path(), kOld);
    const Files before = ReadTree(dir.path());
    const RunResult result =
        RunLumafix(dir.path() + "/baseq2", {kNewArguments}, "",
                   Preloading(LUMAFIX_PLAIN_FILE_SYSTEM_LIBRARY, c.settings));
    EXPECT_EQ(result.output, kDone) << c.what << "\n" << result.error;
    EXPECT_EQ(result.exit_code, 0) << c.what;
    EXPECT_EQ(WithoutIni(ReadTree(dir.path())), AfterAWholeRun(before))
        << c.what;
  }
}

// The new archive's slot, free when the run checked it, is taken by another
// program just before the install: the rename refuses to replace it,
// whichever way the file system offers, and the scripts, committed last,
// are as they were.
TEST(FileSystemTest, ANamePlantedJustBeforeARenameIsNotReplaced) {
  struct Case {
    const char* what;
    std::vector<std::string> settings;
  } cases[] = {
      {"the no-replace rename", {"LUMAFIX_TEST_KEEP_NOREPLACE=1"}},
      {"a hard link and the old name's removal", {}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    testing::MakeQuake2Install(dir.path(), kOld);
    const Files before = ReadTree(dir.path());
    std::vector<std::string> settings = c.settings;
    settings.push_back("LUMAFIX_TEST_PLANT_AT_RENAME=PAK3.PAK");
    const RunResult result =
        RunLumafix(dir.path() + "/baseq2", {kNewArguments}, "",
                   Preloading(LUMAFIX_PLAIN_FILE_SYSTEM_LIBRARY, settings));
    EXPECT_EQ(result.output,
              "\r\nFile already exists in module LUMAFIX  at address "
              "000A:003A\r\n")
        << c.what;
    EXPECT_EQ(result.exit_code, 255) << c.what;
    EXPECT_EQ(result.error, "lumafix: PAK3.PAK: File exists\n") << c.what;
    // The library and the archives' renames were committed before it.
    Files expected = AfterAWholeRun(before);
    expected["baseq2/PAK3.PAK"] = "planted";
    for (const char* script :
         {"baseq2/CONFIG.CFG", "baseq2/CONFIG.LMF", "baseq2/AUTOEXEC.CFG"}) {
      expected[script] = before.at(script);
    }
    expected.erase("baseq2/AUTOEXEC.LMF");
    EXPECT_EQ(WithoutIni(ReadTree(dir.path())), expected) << c.what;
  }
}

// One traced call: its kind, its file descriptor, its paths.
struct Call {
  std::string kind;
  int fd = -1;
  std::string path;     // open, create, remove: the path; rename: the old name
  std::string to_path;  // rename: the new name
};

std::vector<Call> ReadTrace(const std::string& path) {
  std::vector<Call> calls;
  std::istringstream lines(ReadFile(path));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    Call call;
    words >> call.kind;
    if (call.kind == "rename") {
      words >> call.path >> call.to_path;
    } else if (call.kind == "remove") {
      words >> call.path;
    } else {
      words >> call.fd;
      if (call.kind == "open" || call.kind == "create") words >> call.path;
    }
    calls.push_back(call);
  }
  return calls;
}

// Every file renamed is written through to the disk after its last write
// (a change of its mode or owner included) and before the rename, by any
// of its handles: a power cut cannot leave it empty under its new name.
// A file made is written to by its making, so that an empty one is synced
// too. Returns the names renamed to, for the caller to see that the trace
// saw them.
std::vector<std::string> ExpectSyncedBeforeNamed(const std::vector<Call>& calls,
                                                 const std::string& what) {
  std::map<int, std::string> open;       // the path of each open handle
  std::map<std::string, bool> unsynced;  // written since its last sync
  std::vector<std::string> renamed;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const Call& call = calls[i];
    if (call.kind == "open" || call.kind == "create") {
      open[call.fd] = call.path;
      if (call.kind == "create") unsynced[call.path] = true;
    } else if (call.kind == "rename") {
      renamed.push_back(call.to_path);
      EXPECT_FALSE(unsynced[call.path])
          << what << ", call " << i + 1 << ": " << call.path << " renamed to "
          << call.to_path << " after a write that was not written through";
      unsynced[call.to_path] = unsynced[call.path];
      unsynced.erase(call.path);
    } else if (open.count(call.fd)) {
      const std::string& path = open.at(call.fd);
      if (call.kind == "write" || call.kind == "mode") unsynced[path] = true;
      if (call.kind == "sync") unsynced[path] = false;
      if (call.kind == "close") open.erase(call.fd);
    }
  }
  return renamed;
}

TEST(FileSystemTest, EveryFileIsOnTheDiskBeforeItTakesAName) {
  TempDir dir;
  testing::MakeQuake2Install(dir.path() + "/q2", kOld);
  // A Quake 1 game whose earlier patch archive is reused, a game archive
  // for mkdat to read, and a picture for the preview to replace.
  fs::create_directories("q1");
  WriteFile("q1/LUMAFIX.DAT",
            testing::SyntheticDataFile({1, 0, 1, 1.5, .95, 3, 1}));
  WriteFile("q1/pak0.pak",
            BuildPak({{"gfx/palette.lmp", testing::SyntheticPalette(5)}}));
  WriteFile("q1/pak1.pak",
            std::string(static_cast<std::size_t>(kSmallTemplateSize), 'E'));
  WriteFile("q1/old.png", "\x89PNG\r\n\x1A\n an older picture");
  // A Quake 2 game without a CONFIG.CFG, which the run makes, and the
  // files that go with it.
  testing::MakeQuake2Install(dir.path() + "/q2made", kOld);
  fs::remove("q2made/baseq2/CONFIG.CFG");
  fs::remove("q2made/baseq2/CONFIG.LMF");
  struct Run {
    const char* what;
    std::string directory;
    std::string program;
    std::vector<std::string> arguments;
    std::vector<std::string> names;  // that the run must have renamed to
  } runs[] = {
      {"a Quake 2 run",
       "q2/baseq2",
       testing::LumafixBinary(),
       {kNewArguments},
       {"PAK2.PAK", "PAK3.PAK", "CONFIG.LMF", "AUTOEXEC.LMF", "CONFIG.CFG",
        "AUTOEXEC.CFG"}},
      {"a Quake 2 run that makes its CONFIG.CFG",
       "q2made/baseq2",
       testing::LumafixBinary(),
       {kNewArguments},
       {"CONFIG.CFG", "AUTOEXEC.LMF", "AUTOEXEC.CFG"}},
      {"a Quake 1 run reusing its archive",
       "q1",
       testing::LumafixBinary(),
       {"#fs,1,0,1,1.5,.95,3,1"},
       {"pak1.pak"}},
      {"lumafix-preview over a picture",
       "q1",
       testing::PreviewBinary(),
       {"-o", "old.png"},
       {"old.png"}},
      {"lumafix-mkdat on a data file",
       "q1",
       testing::MkdatBinary(),
       {"--quake", ".", "-o", "LUMAFIX.DAT"},
       {"LUMAFIX.DAT"}},
  };
  for (const Run& run : runs) {
    const std::string trace = dir.path() + "/trace";
    fs::remove(trace);
    RunOptions options = Preloading(LUMAFIX_TRACE_CALLS_LIBRARY,
                                    {"LUMAFIX_TEST_TRACE=" + trace});
    options.program = run.program;
    const RunResult result = RunLumafix(dir.path() + "/" + run.directory,
                                        run.arguments, "", options);
    ASSERT_EQ(result.exit_code, 0) << run.what << "\n"
                                   << result.output << result.error;
    std::vector<std::string> renamed =
        ExpectSyncedBeforeNamed(ReadTrace(trace), run.what);
    for (const std::string& name : run.names) {
      EXPECT_NE(std::find(renamed.begin(), renamed.end(), name), renamed.end())
          << run.what << ": no rename to " << name;
    }
  }
}

// The step of a commit that a rename or a removal belongs to, by its
// names: the settings file's install, the archives' renumbering or removal,
// the patch archive's install, the backups of the scripts, the scripts (and
// the undo's removal of a backup); "" for another one (a temporary's).
std::string StepOfChange(const Call& change) {
  const std::string from =
      UpperAscii(fs::path(change.path).filename().string());
  const std::string to =
      UpperAscii(fs::path(change.to_path).filename().string());
  const auto ending = [](const std::string& name) {
    return name.substr(name.size() < 4 ? 0 : name.size() - 4);
  };
  if (change.kind == "remove") {
    if (from == "LUMAFIX.UND") return "record";
    if (MatchesPattern("PAK?.PAK", from)) return "archives";
    if (ending(from) == ".CFG" || ending(from) == ".LMF") return "scripts";
    return "";
  }
  if (to == "LUMAFIX.INI") return "settings";
  if (to == "LUMAFIX.UND") return "record";
  if (from == "PAKNEW.LM$") return "install";
  if (MatchesPattern("PAK?.PAK", from)) return "archives";
  if (ending(to) == ".LMF") return "backups";
  if (ending(to) == ".CFG") return "scripts";
  return "";
}

// A run's writes, renames and removals reach the disk in the order that
// keeps the player's files whole: at each rename, and at the end, every
// file written to (in place, or a new one by any of its handles) is written
// through already; the renames and removals of one step are written through
// to the directory (a sync of a handle on it) before the next step's first
// one, and the last step's before the run ends.
void ExpectEveryChangeOnTheDiskInOrder(const std::vector<Call>& calls,
                                       const std::string& what) {
  std::map<int, std::string> open;
  std::map<std::string, bool> unsynced;
  const auto expect_all_synced = [&](const std::string& when) {
    for (const auto& [path, pending] : unsynced) {
      EXPECT_FALSE(pending) << what << ": " << path
                            << " holds a write not written through " << when;
    }
  };
  std::string step;            // the step of the last rename or removal
  bool renames_synced = true;  // the directory synced since it
  const auto enter = [&](const Call& call, const std::string& at) {
    const std::string this_step = StepOfChange(call);
    EXPECT_TRUE(this_step == step || renames_synced)
        << what << ", " << at << ": " << call.kind << " of " << call.path
        << " before the changes of the step " << step
        << " were written through";
    step = this_step;
    renames_synced = false;
  };
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const Call& call = calls[i];
    const std::string at = "at call " + std::to_string(i + 1);
    if (call.kind == "open" || call.kind == "create") {
      open[call.fd] = call.path;
      if (call.kind == "create") unsynced[call.path] = true;
    } else if (call.kind == "rename") {
      expect_all_synced(at + " (" + call.path + " renamed)");
      unsynced[call.to_path] = unsynced[call.path];
      unsynced.erase(call.path);
      enter(call, at);
    } else if (call.kind == "remove") {
      unsynced.erase(call.path);
      // A temporary's removal changes nothing of the player's.
      if (!StepOfChange(call).empty()) enter(call, at);
    } else if (open.count(call.fd)) {
      const std::string& path = open.at(call.fd);
      if (call.kind == "write" || call.kind == "mode") unsynced[path] = true;
      if (call.kind == "sync") {
        unsynced[path] = false;
        if (path == "." || path == "..") renames_synced = true;
      }
      if (call.kind == "close") open.erase(call.fd);
    }
  }
  expect_all_synced("at the end");
  EXPECT_TRUE(renames_synced)
      << what << ": the last renames were not written through";
}

TEST(FileSystemTest, EveryChangeReachesTheDiskBeforeTheNext) {
  struct Run {
    const char* what;
    std::vector<std::string> settings;  // for the plain file system
    std::vector<std::string> steps;     // the steps renamed in, in order
  } runs[] = {
      {"a Quake 2 run",
       {},
       {"settings", "record", "archives", "install", "backups", "scripts"}},
      // The backups are copies here.
      {"a Quake 2 run without hard links",
       {"LUMAFIX_TEST_NO_LINKS=1"},
       {"settings", "record", "archives", "install", "backups", "scripts"}},
  };
  for (const Run& run : runs) {
    TempDir dir;
    testing::MakeQuake2Install(dir.path(), kOld);
    const std::string trace = dir.path() + "/trace";
    std::vector<std::string> settings = run.settings;
    settings.push_back("LUMAFIX_TEST_TRACE=" + trace);
    RunOptions options = Preloading(LUMAFIX_TRACE_CALLS_LIBRARY, settings);
    if (!run.settings.empty()) {
      options.environment[0] +=
          std::string(":") + LUMAFIX_PLAIN_FILE_SYSTEM_LIBRARY;
    }
    const RunResult result =
        RunLumafix(dir.path() + "/baseq2", {kNewArguments}, "", options);
    ASSERT_EQ(result.output, kDone) << run.what << "\n" << result.error;
    const std::vector<Call> calls = ReadTrace(trace);
    ExpectEveryChangeOnTheDiskInOrder(calls, run.what);
    // The trace saw the commit: the record first and on the disk, then the
    // library's field written, and each step.
    std::vector<std::string> steps;
    bool library_written = false;
    bool record_synced = false;
    std::map<int, std::string> open;
    for (const Call& call : calls) {
      if (call.kind == "open" || call.kind == "create") {
        open[call.fd] = call.path;
      }
      if (call.kind == "write" && open[call.fd] == "../REF_GL.DLL") {
        library_written = true;
        EXPECT_TRUE(record_synced)
            << run.what
            << ": the library changed before the record was on "
               "the disk";
      }
      if (call.kind == "sync" && open[call.fd] == "." && !steps.empty() &&
          steps.back() == "record") {
        record_synced = true;
      }
      if (call.kind != "rename") continue;
      const std::string step = StepOfChange(call);
      if (steps.empty() || steps.back() != step) steps.push_back(step);
    }
    EXPECT_TRUE(library_written) << run.what;
    EXPECT_EQ(steps, run.steps) << run.what;
  }
}

// The undo makes its changes in the run's order, each step on the disk
// before the next begins: the library's default intensity, then the
// archives (the patch archive's removal, the one the player added above it
// moving down), then the scripts, and the record of the runs last.
TEST(FileSystemTest, TheUndoPutsBackTheLibraryThenTheArchivesThenTheScripts) {
  TempDir dir;
  testing::MakeQuake2Install(dir.path(), kOld);
  const std::string game = dir.path() + "/baseq2";
  ASSERT_EQ(RunLumafix(game, {"#fs,2,1,2,2,.8,1,1"}).exit_code, 0);
  WriteFile("baseq2/PAK4.PAK", "4");
  const std::string trace = dir.path() + "/trace";
  const RunResult undo = RunLumafix(
      game, {"--undo"}, "",
      Preloading(LUMAFIX_TRACE_CALLS_LIBRARY, {"LUMAFIX_TEST_TRACE=" + trace}));
  ASSERT_EQ(undo.exit_code, 0) << undo.output << undo.error;
  const std::vector<Call> calls = ReadTrace(trace);
  ExpectEveryChangeOnTheDiskInOrder(calls, "the undo");
  std::vector<std::string> steps;
  std::map<int, std::string> open;
  for (const Call& call : calls) {
    std::string step;
    if (call.kind == "open" || call.kind == "create") {
      open[call.fd] = call.path;
    } else if (call.kind == "write" && open[call.fd] == "../REF_GL.DLL") {
      step = "library";
    } else if (call.kind == "rename" || call.kind == "remove") {
      step = StepOfChange(call);
    }
    if (!step.empty() && (steps.empty() || steps.back() != step)) {
      steps.push_back(step);
    }
  }
  EXPECT_EQ(steps, (std::vector<std::string>{"library", "archives", "scripts",
                                             "record"}))
      << undo.output;
}

}  // namespace
}  // namespace lumafix
