// What the file layer needs from the operating system, one implementation
// file per system. Paths use "/" and are relative to the current directory.
// Every failure throws a RunError translated from the system's error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lumafix::platform {

using Handle = std::intptr_t;

enum class Access { kRead, kWrite, kReadWrite };
enum class Creation { kMustExist, kCreateIfMissing, kTruncate };

Handle OpenFile(const std::string& path, Access access, Creation creation);
// Closes the handle; a failure to write out raises "Disk full".
void CloseFile(Handle handle);
// Reads up to `count` bytes at the 0-based `offset`; fewer at the end.
std::size_t ReadAt(Handle handle, std::int64_t offset, void* buffer,
                   std::size_t count);
// Writes all bytes at the 0-based `offset`; "Disk full" when it cannot.
void WriteAt(Handle handle, std::int64_t offset, const void* bytes,
             std::size_t count);
std::int64_t Length(Handle handle);

// The names of the regular files (and links to them) in `directory` ("" is
// the current one), in bytewise order; "Path not found" when it is missing.
std::vector<std::string> ListRegularFiles(const std::string& directory);
// True for a regular file, or a link to one.
bool IsRegularFile(const std::string& path);
bool IsReadOnly(const std::string& path);
void MakeWritable(const std::string& path);
// Renames without ever replacing an existing file.
void Rename(const std::string& old_path, const std::string& new_path);
void Remove(const std::string& path);

}  // namespace lumafix::platform
