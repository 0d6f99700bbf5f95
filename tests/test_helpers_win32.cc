// Test helpers that differ between systems: Windows.
#include <windows.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "tests/test_helpers.h"

namespace lumafix::testing {

namespace fs = std::filesystem;

namespace {

// Takes the bytes as UTF-8 whatever the system's code page is, since a path built from char8_t
// text is read that way.
std::wstring Wide(const std::string& text) {
  return fs::path(std::u8string(text.begin(), text.end())).wstring();
}

// One argument as the C runtime's command-line parser reads it back.
std::wstring Quoted(const std::wstring& argument) {
  // An empty argument needs its quotes, or it would vanish from the command line. Backslashes
  // alone need none: C:\games passes unchanged.
  if (!argument.empty() &&
      argument.find_first_of(L" \t\"") == std::wstring::npos) {
    return argument;
  }
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    // Only counted here: how many to write depends on the character that follows the run of
    // backslashes.
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Before a quote, each backslash is doubled and one more escapes the quote, so one backslash
    // becomes three. Before other characters they are literal and stay as they are.
    if (c == L'"')
      quoted.append(backslashes * 2 + 1, L'\\');
    else
      quoted.append(backslashes, L'\\');
    backslashes = 0;
    quoted.push_back(c);
  }
  quoted.append(backslashes * 2, L'\\');
  quoted.push_back(L'"');
  return quoted;
}

}  // namespace

// Windows starts a program with one string, not an array, so each part is quoted by itself and
// joined with spaces: the arguments "a b" and "c" follow the program as "a b" c.
std::wstring CommandLineFor(const std::string& program,
                            const std::vector<std::string>& arguments) {
  std::wstring command = Quoted(Wide(program));
  for (const std::string& argument : arguments) {
    command += L" " + Quoted(Wide(argument));
  }
  return command;
}

namespace {

// Ends when the read fails or brings nothing, which on a pipe needs every write handle closed: the
// caller must close its own first.
std::string ReadAll(HANDLE handle) {
  std::string bytes;
  char buffer[4096];
  DWORD got = 0;
  while (::ReadFile(handle, buffer, sizeof buffer, &got, nullptr) != 0 &&
         got > 0) {
    bytes.append(buffer, got);
  }
  return bytes;
}

}  // namespace

// The process number and the tick count keep processes apart; the attempt number separates calls
// within one tick.
std::string MakeTemporaryDirectory(const std::string& prefix) {
  for (unsigned attempt = 0;; ++attempt) {
    const fs::path path =
        fs::temp_directory_path() /
        (prefix + "-" + std::to_string(::GetCurrentProcessId()) + "-" +
         std::to_string(::GetTickCount64()) + "-" + std::to_string(attempt));
    // Creating the directory is itself the test that the name is free, so no other process can
    // take it in between.
    if (::CreateDirectoryW(path.wstring().c_str(), nullptr) != 0) {
      return path.string();
    }
    if (::GetLastError() != ERROR_ALREADY_EXISTS || attempt > 1000) {
      throw std::runtime_error("CreateDirectory");
    }
  }
}

RunResult RunLumafix(const std::string& directory,
                     const std::vector<std::string>& arguments,
                     const std::string& input, RunOptions options) {
  // Makes both ends of each pipe inheritable. The parent's ends are then taken out again: a child
  // holding the write end of its own input would never see that input end.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE input_read = nullptr, input_write = nullptr;
  HANDLE output_read = nullptr, output_write = nullptr;
  if (::CreatePipe(&input_read, &input_write, &inherit, 0) == 0 ||
      ::CreatePipe(&output_read, &output_write, &inherit, 0) == 0) {
    throw std::runtime_error("CreatePipe");
  }
  ::SetHandleInformation(input_write, HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(output_read, HANDLE_FLAG_INHERIT, 0);
  // Standard error goes to a file, so that a long report cannot block the
  // child while the parent reads standard output.
  const std::string error_path =
      MakeTemporaryDirectory("lumafix-stderr") + "/stderr";
  const HANDLE error_file =
      ::CreateFileW(Wide(error_path).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                    &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);

  const std::string program =
      options.program.empty() ? LumafixBinary() : options.program;
  // Not const, because CreateProcessW may write into this buffer.
  std::wstring command = CommandLineFor(program, arguments);
  // The environment: this process's, and the settings given.
  std::wstring environment;
  if (wchar_t* block = ::GetEnvironmentStringsW()) {
    // Each entry ends with a NUL and an empty entry ends the block, so length plus one steps to
    // the next.
    for (const wchar_t* entry = block; *entry != L'\0';
         entry += ::wcslen(entry) + 1) {
      environment += entry;
      environment.push_back(L'\0');
    }
    ::FreeEnvironmentStringsW(block);
  }
  for (const std::string& setting : options.environment) {
    environment += Wide(setting);
    environment.push_back(L'\0');
  }
  // The second NUL in a row ends the block, as in A=1, NUL, B=2, NUL, NUL.
  environment.push_back(L'\0');

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = options.close_input ? nullptr : input_read;
  startup.hStdOutput = options.close_output ? nullptr : output_write;
  startup.hStdError = error_file;
  PROCESS_INFORMATION process{};
  const std::wstring working = Wide(directory);
  // With no application name given, the program is taken from the first part of the command line.
  // Inheritance must be on for the standard handles to reach the child, and the Unicode flag
  // matches the wide environment block.
  if (::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE,
                       CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW,
                       environment.data(), working.c_str(), &startup,
                       &process) == 0) {
    throw std::runtime_error("CreateProcess " + program);
  }
  ::CloseHandle(input_read);
  ::CloseHandle(output_write);
  ::CloseHandle(error_file);
  DWORD written = 0;
  if (!input.empty()) {
    ::WriteFile(input_write, input.data(), static_cast<DWORD>(input.size()),
                &written, nullptr);
  }
  ::CloseHandle(input_write);
  RunResult result;
  if (options.output_reader_gone) {
    ::CloseHandle(output_read);
  } else {
    result.output = ReadAll(output_read);
    ::CloseHandle(output_read);
  }
  if (::WaitForSingleObject(process.hProcess, options.timeout_seconds * 1000) ==
      WAIT_TIMEOUT) {
    ::TerminateProcess(process.hProcess, 255);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    result.signal = 14;  // as SIGALRM ends a run that hangs elsewhere
  }
  DWORD code = 0;
  ::GetExitCodeProcess(process.hProcess, &code);
  // After a timeout the 255 given to TerminateProcess is not reported as the program's own exit
  // code.
  if (result.signal == 0) result.exit_code = static_cast<int>(code);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  // Read only now that the process has ended, so its report is complete.
  result.error = ReadFile(error_path);
  std::error_code ignored;
  // Removes the directory made for the error file along with it; the error code keeps a failed
  // removal from throwing.
  fs::remove_all(fs::path(error_path).parent_path(), ignored);
  return result;
}

}  // namespace lumafix::testing
