// lumafix and its undo against the configs the Quake 2 engines save their
// settings in when they quit: the test plays each engine's quit as the
// engines do it (its start-up scripts read in its order, home folder
// first, then every archived variable written back into its own config),
// and checks that after any number of runs and quits the undo gives every
// place the player's values back, keeps a value the player chose since,
// and stops or finishes safely where the game writes its config meanwhile.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

#include "datafile/data_file.h"
#include "driver/dos_name.h"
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
using testing::WithoutCr;
using testing::WriteFile;
using Files = std::map<std::string, std::string>;
namespace fs = std::filesystem;

// An engine as the test plays it.
struct Engine {
  const char* option;
  // What stands beside baseq2.
  std::vector<std::string> beside;
  // The command it writes back with, and the ones its scripts take.
  const char* write_back;
  bool takes_seta;
  bool takes_bare;
  // Old names it takes for its own.
  std::map<std::string, std::string> renames;
  // Its scripts, in the order it runs them.
  std::vector<std::string> scripts;
  // Its archived variables, each with the default it writes when nothing
  // set it.
  std::vector<std::pair<std::string, std::string>> archived;
  // Its home folder below HOME ("" for none).
  std::string home;
};

const Engine kYamagi = {
    "yamagi",
    {"quake2", "ref_gl1.so", "ref_gl3.so"},
    "set",
    false,
    false,
    {{"gl_modulate", "r_modulate"}, {"intensity", "gl1_intensity"}},
    {"default.cfg", "yq2.cfg", "config.cfg", "autoexec.cfg"},
    {{"vid_gamma", "1.0"},
     {"gl1_intensity", "2"},
     {"gl3_intensity", "1.5"},
     {"r_modulate", "1"}},
    ".yq2/baseq2"};

const Engine kQ2pro = {
    "q2pro",
    {"q2pro"},
    "seta",
    true,
    false,
    {},
    {"default.cfg", "config.cfg", "autoexec.cfg", "postexec.cfg"},
    {{"vid_gamma", "1"}, {"gl_modulate", "1"}},
    ".q2pro/baseq2"};

const Engine kOriginal = {"original",
                          {"quake2.exe", "ref_gl.dll"},
                          "set",
                          false,
                          true,
                          {},
                          {"default.cfg", "config.cfg", "autoexec.cfg"},
                          {{"vid_gamma", "1"}, {"gl_modulate", "1"}},
                          ""};

// The words of a script line, quotes taken off.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    if (at == line.size()) break;
    if (line[at] == '"') {
      const std::size_t close = line.find('"', at + 1);
      words.push_back(line.substr(at + 1, close - at - 1));
      at = close == std::string::npos ? line.size() : close + 1;
      continue;
    }
    const std::size_t end = line.find_first_of(" \t", at);
    words.push_back(line.substr(at, end - at));
    at = end == std::string::npos ? line.size() : end;
  }
  return words;
}

// A Quake 2 install below a test folder, with HOME in it.
class Install {
 public:
  explicit Install(const Engine& engine) : engine_(engine) {
    fs::create_directories("baseq2");
    fs::create_directories("home");
    for (const std::string& name : engine.beside) {
      WriteFile(name, name == "ref_gl.dll" ? testing::ShippedRendererLibrary()
                                           : "program");
    }
    WriteFile("baseq2/LUMAFIX.DAT",
              testing::SyntheticDataFile({2, 0, 1, 1, 1, 1, 1}));
    WriteFile("baseq2/pak0.pak", "0");
    options_.environment = {"HOME=" + dir_.path() + "/home",
                            "XDG_DATA_HOME=" + dir_.path() + "/home/xdg"};
  }

  std::string Path(const std::string& relative) const {
    return dir_.path() + "/" + relative;
  }
  std::string HomeConfig() const {
    return "home/" + engine_.home + "/config.cfg";
  }

  RunResult Run(std::vector<std::string> arguments,
                RunOptions options = {}) const {
    options.environment.insert(options.environment.end(),
                               options_.environment.begin(),
                               options_.environment.end());
    return RunLumafix(Path("baseq2"), arguments, "", options);
  }

  // The engine quits: it writes its config, every archived variable with
  // the value its scripts left it (`menu_form`: as its menu writes a
  // number, "1.250000"), into its home folder where it has one, else into
  // baseq2.
  void Quit(bool menu_form = false) const { QuitAs(engine_, menu_form); }
  void QuitAs(const Engine& engine, bool menu_form = false) const {
    std::map<std::string, std::string> values;
    for (const auto& [name, value] : engine.archived) values[name] = value;
    const bool has_home =
        !engine.home.empty() && fs::is_directory("home/" + engine.home);
    for (const std::string& script : engine.scripts) {
      std::string path = "home/" + engine.home + "/" + script;
      if (!has_home || !fs::exists(path)) path = "baseq2/" + script;
      if (!fs::exists(path)) continue;
      std::istringstream lines(ReadFile(path));
      for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> words = Words(line);
        if (words.empty()) continue;
        const std::string command = LowerAscii(words[0]);
        if (command == "set" || (command == "seta" && engine.takes_seta)) {
          words.erase(words.begin());
        } else if (!engine.takes_bare) {
          continue;
        }
        if (words.size() != 2) continue;
        std::string name = words[0];
        if (engine.renames.count(name)) name = engine.renames.at(name);
        if (values.count(name)) values[name] = words[1];
      }
    }
    std::string config = "// generated by the game\nbind a \"+attack\"\n";
    for (const auto& [name, value] : engine.archived) {
      std::string shown = values[name];
      if (menu_form) {
        char text[32];
        std::snprintf(text, sizeof text, "%f", std::stod(shown));
        shown = text;
      }
      config +=
          std::string(engine.write_back) + " " + name + " \"" + shown + "\"\n";
    }
    config += "set name \"me\"\n";
    WriteFile(
        has_home ? "home/" + engine.home + "/config.cfg" : "baseq2/config.cfg",
        config);
  }

  // Everything below the test folder but for what an undo keeps of the
  // runs: the data file's settings and the INI file.
  Files Tree() const {
    Files tree = ReadTree(dir_.path());
    tree.erase("baseq2/lumafix.ini");
    std::string& data = tree.at("baseq2/LUMAFIX.DAT");
    data.replace(static_cast<std::size_t>(kSettingsBlockPos) - 1,
                 kSettingsBlockSize, std::string(kSettingsBlockSize, '\0'));
    return tree;
  }

 private:
  TempDir dir_;
  const Engine& engine_;
  RunOptions options_;
};

