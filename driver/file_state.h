// What an open File holds: the system handle, its kind and access, the
// current offset, text output not yet written and text input read ahead.
// Shared by the files layer and the text input readers; nothing else uses it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "driver/files.h"
#include "driver/files_platform.h"
#include "driver/run_error.h"

namespace lumafix {

enum class FileKind { kTextInput, kTextOutput, kBinary, kBinaryReadOnly };

struct File::State {
  platform::Handle handle = -1;
  // The system path, for the error report's detail.
  std::string path;
  // Why write access was refused, for a file opened for reading only.
  std::string write_refusal;
  bool open = false;
  FileKind kind = FileKind::kBinary;
  platform::Access access = platform::Access::kRead;
  // 0-based offset in the file of the next byte to read or write.
  std::int64_t offset = 0;
  // Text output not yet written.
  std::string pending;
  // Text input read ahead; `next` indexes the next unread byte.
  std::string ahead;
  std::size_t next = 0;
  bool reached_end = false;  // text: the file or a Ctrl-Z; bytes: short read
  // Text input held in `ahead` alone, with no file behind it.
  bool in_memory = false;
  LineEnd last_line_end = LineEnd::kNone;

  // Text input: the next character, skipping NUL bytes; -1 at the end (of
  // the file, or at a Ctrl-Z).
  int Peek();
  int Get() {
    const int c = Peek();
    if (c >= 0) ++next;
    return c;
  }
  // Consumes one line end (CR LF, CR or LF) if one comes next.
  LineEnd TakeLineEnd();
  void SkipSpaces() {
    while (Peek() == ' ') Get();
  }

  // Writes out the pending text output.
  void Flush();
  // Closes the file; a failure to write out what is pending is reported
  // after the handle is closed.
  void Close();
};

// Runs a system call on the file's handle, naming the file in a failure.
template <typename Call>
auto OnHandle(File::State& state, Call&& call) {
  try {
    return call();
  } catch (const RunError& error) {
    FailNaming(error, state.path);
  }
}

// An open File around `state`.
File MakeFile(std::unique_ptr<File::State> state);

// The state of an open file; a closed one raises "Bad file name".
File::State& Open(File& file);

// The state of an open text file of `kind`; another kind raises
// "Path/File access error".
File::State& OpenText(File& file, FileKind kind);

inline constexpr char kCtrlZ = 26;

}  // namespace lumafix
