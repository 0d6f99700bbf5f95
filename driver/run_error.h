// How the programs end. A ProgramError is the base of the errors a program
// ends with, each caught once, in the program's one catch (lumafix's
// RunCaught, the companions' RunCompanion): a RunError is the run-time
// error report, which carries the message the report shows ("File not
// found", "Overflow") and ends lumafix with 255 after the report; a Refusal
// is a refusal of what the program read, with the one line to show, and
// ends a program with 1. A BreakKey is Ctrl-C at a keyboard question,
// caught in lumafix's catch too. Every other end of lumafix, its own
// refusals included, is a result that the steps return.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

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

// An error a program ends with; what() is its message.
class ProgramError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A run-time error: the message the report shows, and where known the file
// it concerns and the system's reason, which the program adds on standard
// error ("../REF_GL.DLL: Permission denied").
class RunError : public ProgramError {
 public:
  explicit RunError(ErrorCode code, std::string file = {},
                    std::string reason = {})
      : ProgramError(ErrorMessage(code)),
        code_(code),
        file_(std::move(file)),
        reason_(std::move(reason)) {}
  ErrorCode code() const { return code_; }
  const std::string& file() const { return file_; }
  const std::string& reason() const { return reason_; }
  // "<file>: <reason>", or "" when the error concerns no file.
  std::string detail() const;

 private:
  ErrorCode code_;
  std::string file_;
  std::string reason_;
};

// A refusal of what the program was given or read (an archive that is no
// archive, a picture too large), with the one line to show the user.
class Refusal : public ProgramError {
 public:
  using ProgramError::ProgramError;
};

// Throws RunError(code). Every run-time error of the program goes through here.
[[noreturn]] void FailWith(ErrorCode code);
// The same for a failure concerning `file`, for the system's `reason`.
[[noreturn]] void FailWith(ErrorCode code, std::string file,
                           std::string reason);
// Rethrows `error` naming `file`, unless it names one already.
[[noreturn]] void FailNaming(const RunError& error, const std::string& file);

// The program's exit codes.
enum class ExitCode {
  kNormal = 0,
  // The tool's own refusal, after its one-line message.
  kRefused = 1,
  // After the run-time error report.
  kRunTimeError = 255,
};

// What a step that may refuse reports: done, or refused after printing its
// message, when nothing more may be done.
enum class StepResult { kDone, kRefused };

// Thrown when the user breaks off a keyboard answer with Ctrl-C, after
// "*Break*" is shown; the program then ends normally.
struct BreakKey {};

}  // namespace lumafix
