// The program on a real terminal (a pseudo-terminal the test holds): what
// reaches the screen with and without escape sequences, at the end and
// after a signal.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "demo/demo_game.h"
#include "driver/console.h"
#include "driver/utf8.h"
#include "mkdat/mkdat.h"
#include "tests/test_helpers.h"

namespace lumafix {
namespace {

namespace fs = std::filesystem;
using testing::RunLumafix;
using testing::RunOptions;
using testing::TempDir;
using testing::WriteFile;

// What is typed at the terminal once `until` is seen on the screen after
// the step before: `keys`, as soon as the program reads keys one by one
// (before that the terminal would drop them), or, when `keys` is empty,
// SIGTERM.
struct Step {
  std::string until;
  std::string keys;
};

// The terminal and the program on it: lumafix on 80 columns unless said.
struct OnWhat {
  unsigned short columns = 80;
  std::string program;
};

// The program run on a terminal in `directory` with the environment
// settings given, answered step by step. Returns everything the terminal
// received.
std::string OnTerminal(const std::string& directory,
                       const std::vector<std::string>& environment,
                       const std::vector<std::string>& arguments,
                       const std::vector<Step>& steps = {},
                       const OnWhat& on = {}) {
  winsize size{};
  size.ws_col = on.columns;
  size.ws_row = 25;
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    if (::chdir(directory.c_str()) != 0) ::_exit(127);
    ::unsetenv("NO_COLOR");
    ::setenv("TERM", "xterm", 1);
    for (const std::string& setting : environment) {
      const std::size_t equals = setting.find('=');
      ::setenv(setting.substr(0, equals).c_str(),
               setting.substr(equals + 1).c_str(), 1);
    }
    std::vector<char*> argv;
    const std::string program =
        on.program.empty() ? testing::LumafixBinary() : on.program;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) {
      argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  std::string screen;
  std::size_t step = 0;
  std::size_t seen = 0;  // where the next step's text is looked for
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    pollfd ready{master, POLLIN, 0};
    if (::poll(&ready, 1, 100) > 0) {
      char buffer[4096];
      const ssize_t got = ::read(master, buffer, sizeof buffer);
      if (got <= 0) break;  // the program has ended
      screen.append(buffer, static_cast<std::size_t>(got));
    }
    const std::size_t found = step < steps.size()
                                  ? screen.find(steps[step].until, seen)
                                  : std::string::npos;
    termios mode{};
    const bool raw = ::tcgetattr(master, &mode) == 0 &&
                     (mode.c_lflag & static_cast<tcflag_t>(ICANON)) == 0;
    if (found != std::string::npos && (steps[step].keys.empty() || raw)) {
      seen = found + steps[step].until.size();
      const std::string& keys = steps[step++].keys;
      if (keys.empty()) {
        ::kill(pid, SIGTERM);
      } else if (::write(master, keys.data(), keys.size()) < 0) {
        break;
      }
    }
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      break;
    }
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(master);
  return screen;
}

bool HasEscapes(const std::string& screen) {
  return screen.find('\x1b') != std::string::npos;
}

TEST(TerminalTest, EscapesWhereTheTerminalWantsThem) {
  struct Case {
    std::vector<std::string> environment;
    bool escapes;
  } cases[] = {
      {{}, true},
      {{"TERM=dumb"}, false},
      {{"NO_COLOR=1"}, false},
      {{"NO_COLOR="}, true},  // set but empty: no request
      {{"TERM=vt100"}, true},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string screen = OnTerminal(dir.path(), c.environment, {});
    const std::string what =
        c.environment.empty() ? "TERM=xterm" : c.environment[0];
    EXPECT_EQ(HasEscapes(screen), c.escapes) << what << ": " << screen;
    // The refusal's text reaches the screen either way, and a coloured
    // screen is given back its own colours at the end.
    EXPECT_NE(screen.find("Cannot find any PAK files"), std::string::npos)
        << what;
    if (c.escapes) {
      EXPECT_EQ(screen.substr(screen.size() - 4), "\x1b[0m") << what;
    }
  }
}

TEST(TerminalTest, ASignalAtAQuestionLeavesNoEscapeOnAPlainTerminal) {
  for (const bool plain : {false, true}) {
    TempDir dir;
    WriteFile("LUMAFIX.DAT", testing::SyntheticDataFile({1, 0, 1, 2, 1, 1, 1}));
    WriteFile("pak0.pak", "0");
    const std::string screen =
        OnTerminal(dir.path(),
                   plain ? std::vector<std::string>{"TERM=dumb"}
                         : std::vector<std::string>{},
                   {}, {{"Use these Values? (Y/N)", ""}});
    EXPECT_NE(screen.find("Use these Values? (Y/N)"), std::string::npos);
    EXPECT_EQ(HasEscapes(screen), !plain) << screen;
    if (!plain) {
      // The colours are given back after the question.
      const std::size_t reset = screen.rfind("\x1b[0m");
      ASSERT_NE(reset, std::string::npos);
      EXPECT_GT(reset, screen.find("Use these Values? (Y/N)"));
    }
  }
}

// Typed answers on the terminal itself: a byte that is not UTF-8 (a
// terminal in an old code page) is one character and the key after it is
// not lost, and "*Break*" after an answer of two-byte letters follows it on
// its row.
TEST(TerminalTest, TypedCharactersAreEchoedAndCountedByCharacter) {
  const std::string question = "Use these Values? (Y/N)";
  const std::string zhe = "\xd0\x96";
  std::string letters;
  // The answer ends at column 50, its bytes would reach 75.
  for (int i = 0; i < 25; ++i) letters += zhe;
  // What the screen shows of the answer, up to the line end's CR.
  struct Case {
    std::vector<Step> steps;
    std::string shown;
  } cases[] = {
      // Not Y or N: asked again, then ended.
      {{{question, "\xe9x\r"}, {question, ""}}, "? \xe9x\r"},
      {{{question, letters + "\x03"}, {"Hit any key", ""}},
       "? " + letters + "*Break*\r"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile("LUMAFIX.DAT", testing::SyntheticDataFile({1, 0, 1, 2, 1, 1, 1}));
    WriteFile("pak0.pak", "0");
    const std::string screen = OnTerminal(dir.path(), {}, {}, c.steps);
    EXPECT_NE(screen.find(c.shown), std::string::npos)
        << c.steps[0].keys << ": " << screen;
  }
}

// The rows a terminal shows of what it received, without escape sequences:
// "\r\n" ends a row.
std::vector<std::string> Rows(const std::string& screen) {
  std::vector<std::string> rows;
  std::string row;
  for (std::size_t i = 0; i < screen.size(); ++i) {
    if (screen[i] == '\x1b') {
      while (i < screen.size() &&
             !std::isalpha(static_cast<unsigned char>(screen[i]))) {
        ++i;
      }
      continue;
    }
    if (screen[i] == '\r') continue;
    if (screen[i] == '\n') {
      rows.push_back(row);
      row.clear();
      continue;
    }
    row += screen[i];
  }
  if (!row.empty()) rows.push_back(row);
  return rows;
}

// The Quake 2 demo folder with its data file, in baseq2 below `root`.
std::string MakeDemoQuake2(const std::string& root) {
  const std::string game = root + "/baseq2";
  fs::create_directories(game);
  EXPECT_TRUE(demo::WriteDemoGame(game, demo::DemoGame::kQuake2));
  fs::current_path(game);
  EXPECT_EQ(testing::RunInProcess(mkdat::RunMkdat, {}).exit_code, 0);
  return game;
}

// The preview's title is longer than a terminal of 60 columns: there it is
// broken between words, each row as full as the words allow; piped, it is
// one line. A line as wide as the terminal (the figures' first at 61) is
// not broken, nor followed by an empty row.
TEST(TerminalTest, ACompanionsLongLinesBreakBetweenWords) {
  TempDir dir;
  const std::string game = MakeDemoQuake2(dir.path());
  const std::vector<std::string> arguments = {"#demo q2 presets,2,0,2,2,.8,1,1",
                                              "-o", "../shot.png"};
  RunOptions piped;
  piped.program = testing::PreviewBinary();
  const auto run = RunLumafix(game, arguments, "", piped);
  ASSERT_EQ(run.exit_code, 0) << run.error;
  const std::string title = run.output.substr(0, run.output.find('\n'));
  EXPECT_EQ(title,
            "Quake 2 \u00B7 original engine: vid_gamma .8, gl_modulate 2 in "
            "config.cfg, ref_gl.dll not found: intensity 2 as shipped \u00B7 "
            "intensity 2 \u00B7 gamma .8 \u00B7 allowsat 1 (no) \u00B7 "
            "fullbrights brightened");
  const std::string second = run.output.substr(
      title.size() + 1,
      run.output.find('\n', title.size() + 1) - title.size() - 1);
  const std::vector<std::string> rows =
      Rows(OnTerminal(game, {}, arguments, {},
                      {static_cast<unsigned short>(CharacterCount(second)),
                       testing::PreviewBinary()}));
  ASSERT_GE(rows.size(), 4u);
  const std::size_t width = CharacterCount(second);
  std::vector<std::string> shown_title;
  std::string joined;
  for (const std::string& row : rows) {
    if (row == second) break;
    shown_title.push_back(row);
    joined += (joined.empty() ? "" : " ") + row;
  }
  EXPECT_EQ(joined, title);
  ASSERT_GE(shown_title.size(), 2u);
  for (std::size_t i = 0; i < shown_title.size(); ++i) {
    EXPECT_LE(CharacterCount(shown_title[i]), width) << shown_title[i];
    if (i + 1 < shown_title.size()) {
      // The next row's first word did not fit on this one.
      const std::string next = shown_title[i + 1];
      EXPECT_GT(CharacterCount(shown_title[i]) + 1 +
                    CharacterCount(next.substr(0, next.find(' '))),
                width)
          << shown_title[i];
    }
  }
  // The second line fills its row exactly and stands on it alone.
  const auto at = std::find(rows.begin(), rows.end(), second);
  ASSERT_NE(at, rows.end());
  ASSERT_NE(at + 1, rows.end());
  EXPECT_NE(*(at + 1), "");
}

// The contact sheet's commands are longer than a terminal of 30 columns:
// each stands whole on its row, as it must run.
TEST(TerminalTest, ACommandLongerThanALineStandsWhole) {
  TempDir dir;
  const std::string game = MakeDemoQuake2(dir.path());
  const std::vector<std::string> arguments = {"--sheet", "#try,2,0,2,2,.8,1,1",
                                              "-o", "../sheet.png"};
  const std::vector<std::string> rows =
      Rows(OnTerminal(game, {}, arguments, {}, {30, testing::PreviewBinary()}));
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows[0], "1. lumafix \"#sheet,2,0,2,1.5,.7,1,1\"");
  EXPECT_EQ(rows[4], "5. lumafix \"#sheet,2,0,2,2,.8,1,1\"");
  EXPECT_EQ(rows[9], "Wrote ../sheet.png");
}

// lumafix's note on standard error that it has patched ref_gl.dll breaks
// between words on a terminal of 40 columns, "lumafix --undo" whole.
TEST(TerminalTest, ANoteBreaksBetweenWords) {
  TempDir dir;
  testing::MakeQuake2Install(dir.path() + "/q2", {2, 1, 2, 2, 0.8, 1, 1});
  const std::vector<std::string> rows =
      Rows(OnTerminal(dir.path() + "/q2/baseq2", {"NO_COLOR=1"},
                      {"#q2,2,1.5,2,2,.8,1,1"}, {}, {40, ""}));
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(rows.end() - 3, rows.end()),
            (std::vector<std::string>{"lumafix: ../REF_GL.DLL: its default",
                                      "intensity is now 1.5; lumafix --undo",
                                      "puts the old one back"}));
}

}  // namespace
}  // namespace lumafix
