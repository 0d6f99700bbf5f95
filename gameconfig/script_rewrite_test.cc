#include "gameconfig/script_rewrite.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "app/game_directory.h"
#include "driver/directory.h"
#include "driver/files.h"
#include "driver/number.h"
#include "driver/transaction.h"
#include "driver/user_folders.h"
#include "gameconfig/run_record.h"
#include "gameconfig/undo_record.h"
#include "settings/settings.h"
#include "tests/test_helpers.h"

namespace lumafix {
namespace {

using testing::ErrorOf;
using testing::FileExists;
using testing::ListDirectory;
using testing::ReadFile;
using testing::ScriptedConsole;
using testing::TempDir;
using testing::WriteFile;
using Names = std::vector<std::string>;
using Files = std::map<std::string, std::string>;

// The rewrite in the current directory for `engine`, as a run finds it.
void Rewrite(const Settings& settings,
             Quake2Engine engine = testing::EngineNamed("original")) {
  Directory here = ReadGameDirectory();
  Transaction transaction;
  const ScriptReport report = StageScriptsAndRecord(
      transaction, here, settings, FactsOf(engine), 0, ReadRecord(here).record,
      std::nullopt, UserFolders{});
  transaction.Commit();
  ReportConfigScripts(report, FactsOf(engine));
}

Settings WithValues(double gamma, double gl_modulate) {
  Settings s;
  s.game = 2;
  s.gamma = gamma;
  s.gl_modulate = gl_modulate;
  return s;
}

TEST(LineFilterTest, Cases) {
  struct Case {
    const char* line;
    bool kept;         // with gl_modulate 1.5
    bool kept_when_0;  // with gl_modulate 0
  } cases[] = {
      {"bind i set intensity 2", true, true},
      {"// vid_gamma notes", true, true},
      {"set intensity 3", false, false},
      {"Set Vid_Gamma 0.8", false, false},
      {"set gl_modulate 2", false, true},
      {"name player", true, true},
      {"   bind x vid_gamma 1", true, true},
      {"\tbind x vid_gamma 1", false, false},
      {"unbindall", true, true},
      {"echo myintensity", false, false},
      {"", true, true},
      {"    ", true, true},
      {"BIND", true, true},
      {"  //", true, true},
      {"set GL_MODULATE 1", false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JudgeLine(c.line, 1.5).kept, c.kept) << c.line;
    EXPECT_EQ(JudgeLine(c.line, 0).kept, c.kept_when_0) << c.line;
  }
}

const char kConfig[] =
    "bind i set intensity 2\r\n"
    "// vid_gamma notes\r\n"
    "set intensity 3\r\n"
    "Set Vid_Gamma 0.8\r\n"
    "set gl_modulate 2\r\n"
    "\r\n"
    "   \r\n"
    "name player\r\n"
    "   bind x vid_gamma 1\r\n"
    "\tbind x vid_gamma 1\r\n"
    "unbindall\r\n"
    "echo myintensity";  // a last line without its line end

TEST(RewriteScriptsTest, ConfigIsFilteredAndCompleted) {
  TempDir dir;
  WriteFile("CONFIG.CFG", kConfig);
  ScriptedConsole console;
  Rewrite(WithValues(1.2, 1.5));
  EXPECT_EQ(ReadFile("CONFIG.CFG"),
            "bind i set intensity 2\r\n"
            "// vid_gamma notes\r\n"
            "\r\n"
            "   \r\n"
            "name player\r\n"
            "   bind x vid_gamma 1\r\n"
            "unbindall\r\n"
            "set vid_gamma 1.2 \r\n"
            "set gl_modulate 1.5 \r\n");
  EXPECT_EQ(ReadFile("CONFIG.LMF"), kConfig);
  EXPECT_EQ(console.output(),
            "\r\nCONFIG.CFG and AUTOEXEC.CFG updated.\r\n\r\n");
  EXPECT_EQ(ListDirectory("."),
            (Names{"CONFIG.CFG", "CONFIG.LMF", "LUMAFIX.UND"}));
}

// The game reads its scripts to their last byte: a Ctrl-Z or a NUL is a
// byte of its line like any other, kept where the line is kept, and a line
// after it is read too.
TEST(RewriteScriptsTest, CtrlZAndNulAreBytesOfTheirLines) {
  using namespace std::string_literals;
  TempDir dir;
  const std::string config = "set name \"\x1a"s + "Ninja\x1a\"\r\n"s +
                             "bind w +forward\r\n"s + "name a\0b\r\n"s +
                             "set vid_gamma\0 1\r\n"s + "\x1a"s +
                             "bind s +back\r\n"s;
  WriteFile("CONFIG.CFG", config);
  WriteFile("AUTOEXEC.CFG", "exec\0 a.cfg\r\n\x1a\x1a"s);
  ScriptedConsole console;
  Rewrite(WithValues(1, 0));
  EXPECT_EQ(ReadFile("CONFIG.CFG"),
            "set name \"\x1a"s + "Ninja\x1a\"\r\n"s + "bind w +forward\r\n"s +
                "name a\0b\r\n"s + "\x1a"s + "bind s +back\r\n"s +
                "set vid_gamma 1 \r\n"s);
  EXPECT_EQ(ReadFile("CONFIG.LMF"), config);
  // A last line without its line end gets one, as any other.
  EXPECT_EQ(ReadFile("AUTOEXEC.CFG"), "exec\0 a.cfg\r\n\x1a\x1a\r\n"s);
}

TEST(RewriteScriptsTest, ZeroGlModulateKeepsTheGamesOwnLine) {
  TempDir dir;
  WriteFile("CONFIG.CFG", "set gl_modulate 2\r\nset vid_gamma 1\r\n");
  ScriptedConsole console;
  Rewrite(WithValues(0.8, 0));
  EXPECT_EQ(ReadFile("CONFIG.CFG"),
            "set gl_modulate 2\r\nset vid_gamma .8 \r\n");
}

TEST(RewriteScriptsTest, RunningTwiceGivesTheSameConfig) {
  TempDir dir;
  WriteFile("CONFIG.CFG", kConfig);
  WriteFile("AUTOEXEC.CFG", "exec x.cfg\r\nset intensity 2\r\n");
  ScriptedConsole console;
  Rewrite(WithValues(1.2, 1.5));
  const std::string first = ReadFile("CONFIG.CFG");
  Rewrite(WithValues(1.2, 1.5));
  EXPECT_EQ(ReadFile("CONFIG.CFG"), first);
  EXPECT_EQ(ReadFile("AUTOEXEC.CFG"), "exec x.cfg\r\n");
  // A run that changes no script keeps the backups: they still hold the
  // scripts as the player had them.
  EXPECT_EQ(ReadFile("CONFIG.LMF"), kConfig);
  EXPECT_EQ(ReadFile("AUTOEXEC.LMF"), "exec x.cfg\r\nset intensity 2\r\n");
  EXPECT_EQ(ListDirectory("."),
            (Names{"AUTOEXEC.CFG", "AUTOEXEC.LMF", "CONFIG.CFG", "CONFIG.LMF",
                   "LUMAFIX.UND"}));
  // Other settings change the script, and the backup still holds the
  // player's script.
  Rewrite(WithValues(1.3, 1.5));
  EXPECT_EQ(ReadFile("CONFIG.LMF"), kConfig);
}

TEST(RewriteScriptsTest, MissingScripts) {
  {
    TempDir dir;
    WriteFile("AUTOEXEC.CFG", "set vid_gamma 2\r\nbind a b\r\n");
    ScriptedConsole console;
    Rewrite(WithValues(1.5, 2));
    EXPECT_EQ(ReadFile("CONFIG.CFG"),
              "set vid_gamma 1.5 \r\nset gl_modulate 2 \r\n");
    EXPECT_EQ(ReadFile("AUTOEXEC.CFG"), "bind a b\r\n");
    EXPECT_EQ(ReadFile("AUTOEXEC.LMF"), "set vid_gamma 2\r\nbind a b\r\n");
    // The script made where there was none has no backup: the record
    // says lumafix made it.
    EXPECT_EQ(ListDirectory("."), (Names{"AUTOEXEC.CFG", "AUTOEXEC.LMF",
                                         "CONFIG.CFG", "LUMAFIX.UND"}));
    EXPECT_EQ(ReadFile("LUMAFIX.UND"),
              testing::OriginalRunRecord("2", "1.5", "2", "made config\n"));
  }
  {
    TempDir dir;
    ScriptedConsole console;
    Rewrite(WithValues(1, 0));
    EXPECT_EQ(ListDirectory("."), (Names{"CONFIG.CFG", "LUMAFIX.UND"}));
    EXPECT_EQ(ReadFile("CONFIG.CFG"), "set vid_gamma 1 \r\n");
    EXPECT_EQ(console.output(),
              "\r\nCONFIG.CFG and AUTOEXEC.CFG updated.\r\n\r\n");
  }
}

// The traces a killed run leaves, and what the next run makes of them: it
// removes the temporaries and does its own work. The script is in place at
// every instant, so a backup without its script is a script the player
// deleted.
TEST(RewriteScriptsTest, TracesOfAnInterruptedRun) {
  const std::string kRecord = testing::OriginalRunRecord("-", ".5", "", "");
  const std::string kMadeRecord =
      testing::OriginalRunRecord("-", ".5", "", "made config\n");
  struct Case {
    const char* what;
    Files before;
    Files after;
  } cases[] = {
      {"a deleted script stays deleted and its backup is left alone",
       {{"CONFIG.LMF", "name me"}, {"AUTOEXEC.LMF", "set intensity 2\r\n"}},
       {{"CONFIG.LMF", "name me"},
        {"CONFIG.CFG", "set vid_gamma .5 \r\n"},
        {"AUTOEXEC.LMF", "set intensity 2\r\n"},
        {"LUMAFIX.UND", kMadeRecord}}},
      {"killed while the new script was written: it goes",
       {{"CONFIG.CFG", "bind a b\r\n"}, {"CONFIG.LM$", "bind"}},
       {{"CONFIG.LMF", "bind a b\r\n"},
        {"CONFIG.CFG", "bind a b\r\nset vid_gamma .5 \r\n"},
        {"LUMAFIX.UND", kRecord}}},
      {"killed before the new backup took its name",
       {{"CONFIG.CFG", "bind a b\r\n"},
        {"CONFIG.LM$", "bind a b\r\nset vid_gamma .7 \r\n"},
        {"CONFIG.LM~", "bind a b\r\n"},
        {"CONFIG.LMF", "older"}},
       {{"CONFIG.LMF", "bind a b\r\n"},
        {"CONFIG.CFG", "bind a b\r\nset vid_gamma .5 \r\n"},
        {"LUMAFIX.UND", kRecord}}},
      {"killed before the new script took its name",
       {{"CONFIG.CFG", "bind a b\r\n"},
        {"CONFIG.LM$", "bind a b\r\nset vid_gamma .7 \r\n"},
        {"CONFIG.LMF", "bind a b\r\n"}},
       {{"CONFIG.LMF", "bind a b\r\n"},
        {"CONFIG.CFG", "bind a b\r\nset vid_gamma .5 \r\n"},
        {"LUMAFIX.UND", kRecord}}},
      {"a new script without anything else was never complete",
       {{"CONFIG.LM$", "set vid_ga"}},
       {{"CONFIG.CFG", "set vid_gamma .5 \r\n"}, {"LUMAFIX.UND", kMadeRecord}}},
      {"killed once an older version's empty backup of a new script took "
       "its name: the record takes its word",
       {{"CONFIG.LMF", ""}, {"CONFIG.LM$", "set vid_gamma .7 \r\n"}},
       {{"CONFIG.CFG", "set vid_gamma .5 \r\n"},
        {"CONFIG.LMF", ""},
        {"LUMAFIX.UND", kMadeRecord}}},
      {"killed before the record took its name",
       {{"CONFIG.CFG", "bind a b\r\n"}, {"LUMAFIX.LM~", "lumafix rec"}},
       {{"CONFIG.LMF", "bind a b\r\n"},
        {"CONFIG.CFG", "bind a b\r\nset vid_gamma .5 \r\n"},
        {"LUMAFIX.UND", kRecord}}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    for (const auto& [name, bytes] : c.before) WriteFile(name, bytes);
    ScriptedConsole console;
    Rewrite(WithValues(0.5, 0));
    Files after;
    for (const std::string& name : ListDirectory(".")) {
      after[name] = ReadFile(name);
    }
    EXPECT_EQ(after, c.after) << c.what;
  }
}

TEST(RewriteScriptsTest, ReadOnlyOldBackupIsReplaced) {
  TempDir dir;
  WriteFile("CONFIG.CFG", "bind a b\r\n");
  WriteFile("CONFIG.LMF", "older");
  testing::MakeReadOnly("CONFIG.LMF");
  ScriptedConsole console;
  Rewrite(WithValues(1, 0));
  EXPECT_EQ(ReadFile("CONFIG.LMF"), "bind a b\r\n");
  EXPECT_EQ(ReadFile("CONFIG.CFG"), "bind a b\r\nset vid_gamma 1 \r\n");
}

TEST(RewriteScriptsTest, LfOnlyScriptKeepsItsStyle) {
  TempDir dir;
  WriteFile("config.cfg", "bind a \"+attack\"\nset vid_gamma 1\nname me\n");
  WriteFile("autoexec.cfg", "set intensity 3\nexec more.cfg\n");
  ScriptedConsole console;
  Rewrite(WithValues(0.8, 2));
  EXPECT_EQ(
      ReadFile("config.cfg"),
      "bind a \"+attack\"\nname me\nset vid_gamma .8 \nset gl_modulate 2 \n");
  EXPECT_EQ(ReadFile("autoexec.cfg"), "exec more.cfg\n");
  EXPECT_EQ(ListDirectory("."),
            (Names{"autoexec.cfg", "autoexec.lmf", "config.cfg", "config.lmf",
                   "lumafix.und"}));
}

TEST(RewriteScriptsTest, ReadOnlyScriptIsRewrittenAndStaysReadOnly) {
  TempDir dir;
  WriteFile("CONFIG.CFG", "set intensity 2\r\n");
  testing::MakeReadOnly("CONFIG.CFG");
  ScriptedConsole console;
  Rewrite(WithValues(1, 0));
  EXPECT_EQ(ReadFile("CONFIG.LMF"), "set intensity 2\r\n");
  EXPECT_EQ(ReadFile("CONFIG.CFG"), "set vid_gamma 1 \r\n");
  // The backup is the old script with its mark, and the new script takes
  // the mark too: the player had protected it from the game.
  EXPECT_TRUE(testing::IsReadOnlyFile("CONFIG.LMF"));
  EXPECT_TRUE(testing::IsReadOnlyFile("CONFIG.CFG"));
  // Once more, with another gamma: the read-only backup, which still holds
  // the player's script, is kept, and the leftover of a killed run
  // (read-only) removed.
  WriteFile("CONFIG.LM~", "");
  testing::MakeReadOnly("CONFIG.LM~");
  Rewrite(WithValues(2, 0));
  EXPECT_EQ(ReadFile("CONFIG.LMF"), "set intensity 2\r\n");
  EXPECT_EQ(ReadFile("CONFIG.CFG"), "set vid_gamma 2 \r\n");
  EXPECT_TRUE(testing::IsReadOnlyFile("CONFIG.LMF"));
  EXPECT_TRUE(testing::IsReadOnlyFile("CONFIG.CFG"));
  EXPECT_EQ(ListDirectory("."),
            (Names{"CONFIG.CFG", "CONFIG.LMF", "LUMAFIX.UND"}));
}

// A run killed once its backup took its name leaves the backup a second
// name of the script: the next run's backup is again that file.
TEST(RewriteScriptsTest, ABackupThatIsTheScriptItself) {
  TempDir dir;
  WriteFile("CONFIG.CFG", "bind a b\r\nset vid_gamma 1\r\n");
  std::filesystem::create_hard_link("CONFIG.CFG", "CONFIG.LMF");
  WriteFile("CONFIG.LM$", "bind a b\r\nset vid_gamma .7 \r\n");
  ScriptedConsole console;
  Rewrite(WithValues(0.5, 0));
  EXPECT_EQ(ListDirectory("."),
            (Names{"CONFIG.CFG", "CONFIG.LMF", "LUMAFIX.UND"}));
  EXPECT_EQ(ReadFile("CONFIG.LMF"), "bind a b\r\nset vid_gamma 1\r\n");
  EXPECT_EQ(ReadFile("CONFIG.CFG"), "bind a b\r\nset vid_gamma .5 \r\n");
}

// A script deleted after a run is not brought back from its backup.
TEST(RewriteScriptsTest, ADeletedScriptStaysDeleted) {
  TempDir dir;
  WriteFile("CONFIG.CFG", "name me\r\n");
  WriteFile("AUTOEXEC.CFG", "exec my.cfg\r\n");
  ScriptedConsole console;
  Rewrite(WithValues(1, 0));
  std::filesystem::remove("AUTOEXEC.CFG");
  std::filesystem::remove("CONFIG.CFG");
  Rewrite(WithValues(1, 0));
  EXPECT_EQ(ListDirectory("."),
            (Names{"AUTOEXEC.LMF", "CONFIG.CFG", "CONFIG.LMF", "LUMAFIX.UND"}));
  EXPECT_EQ(ReadFile("AUTOEXEC.LMF"), "exec my.cfg\r\n");
  EXPECT_EQ(ReadFile("CONFIG.LMF"), "name me\r\n");
  EXPECT_EQ(ReadFile("CONFIG.CFG"), "set vid_gamma 1 \r\n");
}

}  // namespace
}  // namespace lumafix

namespace lumafix {
namespace {

TEST(RewriteScriptsFailureTest, AFailedRunAndARetryKeepTheOldText) {
  TempDir dir;
  WriteFile("CONFIG.CFG", "bind a b\r\nset intensity 2\r\n");
  // A directory in the backup's place: the search does not report it, so it
  // is not deleted, and the rename onto it fails.
  std::filesystem::create_directory("CONFIG.LMF");
  ScriptedConsole console;
  EXPECT_EQ(ErrorOf([] { Rewrite(WithValues(1, 0)); }), "File already exists");
  EXPECT_EQ(ReadFile("CONFIG.CFG"), "bind a b\r\nset intensity 2\r\n");
  // The record went first, as the first change of every run.
  EXPECT_EQ(ListDirectory("."),
            (Names{"CONFIG.CFG", "CONFIG.LMF", "LUMAFIX.UND"}));
  std::filesystem::remove("CONFIG.LMF");
  Rewrite(WithValues(1, 0));
  EXPECT_EQ(ReadFile("CONFIG.LMF"), "bind a b\r\nset intensity 2\r\n");
  EXPECT_EQ(ReadFile("CONFIG.CFG"), "bind a b\r\nset vid_gamma 1 \r\n");
}

}  // namespace
}  // namespace lumafix

namespace lumafix {
namespace {

Settings Presets() { return {2, 1, 2, 2, 0.8, 1, 1}; }

// A port reads its values from autoexec.cfg, in its own terms; config.cfg
// is filtered and gets nothing. Every engine's own names are filtered, so
// a run for q2pro drops Yamagi's r_modulate too.
TEST(PortScriptsTest, TheValuesGoToAutoexecInThePortsTerms) {
  const struct {
    Quake2Engine engine;
    const char* report;
    const char* autoexec;
  } cases[] = {
      {testing::EngineNamed("yamagi"),
       "\r\nCONFIG.CFG and AUTOEXEC.CFG updated for Yamagi Quake II.\r\n\r\n",
       "exec my.cfg\r\nset r_mode 3\r\nset vid_gamma 1.25\r\nset "
       "gl1_intensity 1\r\nset gl3_intensity 1\r\nset r_modulate 2\r\n"},
      {testing::EngineNamed("q2pro"),
       "\r\nCONFIG.CFG and AUTOEXEC.CFG updated for q2pro.\r\n\r\n",
       "exec my.cfg\r\nset r_mode 3\r\nset vid_gamma .8\r\nset intensity "
       "1\r\nset gl_modulate 2\r\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string config =
        "bind a +attack\r\nset vid_gamma .8 \r\nset gl_modulate 2 \r\n";
    const std::string autoexec =
        "exec my.cfg\r\nset gl1_intensity 3\r\nset r_mode 3\r\nset "
        "r_modulate 3\r\nset vid_gamma 2\r\n";
    WriteFile("CONFIG.CFG", config);
    WriteFile("AUTOEXEC.CFG", autoexec);
    ScriptedConsole console;
    Rewrite(Presets(), c.engine);
    EXPECT_EQ(console.output(), c.report);
    EXPECT_EQ(ReadFile("CONFIG.CFG"), "bind a +attack\r\n");
    EXPECT_EQ(ReadFile("AUTOEXEC.CFG"), c.autoexec);
    EXPECT_EQ(ReadFile("CONFIG.LMF"), config);
    EXPECT_EQ(ReadFile("AUTOEXEC.LMF"), autoexec);
    // A second run replaces the lines; it never piles them up.
    Rewrite(Presets(), c.engine);
    EXPECT_EQ(ReadFile("AUTOEXEC.CFG"), c.autoexec);
    EXPECT_EQ(ReadFile("AUTOEXEC.LMF"), autoexec);
  }
}

// A port's run names only the scripts it changed: a config.cfg without the
// lines it drops is not named, nor is a script that already holds the
// settings; q2pro on Windows, which reads and saves its own q2config.cfg,
// says that is where what autoexec.cfg sets is kept.
TEST(PortScriptsTest, APortsReportNamesOnlyTheScriptsItChanged) {
  TempDir dir;
  WriteFile("pak0.pak", "0");
  WriteFile("config.cfg", "bind a +attack\r\nname me\r\n");
  const auto run = [] {
    ScriptedConsole console;
    Directory here = ReadGameDirectory();
    Transaction transaction;
    const EngineFacts& q2pro = FactsOf(testing::EngineNamed("q2pro"));
    const ScriptReport report = StageScriptsAndRecord(
        transaction, here, Presets(), q2pro, 0, ReadRecord(here).record,
        std::nullopt, UserFolders{});
    transaction.Commit();
    ReportConfigScripts(report, q2pro);
    ReportEngineSettings(report, q2pro);
    return console.output();
  };
#ifdef _WIN32
  const std::string saved =
      "q2pro saves what it reads from autoexec.cfg in its own "
      "q2config.cfg.\r\n";
#else
  const std::string saved;
#endif
  const std::string written =
      "q2pro: vid_gamma .8, intensity 1, gl_modulate 2 in autoexec.cfg\r\n";
  EXPECT_EQ(run(),
            "\r\nautoexec.cfg updated for q2pro.\r\n\r\n" + written + saved);
  EXPECT_EQ(ReadFile("config.cfg"), "bind a +attack\r\nname me\r\n");
  EXPECT_EQ(run(),
            "\r\nautoexec.cfg holds these settings already for q2pro.\r\n\r\n" +
                written + saved);
  WriteFile("config.cfg", "bind a +attack\r\nset vid_gamma 1\r\nname me\r\n");
  EXPECT_EQ(run(),
            "\r\nconfig.cfg updated for q2pro.\r\n\r\n" + written + saved);
  WriteFile("config.cfg", "set vid_gamma 1\r\n");
  WriteFile("autoexec.cfg", "exec my.cfg\r\n");
  EXPECT_EQ(run(),
            "\r\nconfig.cfg and autoexec.cfg updated for q2pro.\r\n\r\n" +
                written + saved);
}

TEST(PortScriptsTest, AMissingAutoexecIsMadeAndAMissingConfigIsNot) {
  TempDir dir;
  WriteFile("pak0.pak", "0");
  ScriptedConsole console;
  Settings settings = Presets();
  settings.gl_modulate = 0;
  Rewrite(settings, testing::EngineNamed("yamagi"));
  EXPECT_EQ(ListDirectory("."),
            (Names{"autoexec.cfg", "lumafix.und", "pak0.pak"}));
  EXPECT_EQ(ReadFile("autoexec.cfg"),
            "set vid_gamma 1.25\r\nset gl1_intensity 1\r\nset "
            "gl3_intensity 1\r\n");
  // Only the script it changed is named.
  EXPECT_EQ(console.output(),
            "\r\nautoexec.cfg updated for Yamagi Quake II.\r\n\r\n");
}

// The player's own script stays in the backup for as long as only lumafix
// changes the script: any number of runs with other settings, for any
// engine; once the player edits it, the next run backs up the edited one.
TEST(ScriptBackupRuleTest, ThePlayersScriptSurvivesAnyNumberOfRuns) {
  TempDir dir;
  const std::string players =
      "bind a +attack\r\nset vid_gamma \"1\"\r\nset intensity \"2\"\r\nset "
      "gl_modulate \"1\"\r\nname me\r\n";
  const std::string autoexec = "exec my.cfg\r\n";
  WriteFile("CONFIG.CFG", players);
  WriteFile("AUTOEXEC.CFG", autoexec);
  ScriptedConsole console;
  const struct {
    double gamma, gl_modulate;
    Quake2Engine engine;
  } runs[] = {
      {0.8, 2, testing::EngineNamed("original")},
      {0.85, 2, testing::EngineNamed("original")},
      {0.9, 0, testing::EngineNamed("original")},
      {0.8, 2, testing::EngineNamed("yamagi")},
      {1.1, 1.5, testing::EngineNamed("q2pro")},
      {0.75, 0, testing::EngineNamed("original")},
  };
  for (const auto& run : runs) {
    Rewrite(WithValues(run.gamma, run.gl_modulate), run.engine);
    EXPECT_EQ(ReadFile("CONFIG.LMF"), players) << run.gamma;
    EXPECT_EQ(ReadFile("AUTOEXEC.LMF"), autoexec) << run.gamma;
  }
  // The game itself writes config.cfg back on quit, lumafix's value in its
  // own form among the others: still only lumafix's change.
  WriteFile("CONFIG.CFG",
            "bind a +attack\r\nset vid_gamma \"0.75\"\r\nset intensity "
            "\"2\"\r\nset gl_modulate \"1\"\r\nname me\r\n");
  Rewrite(WithValues(0.8, 2));
  EXPECT_EQ(ReadFile("CONFIG.LMF"), players);
  // A hand edit among the player's lines: one generation, as before.
  const std::string edited = ReadFile("CONFIG.CFG") + "bind q quit\r\n";
  WriteFile("CONFIG.CFG", edited);
  Rewrite(WithValues(0.9, 2));
  EXPECT_EQ(ReadFile("CONFIG.LMF"), edited);
  EXPECT_EQ(ReadFile("CONFIG.CFG"),
            "bind a +attack\r\nname me\r\nbind q quit\r\nset vid_gamma .9 "
            "\r\nset gl_modulate 2 \r\n");
  // An edit that this run leaves as it is is backed up too.
  const std::string again = ReadFile("CONFIG.CFG") + "name you\r\n";
  WriteFile("CONFIG.CFG", again);
  Rewrite(WithValues(0.9, 2));
  EXPECT_EQ(ReadFile("CONFIG.LMF"), again);
}

// A player's line after lumafix's lines: a run with the same settings
// moves lumafix's lines back to the end, and keeps the player's line.
TEST(ScriptBackupRuleTest, APlayersLineAfterLumafixsLines) {
  TempDir dir;
  WriteFile("CONFIG.CFG", "name me\r\n");
  ScriptedConsole console;
  Rewrite(WithValues(0.8, 2));
  WriteFile("CONFIG.CFG", ReadFile("CONFIG.CFG") + "bind q quit\r\n");
  Rewrite(WithValues(0.8, 2));
  EXPECT_EQ(ReadFile("CONFIG.CFG"),
            "name me\r\nbind q quit\r\nset vid_gamma .8 \r\nset gl_modulate "
            "2 \r\n");
  EXPECT_EQ(ReadFile("CONFIG.LMF"),
            "name me\r\nset vid_gamma .8 \r\nset gl_modulate 2 \r\nbind q "
            "quit\r\n");
}

#ifndef _WIN32
// The backup is a file of its own: the game writing config.cfg in place
// (as it does on quit) never changes it.
TEST(ScriptBackupRuleTest, TheBackupIsAFileOfItsOwn) {
  TempDir dir;
  WriteFile("CONFIG.CFG", "name me\r\n");
  ScriptedConsole console;
  Rewrite(WithValues(0.8, 2));
  EXPECT_FALSE(std::filesystem::equivalent("CONFIG.CFG", "CONFIG.LMF"));
  std::FILE* in_place = std::fopen("CONFIG.CFG", "r+");
  ASSERT_NE(in_place, nullptr);
  std::fputs("name xx\r\n", in_place);
  std::fclose(in_place);
  EXPECT_EQ(ReadFile("CONFIG.LMF"), "name me\r\n");
}
#endif

// What the other engines take from a run's lines, by the script each
// finds first, its names, the commands it takes and its renames.
TEST(RunRecordTest, WhatOtherEnginesTakeFromARunsLines) {
  TempDir dir;
  UserFolders posix;
  posix.home = dir.path() + "/home";
  posix.xdg_data_home = posix.home + "/xdg";
  UserFolders windows;
  windows.documents = dir.path() + "/documents";
  windows.windows = true;
  Settings settings = WithValues(0.8, 2);
  settings.ref_gl_intensity = 1.5;
  const auto taken = [&](const char* engine, const UserFolders& folders) {
    const EngineFacts& facts = FactsOf(testing::EngineNamed(engine));
    std::string text;
    for (const EngineReading& reading :
         OtherEnginesReading(facts, EngineSettings(facts, settings), folders)) {
      text += std::string(text.empty() ? "" : "; ") + reading.engine->option;
      for (const EngineSetting& setting : reading.taken) {
        text += " " + setting.name + " " + BareNumberText(setting.number);
      }
    }
    return text;
  };
  // The original's config.cfg: q2pro on Windows reads q2config.cfg.
  EXPECT_EQ(
      taken("original", posix),
      "yamagi vid_gamma .8 r_modulate 2; q2pro vid_gamma .8 gl_modulate 2");
  EXPECT_EQ(taken("original", windows), "yamagi vid_gamma .8 r_modulate 2");
  // Yamagi's autoexec.cfg: its gl1_intensity and r_modulate are names of
  // its own.
  EXPECT_EQ(taken("yamagi", posix),
            "original vid_gamma 1.25; q2pro vid_gamma 1.25");
  // q2pro's: Yamagi takes intensity for gl1_intensity, gl_modulate for
  // r_modulate.
  EXPECT_EQ(taken("q2pro", posix),
            "original vid_gamma .8 gl_modulate 2; yamagi vid_gamma .8 "
            "gl1_intensity 1.5 r_modulate 2");
  // A port whose home folder holds the script reads that one.
  std::filesystem::create_directories("home/.yq2/baseq2");
  WriteFile("home/.yq2/baseq2/config.cfg", "");
  EXPECT_EQ(taken("original", posix), "q2pro vid_gamma .8 gl_modulate 2");
  std::filesystem::create_directories("home/.q2pro/baseq2");
  WriteFile("home/.q2pro/baseq2/autoexec.cfg", "");
  EXPECT_EQ(taken("yamagi", posix), "original vid_gamma 1.25");
}

}  // namespace
}  // namespace lumafix
