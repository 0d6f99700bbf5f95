/*
 * Checks how a command line turns into settings, from the typed text through ParseCommandText to
 * the state that ReadCommandLineSettings fills in. RunWith is the shared path for whole runs: it
 * starts from a state with known marks, captures the console and reports whether the run was
 * refused. Tests that expect an error call ReadCommandLineSettings directly and compare the
 * error's text. A TempDir and the files a case needs have to be set up before the directory is
 * read, because the INI file is looked up in that listing.
 */
#include "settings/command_line.h"

#include <gtest/gtest.h>

#include "driver/directory.h"
#include "driver/files.h"
#include "settings/settings.h"
#include "tests/test_helpers.h"

namespace lumafix {
namespace {

using testing::ErrorOf;
using testing::FileExists;
using testing::ReadFile;
using testing::ScriptedConsole;
using testing::TempDir;
using testing::WriteFile;

struct Outcome {
  SettingsState state;
  std::string output;
  bool refused = false;
};

// Game 9 and the caption "before" are marks: a test that still finds them knows the run did not
// overwrite those fields. The directory is read anew on each call, so a second run in the same
// TempDir finds the LUMAFIX.INI written by the first.
Outcome RunWith(const std::vector<std::string>& arguments) {
  Outcome outcome;
  outcome.state.settings.game = 9;  // what the data file had
  outcome.state.caption = "before";
  ScriptedConsole console;
  Directory here = Directory::Read();
  outcome.refused =
      ReadCommandLineSettings(here, TypedCommandLine(arguments),
                              outcome.state) == StepResult::kRefused;
  outcome.output = console.output();
  return outcome;
}

// The command line as typed, and the command text the program reads from
// it: a to z in upper case, the "#" left out; the INI file's name as typed.
TEST(CommandLineTest, CommandLineText) {
  using Kind = SettingsSource::Kind;
  // Only leading blanks are dropped: the trailing one in "q2.ini " stays part of the name, and a
  // leading tab is kept because the search skips ' ' alone. The byte \xe9 lies outside a to z and
  // passes through unchanged.
  struct Case {
    std::vector<std::string> arguments;
    const char* typed;
    Kind kind;
    const char* text;
    const char* typed_name;
  } cases[] = {
      {{}, "", Kind::kSaved, "", ""},
      {{"   "}, "", Kind::kSaved, "", ""},
      {{"  #bright", "q1,1,0"},
       "#bright q1,1,0",
       Kind::kInline,
       "BRIGHT Q1,1,0",
       "LUMAFIX.INI"},
      {{"[Q2],2"}, "[Q2],2", Kind::kInline, "[Q2],2", "LUMAFIX.INI"},
      {{"q2.ini "}, "q2.ini ", Kind::kIniFile, "Q2.INI ", "q2.ini "},
      {{"My.Ini"}, "My.Ini", Kind::kIniFile, "MY.INI", "My.Ini"},
      {{"\tab\xe9"}, "\tab\xe9", Kind::kIniFile, "\tAB\xe9", "\tab\xe9"},
  };
  for (const Case& c : cases) {
    const std::string typed = TypedCommandLine(c.arguments);
    EXPECT_EQ(typed, c.typed) << c.typed;
    const SettingsSource source = ParseCommandText(typed);
    EXPECT_EQ(source.kind, c.kind) << c.typed;
    EXPECT_EQ(source.text, c.text) << c.typed;
    EXPECT_EQ(source.typed_name, c.typed_name) << c.typed;
  }
}

TEST(CommandLineTest, EmptyOrBlankChangesNothing) {
  TempDir dir;
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, std::vector<std::string>{"   "}}) {
    const Outcome outcome = RunWith(arguments);
    EXPECT_EQ(outcome.state.settings.game, 9);
    EXPECT_EQ(outcome.state.caption, "before");
    EXPECT_FALSE(outcome.state.batch_mode);
  }
  // An empty command text returns before WriteIniFile, so even the inline file must not appear.
  EXPECT_FALSE(FileExists("LUMAFIX.INI"));
}

