// The layer between the program's steps and the file system: text files read
// by lines or by items, byte files read and written at 1-based positions, the
// directory search, rename, delete, the command interpreter and the command
// line. Every failure raises a RunError with the message the report shows.
//
// Names are DOS-style: a bare name in the current directory, or one behind
// "..\" for the parent. They match names on disk without regard to letter
// case; FindFile returns them in upper case. A name the program creates is
// written in lower case when the game directory's own files are lower case
// (see DecideCreatedNameCase).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumafix {

// How the line that ReadLine returned last was ended.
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

// Opens an existing file for reading lines and items; "File not found".
File OpenTextInput(std::string_view name);
// Creates the file, or empties it, for writing; a read-only file gives
// "Path/File access error".
File OpenTextOutput(std::string_view name);
// Opens for reading and writing bytes, creating an empty file if there is
// none; falls back to write-only, then read-only access when refused.
File OpenBinary(std::string_view name);
// Opens an existing file for reading bytes only.
File OpenBinaryReadOnly(std::string_view name);

// Writes out what is buffered and closes; nothing for a closed file. A write
// that cannot be completed raises "Disk full" after the file is closed.
void CloseFile(File& file);
// CloseFile for every open file.
void CloseAllFiles();

// Line writer.
void WriteText(File& file, std::string_view text);
// NumberText of the value and one blank.
void WriteNumber(File& file, double value);
// The line end: CR LF unless another style is asked for.
void WriteLineEnd(File& file, LineEnd style = LineEnd::kCrLf);

// Line reader: the next line without its line end. CR LF, a lone CR and a
// lone LF each end a line; NUL bytes are dropped; a Ctrl-Z byte ends the file.
// Nothing left raises "Input past end of file".
std::string ReadLine(File& file);
// The same into `line`, whose storage is reused.
void ReadLine(File& file, std::string& line);
// How the line ReadLine returned last ended.
LineEnd LastLineEnd(File& file);
// True when no further character (text files) or byte (byte files) can be
// read.
bool AtEndOfFile(File& file);

// File items: items separated by commas or line ends; a text item may be
// quoted. Nothing left raises "Input past end of file".
std::string ReadTextItem(File& file);
// The item's leading number in the number syntax (0 when there is none);
// a value too large for a double raises "Overflow".
double ReadNumberItem(File& file);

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
// bytewise name order, that matches the DOS pattern ("?" one character, "*"
// the rest of the name or extension), or the empty text.
std::string FindFile(std::string_view pattern);
// Renames a file, never replacing one: "File not found", "File already
// exists", "Bad file name" for a wildcard.
void RenameFile(std::string_view old_name, std::string_view new_name);
// Deletes every matching file in directory order; "File not found" for no
// match, "Path/File access error" for a read-only file.
void DeleteFiles(std::string_view pattern);
// Clears the read-only mark of an existing file.
void MakeWritable(std::string_view name);
// Runs one command through the system's command interpreter; "Illegal
// function call" for a text over 124 characters or no interpreter.
void RunCommand(std::string_view command);

// True when the named file has the read-only mark (no write permission).
bool IsReadOnly(std::string_view name);

// The program's arguments joined by single blanks, without leading blanks,
// a to z in upper case.
std::string CommandLineText();
void SetCommandLine(const std::vector<std::string>& arguments);

// Decides, once at start, the letter case of names the program creates:
// lower case when the current directory holds files matching PAK?.PAK or
// CONFIG.CFG and all of them are named in lower case; upper case otherwise.
void DecideCreatedNameCase();

// True when `name` matches the DOS `pattern`, without regard to case.
bool MatchesPattern(std::string_view pattern, std::string_view name);

}  // namespace lumafix
