// The program on a real terminal (a pseudo-terminal the test holds): what
// reaches the screen with and without escape sequences, at the end and
// after a signal.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/console.h"
#include "tests/test_helpers.h"

namespace lumafix {
namespace {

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

// The program run on a terminal of 80 columns in `directory` with the
// environment settings given, answered step by step. Returns everything
// the terminal received.
std::string OnTerminal(const std::string& directory,
                       const std::vector<std::string>& environment,
                       const std::vector<std::string>& arguments,
                       const std::vector<Step>& steps = {}) {
  winsize size{};
  size.ws_col = 80;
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
    const std::string program = testing::LumafixBinary();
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

}  // namespace
}  // namespace lumafix
