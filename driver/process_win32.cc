// The process's start on Windows.
#include <windows.h>

#include <iterator>

#include "driver/process.h"
#include "driver/utf16.h"

namespace lumafix {

void PrepareProcess() {
  // A closed standard handle is replaced by the null device, so that what
  // the program writes or reads there goes nowhere instead of failing.
  for (const DWORD which :
       {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    const HANDLE current = ::GetStdHandle(which);
    // A handle that is already there is kept, so redirected streams stay as they were set up.
    if (current != nullptr && current != INVALID_HANDLE_VALUE) continue;
    const HANDLE null = ::CreateFileW(
        L"NUL", which == STD_INPUT_HANDLE ? GENERIC_READ : GENERIC_WRITE,
        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (null != INVALID_HANDLE_VALUE) ::SetStdHandle(which, null);
  }
}

bool ConsoleIsTheProgramsOwn() {
  // Two entries are enough, because the call returns the full number of attached processes even
  // when the array is too small. A failed call returns 0, which does not count as the program's
  // own console.
  DWORD processes[2];
  const HWND window = ::GetConsoleWindow();
  return ConsoleClosesWithTheProgram(
      ::GetConsoleProcessList(processes, 2),
      window != nullptr && ::IsWindowVisible(window) != 0);
}

void HoldOwnConsoleOpen() {
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  // GetConsoleMode fails for a handle that is no console, so a run with input or output redirected
  // to a file or pipe ends without waiting.
  if (::GetConsoleMode(input, &mode) == 0 ||
      ::GetConsoleMode(output, &mode) == 0) {
    return;
  }
  if (!ConsoleIsTheProgramsOwn()) return;
  static const wchar_t kPrompt[] = L"\r\nPress any key to close this window";
  // The pause and flush that follow the prompt discard keys pressed before it could be read.
  DWORD written = 0;
  ::WriteConsoleW(output, kPrompt, static_cast<DWORD>(std::size(kPrompt) - 1),
                  &written, nullptr);
  ::Sleep(300);
  ::FlushConsoleInputBuffer(input);
  for (;;) {
    INPUT_RECORD record{};
    DWORD read = 0;
    if (::ReadConsoleInputW(input, &record, 1, &read) == 0 || read == 0) return;
    // Key releases, mouse and focus records are read and passed over.
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) return;
  }
}

std::vector<std::string> ArgumentsOf(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(Utf8(argv[i]));
  return arguments;
}

}  // namespace lumafix
