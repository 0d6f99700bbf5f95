// The games' archive format, as far as building LUMAFIX.DAT needs it.
//
// An archive starts with a 12-byte header: "PACK", then the directory's
// offset and length in bytes (little-endian 32-bit). The directory is a run
// of 64-byte entries: a NUL-padded 56-byte name, then the lump's offset and
// length (little-endian 32-bit).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "palette/data_file.h"

namespace lumafix::mkdat {

inline constexpr auto kHeaderSize =
    static_cast<std::size_t>(kArchiveHeaderSize);
inline constexpr auto kEntrySize = static_cast<std::size_t>(kArchiveEntrySize);
inline constexpr std::size_t kNameSize = kEntrySize - 8;

// A refusal with the one line to show the user.
class MkdatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct PakEntry {
  std::string name;
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
};

// The directory of the archive at `path`; throws MkdatError when the file is
// missing or unreadable, or is not a well-formed archive.
std::vector<PakEntry> ReadPakDirectory(const std::string& path);

// The bytes of the lump `name` (matched without regard to case); throws
// MkdatError naming the archive when it is not there.
std::string ReadLump(const std::string& path, const std::string& name);

// The 12-byte header and one 64-byte directory entry.
std::string PakHeader(std::uint32_t directory_offset,
                      std::uint32_t directory_length);
std::string PakEntryBytes(const PakEntry& entry);

// A complete archive holding the lumps in order, directory at the end.
std::string BuildPak(
    const std::vector<std::pair<std::string, std::string>>& lumps);

}  // namespace lumafix::mkdat
