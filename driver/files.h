// Open files: opening a file by its DOS name in a Directory, closing, the
// line writer, and byte files read and written at 1-based positions. Every
// failure raises a RunError with the message the report shows. Text input
// (lines and items) is in text_input.h, the directory search, rename and
// delete in directory.h, system paths in system_paths.h.
//
// Only regular files are opened, and never one that blocks (a FIFO, a
// device). A missing file is created new, spelled exactly as given, never
// over anything of its name (a dangling link, a FIFO: "Path/File access
// error"); a link is never written through.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "driver/file.h"

namespace lumafix {

class Directory;

// Opens an existing file of the directory for reading lines and items;
// "File not found".
File OpenTextInput(const Directory& directory, std::string_view name);
// Creates the file, or empties the one of that name in any letter case, for
// writing; a read-only file or a link gives "Path/File access error".
File OpenTextOutput(Directory& directory, std::string_view name);
// Opens for reading and writing bytes, creating an empty file if there is
// none; falls back to write-only, then read-only access when refused (a
// read-only file, a link), and a write then raises "Path/File access error"
// with the reason.
File OpenBinary(Directory& directory, std::string_view name);
// Opens an existing file for reading bytes only; "File not found".
File OpenBinaryReadOnly(const Directory& directory, std::string_view name);

// Gives the open new `file`, before it takes the name of the directory's
// file `replaced`, what made that file the player's: its permission bits
// (on Windows its read-only, hidden and system marks) and, for a program
// running as root, its owner and group. Nothing when there is no such file.
// A mark the file system does not keep stops nothing (platform's
// KeepOwnerAndMode).
void KeepOwnerAndMode(File& file, const Directory& directory,
                      std::string_view replaced);

// Writes out what is buffered and writes the file through to the disk; a
// failure is a failed write ("Disk full", "Device I/O error"). A new file
// is synced before it takes its name, a file changed in place before the
// run reports success.
void SyncFile(File& file);

// Writes out what is buffered and closes; nothing for a closed file. A write
// that cannot be completed raises "Disk full" after the file is closed.
void CloseFile(File& file);

// Line writer.
void WriteText(File& file, std::string_view text);
// The line end: CR LF unless another style is asked for.
void WriteLineEnd(File& file, LineEnd style = LineEnd::kCrLf);
// The characters of a line end of that style; CR LF for kNone.
std::string_view LineEndText(LineEnd style);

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

// Checks, before a run changes anything, that the directory's file `name`
// can be written in place, raising what OpenBinary and a write would: a
// read-only mark, a refused permission, a sharing lock ("Permission
// denied").
void CheckWritableInPlace(const Directory& directory, std::string_view name);

}  // namespace lumafix