const char kPresets[] = "#q2,2,1,2,2,.8,1,1";
// A contact sheet's command: other settings.
const char kSheetTile[] = "#sheet,2,1.5,1.7,2,.9,1,1";

const char kYamagiPlayers[] =
    "// generated by the game\nbind a \"+attack\"\nset vid_gamma \"1.1\"\n"
    "set gl1_intensity \"2.5\"\nset gl3_intensity \"1.2\"\nset r_modulate "
    "\"1.5\"\nset name \"me\"\n";

TEST(SavedConfigsTest, YamagiHomeConfigGetsThePlayersValuesBack) {
  for (const bool menu_form : {false, true}) {
    const char* what = menu_form ? "values in the menu's form" : "as set";
    Install install(kYamagi);
    fs::create_directories("home/.yq2/baseq2");
    WriteFile(install.HomeConfig(), kYamagiPlayers);
    WriteFile("baseq2/config.cfg", "bind a +attack\nset vid_gamma 1\n");
    const Files before = install.Tree();
    ASSERT_EQ(install.Run({kPresets}).exit_code, 0) << what;
    install.Quit(menu_form);
    EXPECT_EQ(ReadFile(install.HomeConfig()),
              menu_form ? "// generated by the game\nbind a \"+attack\"\nset "
                          "vid_gamma \"1.250000\"\nset gl1_intensity "
                          "\"1.000000\"\nset gl3_intensity \"1.000000\"\nset "
                          "r_modulate \"2.000000\"\nset name \"me\"\n"
                        : "// generated by the game\nbind a \"+attack\"\nset "
                          "vid_gamma \"1.25\"\nset gl1_intensity \"1\"\nset "
                          "gl3_intensity \"1\"\nset r_modulate \"2\"\nset "
                          "name \"me\"\n")
        << what;
    ASSERT_EQ(install.Run({kSheetTile}).exit_code, 0) << what;
    install.Quit(menu_form);
    const RunResult undo = install.Run({"--undo"});
    EXPECT_EQ(undo.exit_code, 0) << what;
    EXPECT_EQ(undo.output,
              "pak1.pak removed.\r\n"
              "config.cfg restored from config.lmf.\r\n"
              "autoexec.cfg removed: lumafix had made it.\r\n"
              "~/.yq2/baseq2/config.cfg: vid_gamma 1.1, gl1_intensity 2.5, "
              "gl3_intensity 1.2, r_modulate 1.5, as before lumafix.\r\n"
              "LUMAFIX.DAT and lumafix.ini stay: they hold your "
              "settings.\r\n")
        << what;
    EXPECT_EQ(WithoutCr(undo.error), "") << what;
    EXPECT_EQ(testing::Differences(install.Tree(), before), "") << what;
    const RunResult again = install.Run({"--undo"});
    EXPECT_EQ(again.output,
              "Nothing to undo here: no patch archive of lumafix's, and no "
              "file it changed that it can put back\r\n")
        << what;
  }
}

// Where ~/.yq2 is not there, Yamagi keeps its config in the XDG folder;
// nothing set r_modulate there before lumafix, so the undo removes it.
TEST(SavedConfigsTest, YamagiInTheXdgFolderAndAValueNothingSetBefore) {
  Install install(kYamagi);
  fs::create_directories("home/xdg/YamagiQ2/baseq2");
  const std::string config = "home/xdg/YamagiQ2/baseq2/config.cfg";
  const char players[] =
      "bind a \"+attack\"\nset vid_gamma \"1.1\"\nset gl1_intensity "
      "\"2.5\"\nset gl3_intensity \"1.2\"\n";
  WriteFile(config, players);
  const Files before = install.Tree();
  ASSERT_EQ(install.Run({kPresets}).exit_code, 0);
  // As the game writes it back.
  WriteFile(config,
            "bind a \"+attack\"\nset vid_gamma \"1.25\"\nset gl1_intensity "
            "\"1\"\nset gl3_intensity \"1\"\nset r_modulate \"2\"\n");
  const RunResult undo = install.Run({"--undo"});
  EXPECT_EQ(undo.exit_code, 0);
  EXPECT_EQ(undo.output,
            "pak1.pak removed.\r\n"
            "autoexec.cfg removed: lumafix had made it.\r\n"
            "~/xdg/YamagiQ2/baseq2/config.cfg: vid_gamma 1.1, gl1_intensity "
            "2.5, gl3_intensity 1.2, as before lumafix.\r\n"
            "~/xdg/YamagiQ2/baseq2/config.cfg: r_modulate removed (not set "
            "before lumafix).\r\n"
            "LUMAFIX.DAT and lumafix.ini stay: they hold your settings.\r\n");
  EXPECT_EQ(ReadFile(config), players);
  EXPECT_EQ(testing::Differences(install.Tree(), before), "");
}