TEST(CommandLineTest, InlineForms) {
  struct Case {
    std::vector<std::string> arguments;
    bool batch_mode;
    const char* ini_line;
    const char* caption;
  } cases[] = {
      {{"[Quake2],2,1,2,2,.8,1,1"},
       false,
       "[QUAKE2],2,1,2,2,.8,1,1",
       "[QUAKE2]"},
      {{"#bright", "q1,1,0,1,1.5,.95,3,1"},
       true,
       "BRIGHT Q1,1,0,1,1.5,.95,3,1",
       "BRIGHT Q1"},
      {{"#my q2 set,2,1,2,2,.8,1,1"},
       true,
       "MY Q2 SET,2,1,2,2,.8,1,1",
       "MY Q2 SET"},
  };
  for (const Case& c : cases) {
    // A new directory for each case, so that the INI file read below can only come from this run.
    TempDir dir;
    const Outcome outcome = RunWith(c.arguments);
    EXPECT_EQ(outcome.output, "");
    EXPECT_EQ(outcome.state.batch_mode, c.batch_mode) << c.ini_line;
    // The caption first holds the whole command text and is replaced when the INI file is read
    // back. "BRIGHT Q1" without the numbers therefore shows that the reading took place.
    EXPECT_EQ(outcome.state.caption, c.caption);
    EXPECT_EQ(ReadFile("LUMAFIX.INI"), std::string(c.ini_line) + "\r\n");
  }
  TempDir dir;
  const Settings s = RunWith({"#bright q1,1,0,1,1.5,.95,3,1"}).state.settings;
  // The items after the caption fill the fields in order: 1, 0, 1, 1.5, .95, 3, 1.
  EXPECT_EQ(s.game, 1);
  EXPECT_EQ(s.ref_gl_intensity, 0);
  EXPECT_EQ(s.gl_modulate, 1);
  EXPECT_EQ(s.intensity, 1.5);
  EXPECT_EQ(s.gamma, 0.95);
  EXPECT_EQ(s.allowsat, 3);
  EXPECT_EQ(s.fullbright, 1);
  // A later run naming the file reads the same values without batch mode.
  const Outcome again = RunWith({"lumafix.ini"});
  EXPECT_FALSE(again.state.batch_mode);
  EXPECT_EQ(again.state.settings.gamma, 0.95);
  EXPECT_EQ(again.state.caption, "BRIGHT Q1");
}

// The quotes keep the comma inside the caption, and a blank separates numbers too, so "1 2" gives
// gl_modulate 1 and intensity 2. Reading stops after the eighth item, which leaves the "ignored"
// line unread. Values such as 7 or -1 are stored without a range check.
TEST(CommandLineTest, IniFileOverSeveralLinesWithOddValues) {
  TempDir dir;
  WriteFile("q2.ini", "\"Mine, bright\"\n7,0\r\n1 2\n9\n.5,-1\nignored,1,2\n");
  const Outcome outcome = RunWith({"q2.ini"});
  EXPECT_EQ(outcome.state.caption, "Mine, bright");
  const Settings& s = outcome.state.settings;
  EXPECT_EQ(s.game, 7);
  EXPECT_EQ(s.ref_gl_intensity, 0);
  EXPECT_EQ(s.gl_modulate, 1);
  EXPECT_EQ(s.intensity, 2);
  EXPECT_EQ(s.gamma, 9);
  EXPECT_EQ(s.allowsat, 0.5);
  EXPECT_EQ(s.fullbright, -1);
}

TEST(CommandLineTest, MissingIniFiles) {
  struct Case {
    std::vector<std::string> arguments;
    const char* output;
  } cases[] = {
      {{"q2.ini"}, "q2.ini not found\r\n"},
      {{"Q2.Ini"}, "Q2.Ini not found\r\n"},
      {{"sub\\q2.ini"}, "sub\\q2.ini not found\r\n"},
      {{"Q?.INI"}, "Q?.INI not found\r\n"},
      {{"present.ini "}, "present.ini  not found\r\n"},
  };
  TempDir dir;
  // With its trailing blank the command text is "PRESENT.INI ", which must not match this file.
  // The message then shows two blanks: the typed one and the one before "not found".
  WriteFile("present.ini", "x,1,1,1,1,1,1,1");
  WriteFile("Q2.INX", "");
  for (const Case& c : cases) {
    const Outcome outcome = RunWith(c.arguments);
    EXPECT_TRUE(outcome.refused) << c.output;
    EXPECT_EQ(outcome.output, c.output);
    // The refusal comes before ReadIniSettings, so the numbers are untouched; the caption has
    // already been set to the command text by then.
    EXPECT_EQ(outcome.state.settings.game, 9);
  }
}

TEST(CommandLineTest, TooFewItemsIsInputPastEndOfFile) {
  // "#" leaves an empty line and "[" a caption alone. In the third line the 2 is taken as the
  // caption, which leaves six numbers where seven are needed.
  for (const char* line : {"#", "[", "#2,1,2,2,.8,1,1"}) {
    TempDir dir;
    SettingsState state;
    Directory here = Directory::Read();
    EXPECT_EQ(ErrorOf([&] { ReadCommandLineSettings(here, line, state); }),
              "Input past end of file")
        << line;
  }
}

TEST(CommandLineTest, ReadOnlyIniCannotBeReplaced) {
  TempDir dir;
  WriteFile("LUMAFIX.INI", "old");
  testing::MakeReadOnly("LUMAFIX.INI");
  SettingsState state;
  Directory here = Directory::Read();
  EXPECT_EQ(ErrorOf([&] {
              ReadCommandLineSettings(here, "#A,1,1,1,1,1,1,1", state);
            }),
            "Path/File access error");
  // The check for a writable file comes before the temporary file is opened, so the error leaves
  // the old text in place.
  EXPECT_EQ(ReadFile("LUMAFIX.INI"), "old");
}

}  // namespace
}  // namespace lumafix
