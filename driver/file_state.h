// What an open File holds, and the reading and writing that every kind of
// file shares: the system handle, its kind and access, the current offset,
// text output not yet written and text input read ahead. The files layer,
// the text input readers and the system-path calls build on it; nothing
// above the driver uses it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "driver/file.h"
#include "driver/files_platform.h"
#include "driver/run_error.h"

namespace lumafix {

enum class FileKind { kTextInput, kTextOutput, kBinary, kBinaryReadOnly };

inline constexpr char kCtrlZ = 26;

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
  // In `ahead`: the first Ctrl-Z, and the first NUL at or after
  // `next_nul`'s last search (npos for none); so that the line reader
  // finds its stops with memchr instead of byte by byte.
  std::size_t ctrl_z_at = 0;
  std::size_t next_nul = 0;
  std::size_t plain_until = 0;  // what PlainUntil found last
  bool ahead_scanned = false;
  bool reached_end = false;  // text: the file or a Ctrl-Z; bytes: short read
  // Text input held in `ahead` alone, with no file behind it.
  bool in_memory = false;
  // Text input in which every byte is text: a NUL is kept, and a Ctrl-Z
  // ends nothing.
  bool every_byte = false;
  LineEnd last_line_end = LineEnd::kNone;
  // Text input read in pieces: a piece of the current line has been given
  // and its line end not yet.
  bool mid_line = false;

  // Text input: the next character, skipping NUL bytes; -1 at the end (of
  // the file, or at a Ctrl-Z).
  int Peek() {
    if (!reached_end && next < ahead.size()) {
      const char c = ahead[next];
      if (c != '\0' && c != kCtrlZ) return static_cast<unsigned char>(c);
    }
    return PeekSlowly();
  }
  // Peek where the next byte is not plain text at hand: a refill, a NUL to
  // skip, a Ctrl-Z.
  int PeekSlowly();
  int Get() {
    const int c = Peek();
    if (c >= 0) ++next;
    return c;
  }
  // Consumes one line end (CR LF, CR or LF) if one comes next.
  LineEnd TakeLineEnd();
  // The index in `ahead` of the first NUL or Ctrl-Z at or after `next`, or
  // ahead.size(): the bytes before it are plain text.
  std::size_t PlainUntil() {
    return ahead_scanned && next < plain_until ? plain_until : ScanPlain();
  }
  std::size_t ScanPlain();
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

// The state of `file`, open or closed; nullptr for a File never opened.
File::State* StateOf(File& file);

// Opens the system path `path` as a File of `kind`.
File OpenFileAt(const std::string& path, FileKind kind, platform::Access access,
                platform::Creation creation);

// The state of `file`, which must be open; a closed one raises "Bad file
// name".
File::State& StateOfOpen(File& file);

// The state of an open text file of `kind`; another kind raises
// "Path/File access error".
File::State& StateOfOpenText(File& file, FileKind kind);

}  // namespace lumafix