// q2pro writes seta lines wherever it keeps its config: in the home folder
// of a system-wide build, named by --engine, and in baseq2 of a portable
// one, where config.cfg is a script lumafix filters too.
TEST(SavedConfigsTest, Q2proInEachOfItsPlaces) {
  const char players[] =
      "// generated by the game\nbind a \"+attack\"\nseta vid_gamma "
      "\".9\"\nseta gl_modulate \"1.2\"\nset name \"me\"\n";
  for (const bool portable : {false, true}) {
    const char* what = portable ? "portable" : "system-wide";
    Install install(kQ2pro);
    if (!portable) fs::remove("q2pro");
    std::vector<std::string> engine;
    if (!portable) engine = {"--engine", "q2pro"};
    const std::string config =
        portable ? "baseq2/config.cfg" : install.HomeConfig();
    if (!portable) fs::create_directories("home/.q2pro/baseq2");
    WriteFile(config, players);
    const Files before = install.Tree();
    for (const char* settings : {kPresets, kSheetTile}) {
      std::vector<std::string> arguments = engine;
      arguments.push_back(settings);
      ASSERT_EQ(install.Run(arguments).exit_code, 0) << what;
      install.Quit();
    }
    EXPECT_EQ(ReadFile(config),
              "// generated by the game\nbind a \"+attack\"\nseta vid_gamma "
              "\".9\"\nseta gl_modulate \"1.7\"\nset name \"me\"\n")
        << what;
    std::vector<std::string> arguments = engine;
    arguments.push_back("--undo");
    const RunResult undo = install.Run(arguments);
    EXPECT_EQ(undo.exit_code, 0) << what;
    EXPECT_EQ(WithoutCr(undo.error), "") << what;
    EXPECT_EQ(ReadFile(config), players) << what << "\n" << undo.output;
    EXPECT_EQ(testing::Differences(install.Tree(), before), "") << what;
  }
}

// The original engine rewrites config.cfg as a whole when it quits: a
// hand-made one comes back with lumafix's values in the engine's form, and
// the next run backs that up; the undo puts the player's values into it.
TEST(SavedConfigsTest, AHandMadeConfigThatTheFirstQuitRewrites) {
  Install install(kOriginal);
  WriteFile("baseq2/config.cfg", "bind a +attack\r\nvid_gamma 0.9\r\n");
  ASSERT_EQ(install.Run({kPresets}).exit_code, 0);
  install.Quit();
  ASSERT_EQ(install.Run({kSheetTile}).exit_code, 0);
  EXPECT_EQ(ReadFile("baseq2/config.lmf"),
            "// generated by the game\nbind a \"+attack\"\nset vid_gamma "
            "\".8\"\nset gl_modulate \"2\"\nset name \"me\"\n");
  install.Quit();
  const RunResult undo = install.Run({"--undo"});
  EXPECT_EQ(undo.exit_code, 0);
  EXPECT_EQ(undo.output,
            "pak1.pak removed.\r\n"
            "config.cfg restored from config.lmf.\r\n"
            "config.cfg: vid_gamma 0.9, as before lumafix.\r\n"
            "config.cfg: gl_modulate removed (not set before lumafix).\r\n"
            "../ref_gl.dll: its default intensity is 2 again, as before "
            "lumafix.\r\n"
            "LUMAFIX.DAT and lumafix.ini stay: they hold your settings.\r\n");
  EXPECT_EQ(ReadFile("baseq2/config.cfg"),
            "// generated by the game\nbind a \"+attack\"\nset vid_gamma "
            "\"0.9\"\nset name \"me\"\n");
  EXPECT_EQ(ReadFile("ref_gl.dll"), testing::ShippedRendererLibrary());
}

// Two runs without a quit between, then a change of engine with a quit of
// each: every place has the player's values back.
TEST(SavedConfigsTest, RunsWithoutAQuitAndAChangeOfEngine) {
  Install install(kYamagi);
  fs::create_directories("home/.yq2/baseq2");
  WriteFile(install.HomeConfig(), kYamagiPlayers);
  // As the original engine wrote it, before Yamagi's first quit.
  WriteFile("baseq2/config.cfg",
            "// generated by the game\nbind a \"+attack\"\nset vid_gamma "
            "\"1\"\nset gl_modulate \"1\"\nset name \"me\"\n");
  WriteFile("baseq2/autoexec.cfg", "exec my.cfg\n");
  const Files before = install.Tree();
  ASSERT_EQ(install.Run({kPresets}).exit_code, 0);
  ASSERT_EQ(install.Run({kSheetTile}).exit_code, 0);
  install.Quit();
  // The player names the original engine after all, and plays with it.
  ASSERT_EQ(install.Run({"--engine", "original", kPresets}).exit_code, 0);
  install.QuitAs(kOriginal);
  const RunResult undo = install.Run({"--undo"});
  EXPECT_EQ(undo.exit_code, 0);
  EXPECT_EQ(WithoutCr(undo.error), "");
  EXPECT_EQ(testing::Differences(install.Tree(), before), "") << undo.output;
}

// A value the player set in the menu after the last run stays, and is
// named with what it was before lumafix.
TEST(SavedConfigsTest, AValueChosenSinceIsKept) {
  Install install(kYamagi);
  fs::create_directories("home/.yq2/baseq2");
  WriteFile(install.HomeConfig(), kYamagiPlayers);
  ASSERT_EQ(install.Run({kPresets}).exit_code, 0);
  install.Quit();
  std::string config = ReadFile(install.HomeConfig());
  const std::string chosen = "set vid_gamma \"1.4\"";
  config.replace(config.find("set vid_gamma \"1.25\""), 20, chosen);
  WriteFile(install.HomeConfig(), config);
  const RunResult undo = install.Run({"--undo"});
  EXPECT_EQ(undo.exit_code, 0);
  EXPECT_EQ(WithoutCr(undo.error),
            "lumafix: ~/.yq2/baseq2/config.cfg: vid_gamma 1.4 is kept, a "
            "value set since lumafix (it was 1.1 before lumafix)\n");
  std::string expected = kYamagiPlayers;
  expected.replace(expected.find("set vid_gamma \"1.1\""), 19, chosen);
  EXPECT_EQ(ReadFile(install.HomeConfig()), expected);
}

