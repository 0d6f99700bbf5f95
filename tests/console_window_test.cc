// The programs in a console window of their own, as a double-click in
// Explorer (or "start /wait") starts them: the wait for a key before the
// window closes, the characters the window shows, and its rows. The test
// attaches itself to the window's console to read its text and to type.
// Under wine a console window needs a display (tests/run-windows.sh starts
// one); without it these tests are skipped.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "demo/demo_game.h"
#include "driver/utf16.h"
#include "mkdat/mkdat.h"
#include "tests/test_helpers.h"

namespace lumafix {
namespace {

using testing::TempDir;

// The bound on every wait here: a program that has not shown what it
// should by then has failed, it is not slow.
constexpr DWORD kPatienceMs = 60000;
constexpr DWORD kPollMs = 100;
// The test's own process is on the console while it reads or types there,
// and a program that counted the console's processes just then would take
// the console for a shared one: the test keeps away for this long after the
// start, by which a program has long decided (its start-up and its
// --version take a small part of it).
constexpr DWORD kSettleMs = 3000;

bool UnderWineWithoutADisplay() {
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  const bool wine = ntdll != nullptr &&
                    ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
  const char* display = std::getenv("DISPLAY");
  return wine && (display == nullptr || *display == '\0');
}

// A program started in a new console, its window shown or hidden.
class ConsoleWindow {
 public:
  ConsoleWindow(const std::string& program,
                const std::vector<std::string>& arguments, bool shown) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(shown ? SW_SHOWNORMAL : SW_HIDE);
    std::wstring command = testing::CommandLineFor(program, arguments);
    started_ = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr,
                                FALSE, CREATE_NEW_CONSOLE, nullptr, nullptr,
                                &startup, &process_) != 0;
    start_ = ::GetTickCount64();
  }
  ~ConsoleWindow() {
    if (!started_) return;
    if (::WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
      ::TerminateProcess(process_.hProcess, 255);
      ::WaitForSingleObject(process_.hProcess, kPatienceMs);
    }
    ::CloseHandle(process_.hThread);
    ::CloseHandle(process_.hProcess);
  }
  ConsoleWindow(const ConsoleWindow&) = delete;
  ConsoleWindow& operator=(const ConsoleWindow&) = delete;

  bool started() const { return started_; }

  // The window's rows up to the cursor's, each without its trailing
  // blanks; empty while the console cannot be reached.
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    OnTheConsole([&] {
      const HANDLE output = Open(L"CONOUT$");
      CONSOLE_SCREEN_BUFFER_INFO info{};
      if (::GetConsoleScreenBufferInfo(output, &info) != 0) {
        const auto width = static_cast<DWORD>(info.dwSize.X);
        for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
          std::wstring cells(width, L' ');
          DWORD got = 0;
          ::ReadConsoleOutputCharacterW(output, cells.data(), width,
                                        COORD{0, y}, &got);
          cells.resize(got);
          while (!cells.empty() && cells.back() == L' ') cells.pop_back();
          rows.push_back(Utf8(cells));
        }
      }
      ::CloseHandle(output);
    });
    return rows;
  }

  // Waits until a row shows `text`; false when the program ends first or
  // the patience runs out.
  bool WaitFor(const std::string& text) {
    for (DWORD waited = 0; waited < kPatienceMs; waited += kPollMs) {
      for (const std::string& row : Rows()) {
        if (row.find(text) != std::string::npos) return true;
      }
      if (Ended(kPollMs)) return false;
    }
    return false;
  }

  // Types the characters, "\r" as Enter.
  void Type(const std::wstring& keys) {
    OnTheConsole([&] {
      const HANDLE input = Open(L"CONIN$");
      for (const wchar_t key : keys) {
        INPUT_RECORD records[2]{};
        for (int i = 0; i < 2; ++i) {
          records[i].EventType = KEY_EVENT;
          KEY_EVENT_RECORD& event = records[i].Event.KeyEvent;
          event.bKeyDown = i == 0;
          event.wRepeatCount = 1;
          event.wVirtualKeyCode = static_cast<WORD>(
              key == L'\r' ? VK_RETURN : ::VkKeyScanW(key) & 0xFF);
          event.uChar.UnicodeChar = key;
        }
        DWORD written = 0;
        ::WriteConsoleInputW(input, records, 2, &written);
      }
      ::CloseHandle(input);
    });
  }

  // True when the program ends within `ms`.
  bool Ended(DWORD ms) {
    return ::WaitForSingleObject(process_.hProcess, ms) == WAIT_OBJECT_0;
  }

  // Presses a key until the program ends (a program that waits for a key
  // drops the keys typed before it asks); its exit code, or -1 when it does
  // not end.
  int PressKeysUntilItEnds() {
    for (DWORD waited = 0; waited < kPatienceMs; waited += 4 * kPollMs) {
      Type(L" ");
      if (Ended(4 * kPollMs)) return ExitCode();
    }
    return -1;
  }

  // What the window shows and how the program ended, for a failure's
  // message.
  std::string Seen() {
    std::string seen = "the window shows:\n";
    for (const std::string& row : Rows()) seen += row + "\n";
    if (Ended(0))
      seen += "and the program ended with " + std::to_string(ExitCode());
    return seen;
  }

  int ExitCode() {
    DWORD code = 0;
    ::GetExitCodeProcess(process_.hProcess, &code);
    return static_cast<int>(code);
  }

 private:
  static HANDLE Open(const wchar_t* name) {
    return ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  }

  // Runs `work` attached to the program's console, this process's own
  // standard handles kept.
  template <typename Work>
  void OnTheConsole(Work work) {
    const ULONGLONG settled = start_ + kSettleMs;
    const ULONGLONG now = ::GetTickCount64();
    if (now < settled && Ended(static_cast<DWORD>(settled - now))) return;
    const HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
    ::FreeConsole();
    if (::AttachConsole(process_.dwProcessId) != 0) {
      work();
      ::FreeConsole();
    }
    ::SetStdHandle(STD_INPUT_HANDLE, in);
    ::SetStdHandle(STD_OUTPUT_HANDLE, out);
    ::SetStdHandle(STD_ERROR_HANDLE, err);
  }

  PROCESS_INFORMATION process_{};
  bool started_ = false;
  ULONGLONG start_ = 0;
};

class ConsoleWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (UnderWineWithoutADisplay()) {
      GTEST_SKIP() << "a console window under wine needs a display";
    }
  }
};

// A console window of the program's own closes with it: each program keeps
// it open until a key is pressed, whether it ends normally or not.
TEST_F(ConsoleWindowTest, EachProgramWaitsForAKeyInAWindowOfItsOwn) {
  struct Case {
    std::string program;
    std::vector<std::string> arguments;
    int exit_code;
  } cases[] = {
      {testing::LumafixBinary(), {"--version"}, 0},
      {testing::MkdatBinary(), {"--version"}, 0},
      {testing::PreviewBinary(), {"--version"}, 0},
      {testing::MkdatBinary(), {"--bogus"}, 2},
  };
  for (const Case& c : cases) {
    ConsoleWindow window(c.program, c.arguments, /*shown=*/true);
    ASSERT_TRUE(window.started()) << c.program;
    EXPECT_TRUE(window.WaitFor("Press any key to close this window"))
        << c.program << " " << c.arguments[0] << " " << window.Seen();
    EXPECT_FALSE(window.Ended(0)) << c.program;
    EXPECT_EQ(window.PressKeysUntilItEnds(), c.exit_code) << c.program;
  }
}

// A console whose window is hidden is no one's to read: the program ends
// without waiting.
TEST_F(ConsoleWindowTest, AHiddenWindowIsNotWaitedFor) {
  for (const std::string& program :
       {testing::LumafixBinary(), testing::MkdatBinary(),
        testing::PreviewBinary()}) {
    ConsoleWindow window(program, {"--version"}, /*shown=*/false);
    ASSERT_TRUE(window.started()) << program;
    EXPECT_TRUE(window.Ended(kPatienceMs)) << program;
    EXPECT_EQ(window.ExitCode(), 0) << program;
  }
}

// lumafix-preview's lines are shown as their characters, the title's "·"
// as "·", not as its two bytes in the console's code page.
TEST_F(ConsoleWindowTest, ACompanionsLinesAreShownAsTheirCharacters) {
  TempDir dir;
  testing::MakeDemoQuake1();
  ConsoleWindow window(testing::PreviewBinary(), {"-o", "shot.png"},
                       /*shown=*/true);
  ASSERT_TRUE(window.started());
  ASSERT_TRUE(window.WaitFor("Press any key to close this window"))
      << window.Seen();
  const std::vector<std::string> rows = window.Rows();
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[0],
            "Quake 1 \u00B7 intensity 1.5 \u00B7 gamma .95 \u00B7 allowsat 3 "
            "(some) \u00B7 fullbrights brightened");
  // The title fills its row of 80 exactly: the next line follows on the
  // next row, no empty one between.
  EXPECT_EQ(rows[1].substr(0, 31), "Colours at 255 in some channel:");
  EXPECT_EQ(window.PressKeysUntilItEnds(), 0);
}

