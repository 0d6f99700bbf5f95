// The two ways a step ends the program early. A RunError is the run-time
// error report: it carries the message the report shows ("File not found",
// "Overflow") and is caught once in the driver, which prints the report and
// exits with 255. A ProgramEnd is an ordinary end requested inside a step.
#pragma once

#include <stdexcept>
#include <string>

namespace lumafix {

// Run-time errors the program can raise. The numbers are the classic error
// codes; the report shows them as part of its location.
enum class ErrorCode {
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kOutOfMemory = 7,
  kDivisionByZero = 11,
  kOutOfStringSpace = 14,
  kFileNotFound = 53,
  kDeviceIoError = 57,
  kFileAlreadyExists = 58,
  kDiskFull = 61,
  kInputPastEndOfFile = 62,
  kBadRecordNumber = 63,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kRenameAcrossDisks = 74,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

// The report's message for `code`, exactly as the user sees it.
const char* ErrorMessage(ErrorCode code);

class RunError : public std::runtime_error {
 public:
  explicit RunError(ErrorCode code)
      : std::runtime_error(ErrorMessage(code)), code_(code) {}
  ErrorCode code() const { return code_; }

 private:
  ErrorCode code_;
};

// Throws RunError(code). Every run-time error of the program goes through here.
[[noreturn]] void FailWith(ErrorCode code);

// How an ordinary end leaves the program.
enum class ExitCode { kNormal = 0, kRefused = 1 };

struct ProgramEnd {
  ExitCode exit_code;
  // Set when the user broke off a keyboard answer with Ctrl-C.
  bool break_key = false;
};

// Normal end: every file is closed by unwinding, exit code 0.
[[noreturn]] void EndProgram();

// The tool's own refusal after its message: nothing was done, exit code 1.
[[noreturn]] void EndRefused();

}  // namespace lumafix