// The player sets vid_gamma in the original engine's menu after a run and
// quits; the next run backs the changed config.cfg up. The undo puts that
// backup back with the value chosen since, and names it, as it does for a
// value chosen since in any other file the engine saves its settings in.
TEST(SavedConfigsTest, AValueChosenSinceInABackupPutBackIsNamed) {
  Install install(kOriginal);
  WriteFile("baseq2/config.cfg",
            "// generated by the game\nbind a \"+attack\"\nset vid_gamma "
            "\"0.9\"\nset gl_modulate \"1.5\"\nset name \"me\"\n");
  ASSERT_EQ(install.Run({kPresets}).exit_code, 0);
  install.Quit();
  std::string config = ReadFile("baseq2/config.cfg");
  const std::string chosen = "set vid_gamma \"0.7\"";
  config.replace(config.find("set vid_gamma \".8\""), 18, chosen);
  WriteFile("baseq2/config.cfg", config);
  install.Quit();
  ASSERT_EQ(install.Run({kSheetTile}).exit_code, 0);
  install.Quit();
  const RunResult undo = install.Run({"--undo"});
  EXPECT_EQ(undo.exit_code, 0);
  EXPECT_EQ(undo.output,
            "pak1.pak removed.\r\n"
            "config.cfg restored from config.lmf.\r\n"
            "config.cfg: gl_modulate 1.5, as before lumafix.\r\n"
            "../ref_gl.dll: its default intensity is 2 again, as before "
            "lumafix.\r\n"
            "LUMAFIX.DAT and lumafix.ini stay: they hold your settings.\r\n");
  EXPECT_EQ(WithoutCr(undo.error),
            "lumafix: config.cfg: vid_gamma 0.7 is kept, a value set since "
            "lumafix (it was 0.9 before lumafix)\n");
  EXPECT_EQ(ReadFile("baseq2/config.cfg"),
            "// generated by the game\nbind a \"+attack\"\nset vid_gamma "
            "\"0.7\"\nset gl_modulate \"1.5\"\nset name \"me\"\n");
}

// The first backup, made before lumafix changed anything, is put back as
// it is: its vid_gamma differs from the player's, which a later script
// (autoexec.cfg) set, and is the one a later run wrote too, and it is the
// player's all the same.
TEST(SavedConfigsTest, TheFirstBackupIsPutBackAsItIs) {
  Install install(kOriginal);
  const char config[] =
      "// generated by the game\nbind a \"+attack\"\nset vid_gamma "
      "\"0.9\"\nset name \"me\"\n";
  WriteFile("baseq2/config.cfg", config);
  WriteFile("baseq2/autoexec.cfg", "set vid_gamma 0.6\n");
  const Files before = install.Tree();
  ASSERT_EQ(install.Run({kPresets}).exit_code, 0);
  install.Quit();
  ASSERT_EQ(install.Run({kSheetTile}).exit_code, 0);
  install.Quit();
  const RunResult undo = install.Run({"--undo"});
  EXPECT_EQ(undo.exit_code, 0);
  EXPECT_EQ(WithoutCr(undo.error), "") << undo.output;
  EXPECT_EQ(ReadFile("baseq2/config.cfg"), config) << undo.output;
  EXPECT_EQ(testing::Differences(install.Tree(), before), "");
}

// Every engine reads baseq2/autoexec.cfg. The player of Yamagi Quake II,
// for which the run wrote it, also plays q2pro and the original on the
// same folder: each takes Yamagi's "set vid_gamma 1.25" from it and saves
// it in its own config (for them a darker screen than the player's .9).
// The run records what each takes and each one's values from before, and
// the undo gives every config the player's values back.
TEST(SavedConfigsTest, AnotherPortReadsTheLinesARunWrote) {
  Install install(kYamagi);
  fs::create_directories("home/.yq2/baseq2");
  WriteFile(install.HomeConfig(), kYamagiPlayers);
  fs::create_directories("home/.q2pro/baseq2");
  const char q2pros[] =
      "// generated by the game\nbind a \"+attack\"\nseta vid_gamma "
      "\".9\"\nseta gl_modulate \"1.2\"\nset name \"me\"\n";
  WriteFile("home/.q2pro/baseq2/config.cfg", q2pros);
  const Files before = install.Tree();
  ASSERT_EQ(install.Run({kPresets}).exit_code, 0);
  // The original has no home folder, and q2pro's holds no autoexec.cfg:
  // both read the one the run made.
  EXPECT_EQ(ReadFile("baseq2/lumafix.und"),
            "lumafix record 1\nplayer yamagi vid_gamma 1.1\nplayer yamagi "
            "gl1_intensity 2.5\nplayer yamagi gl3_intensity 1.2\nplayer "
            "yamagi r_modulate 1.5\nplayer original vid_gamma -\nplayer q2pro "
            "vid_gamma .9\nwrote yamagi vid_gamma 1.25\nwrote yamagi "
            "gl1_intensity 1\nwrote yamagi gl3_intensity 1\nwrote yamagi "
            "r_modulate 2\nread original vid_gamma 1.25\nread q2pro vid_gamma "
            "1.25\nmade autoexec\n");
  install.Quit();
  install.QuitAs(kQ2pro);
  ASSERT_EQ(ReadFile("home/.q2pro/baseq2/config.cfg"),
            "// generated by the game\nbind a \"+attack\"\nseta vid_gamma "
            "\"1.25\"\nseta gl_modulate \"1.2\"\nset name \"me\"\n");
  install.QuitAs(kOriginal);
  ASSERT_NE(ReadFile("baseq2/config.cfg").find("set vid_gamma \"1.25\""),
            std::string::npos);
  const RunResult undo = install.Run({"--undo"});
  EXPECT_EQ(undo.exit_code, 0);
  EXPECT_EQ(ReadFile("home/.q2pro/baseq2/config.cfg"), q2pros)
      << undo.output << undo.error;
  // The original made its config.cfg on quit: its vid_gamma, which nothing
  // set before lumafix, goes, and the rest is as the game wrote it.
  EXPECT_EQ(ReadFile("baseq2/config.cfg"),
            "// generated by the game\nbind a \"+attack\"\nset gl_modulate "
            "\"1\"\nset name \"me\"\n");
  EXPECT_EQ(testing::Differences(install.Tree(), before), "baseq2/config.cfg ")
      << undo.output << undo.error;
}