// Quake 2's title is longer than the window's 80 columns: it is broken
// between words, each row as full as the words allow.
TEST_F(ConsoleWindowTest, ALongLineBreaksBetweenWords) {
  TempDir dir;
  std::filesystem::create_directories("baseq2");
  std::filesystem::current_path("baseq2");
  ASSERT_TRUE(demo::WriteDemoGame(".", demo::DemoGame::kQuake2));
  ASSERT_EQ(testing::RunInProcess(mkdat::RunMkdat, {}).exit_code, 0);
  ConsoleWindow window(testing::PreviewBinary(),
                       {"#demo q2 presets,2,0,2,2,.8,1,1", "-o", "shot.png"},
                       /*shown=*/true);
  ASSERT_TRUE(window.started());
  ASSERT_TRUE(window.WaitFor("Press any key to close this window"))
      << window.Seen();
  const std::vector<std::string> rows = window.Rows();
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(
      std::vector<std::string>(rows.begin(), rows.begin() + 3),
      (std::vector<std::string>{
          "Quake 2 \u00B7 original engine: vid_gamma .8, gl_modulate 2 "
          "in config.cfg, ref_gl.dll",
          "not found: intensity 2 as shipped \u00B7 intensity 2 \u00B7 "
          "gamma .8 \u00B7 allowsat 1 (no) \u00B7",
          "fullbrights brightened"}))
      << window.Seen();
  EXPECT_EQ(window.PressKeysUntilItEnds(), 0);
}

// Redirected to a file or pipe, the programs write in the OEM code page as
// cmd's own commands do (437 here): "\u00B7" as its byte 0xFA, a
// character the page lacks as an ASCII stand-in, and a long line whole.
TEST(OemOutputTest, RedirectedOutputIsInTheOemCodePage) {
  ASSERT_EQ(::GetOEMCP(), 437u);
  TempDir dir;
  testing::MakeDemoQuake1();
  testing::RunOptions preview;
  preview.program = testing::PreviewBinary();
  const auto shot = testing::RunLumafix(".", {"-o", "shot.png"}, "", preview);
  ASSERT_EQ(shot.exit_code, 0) << shot.error;
  EXPECT_EQ(shot.output.substr(0, shot.output.find('\n') + 1),
            "Quake 1 \xFA intensity 1.5 \xFA gamma .95 \xFA allowsat 3 (some) "
            "\xFA fullbrights brightened\r\n");
  // lumafix's own screen: the caption's "\u00E9" is 0x82 in the page, its
  // "\u00D7" and "\u2014" are not there (the caption is shown in capitals,
  // the ASCII letters' alone).
  const auto run = testing::RunLumafix(
      ".", {"[caf\u00E9 \u00D7 2 \u2014 mine],1,0,1,1.5,.95,3,1"}, "y\n");
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.output.find("\r\n[CAF\x82 x 2 - MINE]\r\n"), std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("\xC3"), std::string::npos) << run.output;
}

// A caption of 83 characters fills the window's row of 80: the console
// goes on to the next row by itself, and no empty row follows.
TEST_F(ConsoleWindowTest, AFullRowIsFollowedByNoEmptyRow) {
  TempDir dir;
  testing::MakeDemoQuake1();
  const std::string zhe = "\xD0\x96";
  const std::string caption =
      "[" + std::string(78, 'a') + zhe + zhe + zhe + "]";
  ConsoleWindow window(testing::LumafixBinary(),
                       {caption + ",1,0,1,1.5,.95,3,1"}, /*shown=*/true);
  ASSERT_TRUE(window.started());
  ASSERT_TRUE(window.WaitFor("Use these Values? (Y/N)?")) << window.Seen();
  std::vector<std::string> rows = window.Rows();
  ASSERT_GE(rows.size(), 6u);
  rows.resize(6);
  EXPECT_EQ(rows,
            (std::vector<std::string>{
                "Lumafix Version 1.2d", "", "[" + std::string(78, 'A') + zhe,
                zhe + zhe + "]", "", "               Game = 1 (Quake 1)"}));
  window.Type(L"y\r");
  EXPECT_TRUE(window.WaitFor("pak2.pak created.")) << window.Seen();
  EXPECT_EQ(window.PressKeysUntilItEnds(), 0);
}

}  // namespace
}  // namespace lumafix
