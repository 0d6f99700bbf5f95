// The layer between the program's steps and the file system: opening and
// closing, the line writer, byte files read and written at 1-based
// positions, the directory search, rename and delete. Every failure raises a
// RunError with the message the report shows. Text input (lines and items)
// is in text_input.h.
//
// Names are DOS names (dos_name.h): a bare name in the current directory, or
// one behind "..\" for the parent. They match names on disk without regard
// to letter case; FindFile returns them in upper case. A name the program
// creates is spelled as SetCreatedNameCase chose.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "driver/dos_name.h"

namespace lumafix {

// How a new name is spelled on disk: by the directory's rule
// (SetCreatedNameCase), or exactly as given.
enum class Spelling { kDirectoryRule, kAsGiven };

// How a line ended: read by the line reader, or asked of the line writer.
enum class LineEnd { kNone, kCrLf, kCr, kLf };

// An open file. It closes itself when it goes out of scope (without
// reporting a failure; call CloseFile to have one reported).
class File {
 public:
  File();
  File(File&&) noexcept;
  File& operator=(File&&) noexcept;
  ~File();

  struct State;

 private:
  friend State& Open(File&);
  friend State* StateOf(File&);
  friend File MakeFile(std::unique_ptr<State>);
  std::unique_ptr<State> state_;
};

// Only regular files are opened, and never one that blocks (a FIFO, a
// device). A missing file is created new, never over anything of its name
// (a dangling link, a FIFO: "Path/File access error"); a link is never
// written through.

// Opens an existing file for reading lines and items; "File not found".
File OpenTextInput(std::string_view name);
// Creates the file, or empties it, for writing; a read-only file or a link
// gives "Path/File access error".
File OpenTextOutput(std::string_view name,
                    Spelling spelling = Spelling::kDirectoryRule);
// Opens for reading and writing bytes, creating an empty file if there is
// none; falls back to write-only, then read-only access when refused (a
// read-only file, a link), and a write then raises "Path/File access error"
// with the reason.
File OpenBinary(std::string_view name);
// Opens an existing file for reading bytes only.
File OpenBinaryReadOnly(std::string_view name);

// Writes out what is buffered and closes; nothing for a closed file. A write
// that cannot be completed raises "Disk full" after the file is closed.
void CloseFile(File& file);

// Line writer.
void WriteText(File& file, std::string_view text);
// NumberText of the value and one blank.
void WriteNumber(File& file, double value);
// The line end: CR LF unless another style is asked for.
void WriteLineEnd(File& file, LineEnd style = LineEnd::kCrLf);

// True when no further character (text input) or byte (byte files) can be
// read; always true for text output.
bool AtEndOfFile(File& file);

// Byte access. A position is 1-based; none means the current position, 0 or
// less raises "Bad record number". Bytes beyond the end read as zero.
using Position = std::int64_t;
std::vector<std::uint8_t> ReadBytes(File& file, std::optional<Position> at,
                                    std::size_t count);
void WriteBytes(File& file, std::optional<Position> at,
                std::span<const std::uint8_t> bytes);
void SetPosition(File& file, Position position);
// 1 plus the number of bytes before the next one to be read or written.
Position NextPosition(File& file);
Position FileLength(File& file);

// Directory search: the upper-case name of the first regular file, in
// bytewise name order, that matches the DOS pattern, or the empty text. A
// directory that is not there holds nothing.
std::string FindFile(std::string_view pattern);
// Renames a file, never replacing one: "File not found", "File already
// exists", "Bad file name" for a wildcard.
void RenameFile(std::string_view old_name, std::string_view new_name,
                Spelling spelling = Spelling::kDirectoryRule);

// The name of the file `dos_name` names as it is spelled on disk, without
// its directory part, or "" when there is none.
std::string NameOnDisk(std::string_view dos_name);
// Deletes every matching file in directory order; "File not found" for no
// match, "Path/File access error" for a read-only file.
void DeleteFiles(std::string_view pattern);
// Clears the read-only mark of an existing file.
void MakeWritable(std::string_view name);

// The system path of the regular file in `directory` (a system path, ""
// for the current one) whose name is `name` without regard to letter case:
// the exact spelling first, else the first in bytewise order; "" for none.
std::string FindCaseBlind(std::string_view directory, std::string_view name);

// A file written under a temporary name before it takes its place: it is
// deleted when the object goes out of scope (a failure on the way), unless
// Release was called once it took its place.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string name) : name_(std::move(name)) {}
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  const std::string& name() const { return name_; }
  void Release() { released_ = true; }

 private:
  std::string name_;
  bool released_ = false;
};

// Deletes the file if it is there.
void DeleteIfPresent(std::string_view name);

// The lock that keeps a second run out of the current directory while this
// one goes on. The system gives it up when the process ends, however.
class DirectoryLock {
 public:
  // The lock, or nothing when another process holds it. Where the file
  // system has no locks, the run goes on unlocked.
  static std::optional<DirectoryLock> TryTake();
  DirectoryLock(DirectoryLock&& other) noexcept : handle_(other.handle_) {
    other.handle_ = -1;
  }
  DirectoryLock& operator=(DirectoryLock&&) = delete;
  ~DirectoryLock();

 private:
  explicit DirectoryLock(std::intptr_t handle) : handle_(handle) {}
  std::intptr_t handle_;
};

// System paths, as lumafix-mkdat takes them from its command line: no DOS
// name rules, no letter-case lookup.
enum class PathKind { kMissing, kRegular, kLink, kOther };
PathKind KindOfPath(const std::string& path);
// Opens an existing regular file for reading bytes.
File OpenPathReadOnly(const std::string& path);
// Creates a new file for writing bytes; anything of that name is refused.
File CreatePath(const std::string& path);
// Why the program will not put a file of its own in place of `path`: "a
// link, which is not written through", "not a regular file" (a directory, a
// FIFO, a device), "read-only"; nothing when it is a writable regular file
// or there is none.
std::optional<std::string> WhyNotReplaceable(const std::string& path);
// Writes `bytes` into a new file beside `path` (its name and ".new") and
// renames that over `path`, so that a failure leaves `path` as it was and
// no half-written file behind. A ".new" left by a killed run goes first.
void ReplaceWholeFile(const std::string& path, std::string_view bytes);

// The rule of CreatedNameCase applied to the current directory's files.
NameCase DecideCreatedNameCase();
// How names the program creates from here on are spelled (upper case at
// start).
void SetCreatedNameCase(NameCase name_case);

}  // namespace lumafix