// A run for Yamagi Quake II drops every line of baseq2's scripts that
// names a variable it writes, the original's own "set gl_modulate" in
// config.cfg among them: the original, played on the same folder, then
// starts with its default gl_modulate and saves that on quit. The run
// records the value the original loses and the one it then has, and the
// undo gives config.cfg the player's 1.5 back.
TEST(SavedConfigsTest, AReaderGetsBackAValueTheRunsFilterTook) {
  Install install(kYamagi);
  fs::create_directories("home/.yq2/baseq2");
  WriteFile(install.HomeConfig(), kYamagiPlayers);
  const char originals[] =
      "// generated by the game\nbind a \"+attack\"\nset vid_gamma "
      "\"0.9\"\nset gl_modulate \"1.5\"\nset name \"me\"\n";
  WriteFile("baseq2/config.cfg", originals);
  ASSERT_EQ(install.Run({kPresets}).exit_code, 0);
  const std::string record = ReadFile("baseq2/lumafix.und");
  EXPECT_NE(record.find("player original gl_modulate 1.5\n"), std::string::npos)
      << record;
  EXPECT_NE(record.find("read original gl_modulate 1\n"), std::string::npos)
      << record;
  install.Quit();
  install.QuitAs(kOriginal);
  ASSERT_EQ(ReadFile("baseq2/config.cfg"),
            "// generated by the game\nbind a \"+attack\"\nset vid_gamma "
            "\"1.25\"\nset gl_modulate \"1\"\nset name \"me\"\n");
  const RunResult undo = install.Run({"--undo"});
  EXPECT_EQ(undo.exit_code, 0);
  EXPECT_EQ(ReadFile("baseq2/config.cfg"), originals)
      << undo.output << undo.error;
}

#ifndef _WIN32
// The game writes its config while the undo runs: once the undo has read
// it and before its first change, the undo stops with nothing changed; at
// the instant before its own rename, the rest is done, that file is left as
// the game wrote it with the values to set by hand, and the record stays
// for it, so that the next undo finishes it.
TEST(SavedConfigsTest, AHomeConfigTheGameWritesDuringTheUndo) {
  const struct {
    const char* what;
    const char* at;  // the name whose creation, rename or removal it meets
    int exit_code;
    const char* output;
    const char* error;
  } cases[] = {
      {"after the undo read it", "config.lm$", 1,
       "~/.yq2/baseq2/config.cfg changed while lumafix read it (a game that "
       "is running writes it when it quits): quit the game, then run "
       "lumafix --undo again\r\n",
       ""},
      {"just before its own rename", "pak1.pak", 0,
       "pak1.pak removed.\r\n"
       "autoexec.cfg removed: lumafix had made it.\r\n"
       "LUMAFIX.DAT and lumafix.ini stay: they hold your settings.\r\n",
       "lumafix: ~/.yq2/baseq2/config.cfg changed while lumafix put it back "
       "(a game that is running writes it when it quits): it is left as it "
       "was written; set vid_gamma 1.1, gl1_intensity 2.5, gl3_intensity "
       "1.2, r_modulate 1.5 in it by hand, or quit the game and run lumafix "
       "--undo again\n"},
  };
  for (const auto& c : cases) {
    Install install(kYamagi);
    fs::create_directories("home/.yq2/baseq2");
    WriteFile(install.HomeConfig(), kYamagiPlayers);
    const Files before = install.Tree();
    ASSERT_EQ(install.Run({kPresets}).exit_code, 0) << c.what;
    install.Quit();
    const Files played = install.Tree();
    const char kGameWrote[] = "set fov \"100\"\n";
    RunOptions options;
    options.environment = {
        std::string("LD_PRELOAD=") + LUMAFIX_WRITE_AT_LIBRARY,
        "ASAN_OPTIONS=verify_asan_link_order=0",
        std::string("LUMAFIX_TEST_WRITE_AT=") + c.at,
        "LUMAFIX_TEST_WRITE_FILE=" + install.Path(install.HomeConfig()),
        std::string("LUMAFIX_TEST_WRITE_TEXT=") + kGameWrote};
    const RunResult undo = install.Run({"--undo"}, options);
    EXPECT_EQ(undo.exit_code, c.exit_code) << c.what;
    EXPECT_EQ(undo.output, c.output) << c.what;
    EXPECT_EQ(WithoutCr(undo.error), c.error) << c.what;
    // The game's write stays in every case.
    Files expected = c.exit_code == 1 ? played : before;
    expected[install.HomeConfig()] =
        played.at(install.HomeConfig()) + kGameWrote;
    if (c.exit_code == 0) {
      EXPECT_EQ(ReadFile("baseq2/lumafix.und"),
                "lumafix record 1\nplayer yamagi vid_gamma 1.1\nplayer yamagi "
                "gl1_intensity 2.5\nplayer yamagi gl3_intensity 1.2\nplayer "
                "yamagi r_modulate 1.5\nwrote yamagi vid_gamma 1.25\nwrote "
                "yamagi gl1_intensity 1\nwrote yamagi gl3_intensity 1\nwrote "
                "yamagi r_modulate 2\n")
          << c.what;
      expected["baseq2/lumafix.und"] = ReadFile("baseq2/lumafix.und");
    }
    EXPECT_EQ(testing::Differences(install.Tree(), expected), "") << c.what;
    // Once the game is quit, the next undo finishes it, the game's own
    // line kept.
    const RunResult again = install.Run({"--undo"});
    EXPECT_EQ(again.exit_code, 0) << c.what;
    EXPECT_EQ(ReadFile(install.HomeConfig()),
              std::string(kYamagiPlayers) + kGameWrote)
        << c.what << "\n"
        << again.output << again.error;
    Files done = before;
    done[install.HomeConfig()] = std::string(kYamagiPlayers) + kGameWrote;
    EXPECT_EQ(testing::Differences(install.Tree(), done), "") << c.what;
  }
}

