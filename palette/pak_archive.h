// The games' archive format, as far as the companion programs need it to
// read the game's lumps and to build LUMAFIX.DAT's templates.
//
// An archive starts with a 12-byte header: "PACK", then the directory's
// offset and length in bytes (little-endian 32-bit). The directory is a run
// of 64-byte entries: a NUL-padded 56-byte name, then the lump's offset and
// length (little-endian 32-bit).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "datafile/data_file.h"
#include "driver/run_error.h"

namespace lumafix {

// A directory entry's name field.
inline constexpr std::size_t kNameSize = kArchiveEntrySize - 8;

// Little-endian 32-bit numbers, as the archives and the pictures in them
// store them: the one at `at`, and the four bytes of `value`.
std::uint32_t ReadU32(const std::string& bytes, std::size_t at);
std::string U32Bytes(std::uint32_t value);

struct PakEntry {
  std::string name;
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
};

// The most directory entries an archive may hold: far above any game's
// (Quake 2's largest holds a few thousand), so that a hostile header
// cannot make the program read gigabytes.
inline constexpr std::size_t kMaxDirectoryEntries = 262144;

// The directory of the archive at `path`; throws Refusal when the file is
// missing or unreadable, is not a well-formed archive, or declares more
// than kMaxDirectoryEntries entries (nothing is read then).
std::vector<PakEntry> ReadPakDirectory(const std::string& path);

// The entry of the lump `name` (matched without regard to case); throws
// Refusal naming the archive when it is not there.
PakEntry FindLump(const std::string& path, const std::string& name);

// The first `count` bytes of the lump (all of it when it is shorter): a
// lump is read only as far as it is needed.
std::string ReadLumpBytes(const std::string& path, const PakEntry& entry,
                          std::size_t count);

// An archive open for reading (pak_archive.cc).
class ArchiveFile;

// One lump of an archive, held open for reads at offsets inside it, so that
// a large lump (a map) is read by seeking, only where it is needed.
class LumpReader {
 public:
  // Opens the archive at `path`; throws Refusal as ReadPakDirectory does
  // when it cannot be opened.
  LumpReader(const std::string& path, const PakEntry& entry);
  ~LumpReader();
  LumpReader(LumpReader&&) noexcept;
  LumpReader& operator=(LumpReader&&) noexcept;

  std::uint32_t length() const { return length_; }
  // The `count` bytes from `offset` of the lump; throws Refusal naming the
  // archive when they do not lie inside the lump or cannot be read.
  std::string Read(std::uint64_t offset, std::size_t count);

 private:
  std::unique_ptr<ArchiveFile> archive_;
  std::uint32_t start_ = 0;
  std::uint32_t length_ = 0;
};

// The 12-byte header and one 64-byte directory entry.
std::string PakHeader(std::uint32_t directory_offset,
                      std::uint32_t directory_length);
std::string PakEntryBytes(const PakEntry& entry);

// A complete archive holding the lumps in order, directory at the end.
std::string BuildPak(
    const std::vector<std::pair<std::string, std::string>>& lumps);

}  // namespace lumafix
