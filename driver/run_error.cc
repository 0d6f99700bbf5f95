/*
 * Gives the error codes their messages and throws the RunErrors that carry them. The RunError
 * constructor calls ErrorMessage, so the text is fixed when the error is made and what() returns
 * it. The file and the system's reason travel beside it, and detail joins them only when asked.
 */
#include "driver/run_error.h"

namespace lumafix {

const char* ErrorMessage(ErrorCode code) {
  switch (code) {
    case ErrorCode::kIllegalFunctionCall:
      return "Illegal function call";
    case ErrorCode::kOverflow:
      return "Overflow";
    case ErrorCode::kOutOfMemory:
      return "Out of memory";
    case ErrorCode::kDivisionByZero:
      return "Division by zero";
    case ErrorCode::kOutOfStringSpace:
      return "Out of string space";
    case ErrorCode::kFileNotFound:
      return "File not found";
    case ErrorCode::kDeviceIoError:
      return "Device I/O error";
    case ErrorCode::kFileAlreadyExists:
      return "File already exists";
    case ErrorCode::kDiskFull:
      return "Disk full";
    case ErrorCode::kInputPastEndOfFile:
      return "Input past end of file";
    case ErrorCode::kBadRecordNumber:
      return "Bad record number";
    case ErrorCode::kBadFileName:
      return "Bad file name";
    case ErrorCode::kTooManyFiles:
      return "Too many files";
    case ErrorCode::kPermissionDenied:
      return "Permission denied";
    case ErrorCode::kDiskNotReady:
      return "Disk not ready";
    case ErrorCode::kRenameAcrossDisks:
      return "Rename across disks";
    case ErrorCode::kPathFileAccessError:
      return "Path/File access error";
    case ErrorCode::kPathNotFound:
      return "Path not found";
  }
  // Reached only by a value that is none of the enumerators. The switch has no default, so a
  // compiler can warn when a new code is left without a message.
  return "Illegal function call";
}

std::string RunError::detail() const {
  // Without a file the reason stands alone, and without a reason the file does; the colon appears
  // only between two parts that are both there.
  if (file_.empty()) return reason_;
  return reason_.empty() ? file_ : file_ + ": " + reason_;
}

void FailWith(ErrorCode code) { throw RunError(code); }

void FailWith(ErrorCode code, std::string file, std::string reason) {
  throw RunError(code, std::move(file), std::move(reason));
}

// For a caller that knows the file when the call below it did not: the innermost name wins, and
// otherwise code and reason move into a new error.
void FailNaming(const RunError& error, const std::string& file) {
  if (!error.file().empty()) throw error;
  throw RunError(error.code(), file, error.reason());
}

}  // namespace lumafix