// The undo's calls in their order: the library, the archives, the scripts,
// the engine's own config, and the record removed last.
TEST(SavedConfigsTest, TheUndoRemovesTheRecordLast) {
  Install install(kOriginal);
  WriteFile("baseq2/config.cfg", "bind a +attack\r\nset vid_gamma 1\r\n");
  fs::create_directories("home/.q2pro/baseq2");
  WriteFile("home/.q2pro/baseq2/config.cfg", "seta vid_gamma \"1\"\n");
  ASSERT_EQ(install.Run({kPresets}).exit_code, 0);
  ASSERT_EQ(install.Run({"--engine", "q2pro", kSheetTile}).exit_code, 0);
  install.QuitAs(kQ2pro);
  const std::string trace = install.Path("trace");
  RunOptions options;
  options.environment = {
      std::string("LD_PRELOAD=") + LUMAFIX_TRACE_CALLS_LIBRARY,
      "ASAN_OPTIONS=verify_asan_link_order=0", "LUMAFIX_TEST_TRACE=" + trace};
  const RunResult undo = install.Run({"--undo"}, options);
  ASSERT_EQ(undo.exit_code, 0) << undo.output << undo.error;
  std::vector<std::string> changes;
  std::map<std::string, std::string> open;
  std::istringstream lines(ReadFile(trace));
  const auto name = [](const std::string& path) {
    return path.find("/.q2pro/") != std::string::npos
               ? "~/.q2pro/baseq2/" + fs::path(path).filename().string()
               : fs::path(path).filename().string();
  };
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string kind, a, b;
    words >> kind >> a >> b;
    if (kind == "open" || kind == "create") open[a] = b;
    std::string changed;
    if (kind == "write" && open[a] == "../ref_gl.dll") changed = "library";
    if (kind == "rename") changed = name(b);
    if (kind == "remove") changed = name(a);
    // The program's own temporaries are none of the player's files.
    if (changed.ends_with(".lm~") || changed.ends_with(".lm$")) continue;
    if (!changed.empty() && (changes.empty() || changes.back() != changed)) {
      changes.push_back(changed);
    }
  }
  EXPECT_EQ(changes, (std::vector<std::string>{
                         "library", "pak1.pak", "config.cfg", "autoexec.cfg",
                         "~/.q2pro/baseq2/config.cfg", "lumafix.und"}))
      << ReadFile(trace);
  EXPECT_EQ(ReadFile("home/.q2pro/baseq2/config.cfg"),
            "// generated by the game\nbind a \"+attack\"\nseta vid_gamma "
            "\"1\"\nset name \"me\"\n");
}
#endif

// The three ways the backup rule lost a player's line or file.
TEST(SavedConfigsTest, APlayersLinesAndFilesTheBackupRuleKeeps) {
  // A line that only mentions what lumafix sets, added after a run: the
  // next run backs it up, and the undo puts it back.
  {
    Install install(kYamagi);
    WriteFile("baseq2/autoexec.cfg", "exec my.cfg\n");
    ASSERT_EQ(install.Run({kPresets}).exit_code, 0);
    const std::string alias = "alias brighter \"vid_gamma 0.5\"\n";
    WriteFile("baseq2/autoexec.cfg", ReadFile("baseq2/autoexec.cfg") + alias);
    ASSERT_EQ(install.Run({kSheetTile}).exit_code, 0);
    EXPECT_EQ(ReadFile("baseq2/autoexec.lmf"),
              "exec my.cfg\nset vid_gamma 1.25\nset gl1_intensity 1\nset "
              "gl3_intensity 1\nset r_modulate 2\n" +
                  alias);
    const RunResult undo = install.Run({"--undo"});
    EXPECT_EQ(undo.exit_code, 0);
    EXPECT_EQ(ReadFile("baseq2/autoexec.cfg"), "exec my.cfg\n" + alias)
        << undo.output << undo.error;
  }
  // The player's own empty autoexec.cfg is backed up and put back, never
  // taken for one lumafix made.
  {
    Install install(kYamagi);
    WriteFile("baseq2/autoexec.cfg", "");
    const Files before = install.Tree();
    ASSERT_EQ(install.Run({kPresets}).exit_code, 0);
    const RunResult undo = install.Run({"--undo"});
    EXPECT_EQ(undo.output,
              "pak1.pak removed.\r\n"
              "autoexec.cfg restored from autoexec.lmf.\r\n"
              "LUMAFIX.DAT and lumafix.ini stay: they hold your "
              "settings.\r\n");
    EXPECT_EQ(testing::Differences(install.Tree(), before), "");
  }
  // A port unpacked into the folder of a run for the original engine: the
  // undo still gives the renderer library its intensity back, once.
  {
    Install install(kOriginal);
    WriteFile("baseq2/config.cfg", "bind a +attack\n");
    const Files before = install.Tree();
    ASSERT_EQ(install.Run({kPresets}).exit_code, 0);
    WriteFile("ref_gl3.so", "library");
    const RunResult undo = install.Run({"--undo"});
    EXPECT_EQ(undo.output,
              "pak1.pak removed.\r\n"
              "config.cfg restored from config.lmf.\r\n"
              "../ref_gl.dll: its default intensity is 2 again, as before "
              "lumafix.\r\n"
              "LUMAFIX.DAT and lumafix.ini stay: they hold your "
              "settings.\r\n");
    Files after = install.Tree();
    after.erase("ref_gl3.so");
    EXPECT_EQ(testing::Differences(after, before), "");
    EXPECT_EQ(install.Run({"--undo"}).output,
              "Nothing to undo here: no patch archive of lumafix's, and no "
              "file it changed that it can put back\r\n");
  }
}

