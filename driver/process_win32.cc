// The process's start on Windows.
#include <windows.h>

#include "driver/process.h"
#include "driver/utf16.h"

namespace lumafix {

void PrepareProcess() {
  // A closed standard handle is replaced by the null device, so that what
  // the program writes or reads there goes nowhere instead of failing.
  for (const DWORD which :
       {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    const HANDLE current = ::GetStdHandle(which);
    if (current != nullptr && current != INVALID_HANDLE_VALUE) continue;
    const HANDLE null = ::CreateFileW(
        L"NUL", which == STD_INPUT_HANDLE ? GENERIC_READ : GENERIC_WRITE,
        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (null != INVALID_HANDLE_VALUE) ::SetStdHandle(which, null);
  }
}

std::vector<std::string> ArgumentsOf(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(Utf8(argv[i]));
  return arguments;
}

}  // namespace lumafix