// A script the player changed after the run stays as the player has it,
// only lumafix's values gone from it; a line that sets what lumafix sets
// among other words is named, and left.
TEST(SavedConfigsTest, AScriptChangedSinceLosesOnlyLumafixsValues) {
  Install install(kYamagi);
  WriteFile("baseq2/autoexec.cfg", "exec my.cfg\n");
  ASSERT_EQ(install.Run({kPresets}).exit_code, 0);
  WriteFile("baseq2/autoexec.cfg",
            ReadFile("baseq2/autoexec.cfg") +
                "alias brighter \"vid_gamma 0.5\"\nset gl1_intensity 3\n");
  const RunResult undo = install.Run({"--undo"});
  EXPECT_EQ(undo.exit_code, 0);
  EXPECT_EQ(undo.output,
            "pak1.pak removed.\r\n"
            "autoexec.cfg: vid_gamma, gl1_intensity, gl3_intensity and "
            "r_modulate removed (not set before lumafix).\r\n"
            "LUMAFIX.DAT and lumafix.ini stay: they hold your settings.\r\n");
  EXPECT_EQ(WithoutCr(undo.error),
            "lumafix: autoexec.cfg has changed since lumafix wrote it: only "
            "lumafix's values in it were put back, and autoexec.lmf is "
            "kept\n"
            "lumafix: autoexec.cfg: a line that sets vid_gamma among other "
            "words (an alias, a bind, a \";\") is left as it is\n");
  // The player's own setting stays: no engine writes autoexec.cfg, so it is
  // theirs.
  EXPECT_EQ(ReadFile("baseq2/autoexec.cfg"),
            "exec my.cfg\nalias brighter \"vid_gamma 0.5\"\nset "
            "gl1_intensity 3\n");
}

#ifndef _WIN32
// An undo killed once it wrote the home config's new copy leaves that
// temporary beside the config: the next run removes it, as the next undo
// would.
TEST(SavedConfigsTest, ARunRemovesWhatAKilledUndoLeftBesideTheHomeConfig) {
  Install install(kYamagi);
  fs::create_directories("home/.yq2/baseq2");
  WriteFile(install.HomeConfig(), kYamagiPlayers);
  ASSERT_EQ(install.Run({kPresets}).exit_code, 0);
  install.Quit();
  const std::string leftover = "home/.yq2/baseq2/config.lm$";
  for (int operation = 1; !fs::exists(leftover); ++operation) {
    RunOptions options;
    options.environment = {std::string("LD_PRELOAD=") + LUMAFIX_KILL_AT_LIBRARY,
                           "LUMAFIX_TEST_KILL_AT=" + std::to_string(operation),
                           "ASAN_OPTIONS=verify_asan_link_order=0"};
    ASSERT_EQ(install.Run({"--undo"}, options).signal, SIGKILL)
        << "the undo ran through at operation " << operation;
  }
  ASSERT_EQ(install.Run({kSheetTile}).exit_code, 0);
  EXPECT_FALSE(fs::exists(leftover));
}
#endif

#ifndef _WIN32
// A home config that is a link is read, never written through: the undo
// names the values to set by hand and does the rest.
TEST(SavedConfigsTest, AHomeConfigThatIsALink) {
  Install install(kYamagi);
  fs::create_directories("home/.yq2/baseq2");
  WriteFile("home/elsewhere.cfg", kYamagiPlayers);
  fs::create_symlink("../../elsewhere.cfg", install.HomeConfig());
  ASSERT_EQ(install.Run({kPresets}).exit_code, 0);
  install.Quit();
  const std::string played = ReadFile("home/elsewhere.cfg");
  const RunResult undo = install.Run({"--undo"});
  EXPECT_EQ(undo.exit_code, 0);
  EXPECT_EQ(undo.output,
            "pak1.pak removed.\r\n"
            "autoexec.cfg removed: lumafix had made it.\r\n"
            "LUMAFIX.DAT and lumafix.ini stay: they hold your settings.\r\n");
  EXPECT_EQ(WithoutCr(undo.error),
            "lumafix: ~/.yq2/baseq2/config.cfg is a link, which lumafix does "
            "not write through: set vid_gamma 1.1, gl1_intensity 2.5, "
            "gl3_intensity 1.2, r_modulate 1.5 in it by hand\n");
  EXPECT_EQ(ReadFile("home/elsewhere.cfg"), played);
  EXPECT_TRUE(fs::is_symlink(install.HomeConfig()));
}
#endif

// A folder an older lumafix changed has no record: the undo puts it back by
// its files, and says what it could not look at for a port.
TEST(SavedConfigsTest, AFolderWithoutARecord) {
  Install install(kYamagi);
  WriteFile("baseq2/autoexec.cfg",
            "exec my.cfg\nset vid_gamma 1.25\nset gl1_intensity 1\n");
  WriteFile("baseq2/autoexec.lmf", "exec my.cfg\n");
  std::string data = ReadFile("baseq2/LUMAFIX.DAT");
  data.replace(static_cast<std::size_t>(kSettingsBlockPos) - 1,
               kSettingsBlockSize,
               testing::SettingsBytes({2, 1, 0, 2, 0.8, 1, 1}));
  WriteFile("baseq2/LUMAFIX.DAT", data);
  const RunResult undo = install.Run({"--undo"});
  EXPECT_EQ(undo.exit_code, 0);
  EXPECT_EQ(undo.output,
            "autoexec.cfg restored from autoexec.lmf.\r\n"
            "LUMAFIX.DAT stays: it holds your settings.\r\n");
  EXPECT_EQ(WithoutCr(undo.error),
            "lumafix: Yamagi Quake II's own saved config was not looked at: "
            "an older lumafix changed this folder and kept no record of your "
            "values; where the game saved vid_gamma 1.25, gl1_intensity 1, "
            "gl3_intensity 1 (lumafix's last), set your own in its menu\n");
  EXPECT_EQ(ReadFile("baseq2/autoexec.cfg"), "exec my.cfg\n");
}

// An older lumafix, which kept no record, made autoexec.cfg where the player
// had none (its mark: an empty backup), and the game saved its values in
// the home config. A new run takes those lines for lumafix's, never the
// values the game saved from them for the player's: the undo leaves none
// of lumafix's values in the home config.
TEST(SavedConfigsTest, AScriptAnOlderVersionMadeHoldsNoneOfThePlayersValues) {
  Install install(kYamagi);
  fs::create_directories("home/.yq2/baseq2");
  WriteFile("baseq2/autoexec.cfg",
            "set vid_gamma 1.25\r\nset gl1_intensity 1\r\nset gl3_intensity "
            "1\r\nset r_modulate 2\r\n");
  WriteFile("baseq2/autoexec.lmf", "");
  install.Quit();
  ASSERT_EQ(install.Run({kSheetTile}).exit_code, 0);
  install.Quit();
  const RunResult undo = install.Run({"--undo"});
  EXPECT_EQ(undo.exit_code, 0);
  EXPECT_EQ(undo.output,
            "pak1.pak removed.\r\n"
            "autoexec.cfg removed: lumafix had made it.\r\n"
            "~/.yq2/baseq2/config.cfg: vid_gamma, gl1_intensity, "
            "gl3_intensity and r_modulate removed (not set before "
            "lumafix).\r\n"
            "LUMAFIX.DAT and lumafix.ini stay: they hold your settings.\r\n");
  EXPECT_EQ(ReadFile(install.HomeConfig()),
            "// generated by the game\nbind a \"+attack\"\nset name \"me\"\n");
  EXPECT_FALSE(fs::exists("baseq2/autoexec.cfg"));
  EXPECT_FALSE(fs::exists("baseq2/autoexec.lmf"));
}

// The same script, which the player changed after the new run: the undo
// puts lumafix's values in it back and takes the older version's empty
// backup with the record, for an empty backup without a record reads as
// that mark, and a second undo would remove the player's script.
TEST(SavedConfigsTest, AScriptAnOlderVersionMadeThatThePlayerChangedSince) {
  Install install(kYamagi);
  WriteFile("baseq2/autoexec.cfg",
            "set vid_gamma 1.25\r\nset gl1_intensity 1\r\n");
  WriteFile("baseq2/autoexec.lmf", "");
  ASSERT_EQ(install.Run({kSheetTile}).exit_code, 0);
  const std::string alias = "alias brighter \"vid_gamma 0.5\"\r\n";
  WriteFile("baseq2/autoexec.cfg", ReadFile("baseq2/autoexec.cfg") + alias);
  const RunResult undo = install.Run({"--undo"});
  EXPECT_EQ(undo.exit_code, 0);
  EXPECT_EQ(undo.output,
            "pak1.pak removed.\r\n"
            "autoexec.cfg: vid_gamma, gl1_intensity, gl3_intensity and "
            "r_modulate removed (not set before lumafix).\r\n"
            "LUMAFIX.DAT and lumafix.ini stay: they hold your settings.\r\n");
  EXPECT_EQ(WithoutCr(undo.error),
            "lumafix: autoexec.cfg has changed since lumafix wrote it: only "
            "lumafix's values in it were put back\n"
            "lumafix: autoexec.cfg: a line that sets vid_gamma among other "
            "words (an alias, a bind, a \";\") is left as it is\n");
  EXPECT_EQ(ReadFile("baseq2/autoexec.cfg"), alias);
  EXPECT_FALSE(fs::exists("baseq2/autoexec.lmf"));
  const RunResult again = install.Run({"--undo"});
  EXPECT_EQ(again.output,
            "Nothing to undo here: no patch archive of lumafix's, and no "
            "file it changed that it can put back\r\n");
  EXPECT_EQ(ReadFile("baseq2/autoexec.cfg"), alias);
}

// The player edits config.cfg after a run in an editor that takes the
// blank off the end of every line, lumafix's own "set vid_gamma .8 "
// included: those lines still hold lumafix's values, which the undo puts
// back, whether or not another run backed the edited script up.
TEST(SavedConfigsTest, LumafixsLinesWithoutTheirTrailingBlank) {
  for (const bool second_run : {false, true}) {
    const char* what = second_run ? "after a second run" : "after one run";
    Install install(kOriginal);
    WriteFile("baseq2/config.cfg", "bind a +attack\nvid_gamma 0.9\n");
    ASSERT_EQ(install.Run({kPresets}).exit_code, 0) << what;
    ASSERT_EQ(ReadFile("baseq2/config.cfg"),
              "bind a +attack\nset vid_gamma .8 \nset gl_modulate 2 \n")
        << what;
    WriteFile("baseq2/config.cfg",
              "bind a +attack\nset vid_gamma .8\nset gl_modulate 2\nbind b "
              "+jump\n");
    if (second_run) {
      ASSERT_EQ(install.Run({kPresets}).exit_code, 0) << what;
    }
    const RunResult undo = install.Run({"--undo"});
    EXPECT_EQ(undo.exit_code, 0) << what;
    EXPECT_EQ(ReadFile("baseq2/config.cfg"),
              "bind a +attack\nset vid_gamma 0.9\nbind b +jump\n")
        << what << "\n"
        << undo.output << undo.error;
  }
}

}  // namespace
}  // namespace lumafix
