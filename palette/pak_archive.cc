/*
 * Reads, checks and builds the games' archives. ReadPakDirectory turns the header and directory
 * into entries whose lumps lie inside the file; FindLump picks one by name, and a LumpReader made
 * from it, or ReadLumpBytes through such a reader, fetches the contents. Reads go through
 * ArchiveFile, which turns the files layer's errors into a Refusal naming the archive. In the
 * other direction BuildPak lays out lumps and directory with PakHeader and PakEntryBytes, whose
 * numbers come from U32Bytes, the inverse of ReadU32.
 */
#include "palette/pak_archive.h"

#include <algorithm>

#include "driver/dos_name.h"
#include "driver/files.h"
#include "driver/printable_name.h"
#include "driver/run_error.h"
#include "driver/system_paths.h"

namespace lumafix {

// An archive opened for reading; only a regular file is opened, so that a
// FIFO or device named as an archive cannot hold the program up.
class ArchiveFile {
 public:
  explicit ArchiveFile(const std::string& path) : path_(path) {
    try {
      file_ = OpenPathReadOnly(path);
      size_ = static_cast<std::uint64_t>(FileLength(file_));
    } catch (const RunError& error) {
      const bool missing = error.code() == ErrorCode::kFileNotFound ||
                           error.code() == ErrorCode::kPathNotFound;
      throw Refusal(path + ": cannot open the archive" +
                    (missing ? "" : " (" + error.reason() + ")"));
    }
  }
  std::uint64_t size() const { return size_; }
  const std::string& path() const { return path_; }

  // Reads `count` bytes at `offset`, or throws naming the archive.
  std::string ReadAt(std::uint64_t offset, std::size_t count) {
    if (offset + count > size_) {
      throw Refusal(path_ +
                    ": not a game archive (it ends inside its own directory)");
    }
    try {
      // The position handed to ReadBytes is one above the offset, so the archive's first byte,
      // offset 0, is position 1.
      const std::vector<std::uint8_t> bytes =
          ReadBytes(file_, static_cast<Position>(offset) + 1, count);
      return std::string(bytes.begin(), bytes.end());
    } catch (const RunError& error) {
      throw Refusal(path_ + ": " + error.reason());
    }
  }

 private:
  std::string path_;
  File file_;
  std::uint64_t size_ = 0;
};

std::vector<PakEntry> ReadPakDirectory(const std::string& path) {
  ArchiveFile archive(path);
  const std::uint64_t size = archive.size();
  if (size < kArchiveHeaderSize)
    throw Refusal(path + ": not a game archive (too short)");
  const std::string header = archive.ReadAt(0, kArchiveHeaderSize);
  if (header.compare(0, 4, "PACK") != 0) {
    throw Refusal(path + ": not a game archive (no PACK header)");
  }
  const std::uint32_t directory_offset = ReadU32(header, 4);
  const std::uint32_t directory_length = ReadU32(header, 8);
  if (directory_length / kArchiveEntrySize > kMaxDirectoryEntries) {
    throw Refusal(path + ": not a game archive (its directory of " +
                  std::to_string(directory_length / kArchiveEntrySize) +
                  " entries is beyond any game's)");
  }
  // The sum is made in 64 bits because two 32-bit fields can wrap: offset 0xFFFFFFC0 plus length
  // 64 would come out as 0 and pass. The remainder test leaves whole entries only, so the loop
  // below never reads past the end of `directory`.
  if (directory_length % kArchiveEntrySize != 0 ||
      static_cast<std::uint64_t>(directory_offset) + directory_length > size) {
    throw Refusal(path + ": not a game archive (bad directory)");
  }
  const std::string directory =
      archive.ReadAt(directory_offset, directory_length);
  std::vector<PakEntry> entries;
  for (std::size_t at = 0; at < directory.size(); at += kArchiveEntrySize) {
    PakEntry entry;
    const std::string raw = directory.substr(at, kNameSize);
    // A name that fills all 56 bytes has no NUL; find then returns npos and substr keeps the whole
    // field.
    entry.name = raw.substr(0, raw.find('\0'));
    entry.offset = ReadU32(directory, at + kNameSize);
    entry.length = ReadU32(directory, at + kNameSize + 4);
    if (static_cast<std::uint64_t>(entry.offset) + entry.length > size) {
      throw Refusal(path + ": not a game archive (lump " +
                    PrintableName(entry.name) + " lies past its end)");
    }
    entries.push_back(entry);
  }
  return entries;
}

// Reads the whole directory again on each call. When a name occurs twice, the first entry in
// directory order wins.
PakEntry FindLump(const std::string& path, const std::string& name) {
  for (const PakEntry& entry : ReadPakDirectory(path)) {
    if (SameNameIgnoringCase(entry.name, name)) return entry;
  }
  throw Refusal(path + ": has no " + name);
}

std::string ReadLumpBytes(const std::string& path, const PakEntry& entry,
                          std::size_t count) {
  LumpReader lump(path, entry);
  return lump.Read(0, std::min<std::size_t>(count, entry.length));
}

// Takes the entry as given, without comparing it with this archive, so it has to come from the
// directory of the same path.
LumpReader::LumpReader(const std::string& path, const PakEntry& entry)
    : archive_(std::make_unique<ArchiveFile>(path)),
      start_(entry.offset),
      length_(entry.length) {}
// The destructor and the moves are defined here, not in the header, because unique_ptr needs the
// complete ArchiveFile to delete it.
LumpReader::~LumpReader() = default;
LumpReader::LumpReader(LumpReader&&) noexcept = default;
LumpReader& LumpReader::operator=(LumpReader&&) noexcept = default;

std::string LumpReader::Read(std::uint64_t offset, std::size_t count) {
  // Testing the offset first keeps length_ - offset from wrapping below zero. In a lump of 100
  // bytes, 20 bytes at 90 are refused (20 > 10), while 0 bytes at 100 pass.
  if (offset > length_ || count > length_ - offset) {
    throw Refusal(archive_->path() + ": a read of " + std::to_string(count) +
                  " bytes at " + std::to_string(offset) +
                  " lies outside its lump of " + std::to_string(length_) +
                  " bytes");
  }
  return archive_->ReadAt(start_ + offset, count);
}

std::uint32_t ReadU32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    // Without the cast to unsigned char, a byte of 0x80 or more could be sign-extended and set all
    // the higher bits. Bytes 0C 00 01 00 give 0x0001000C.
    value |=
        static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i]))
        << (8 * i);
  }
  return value;
}

std::string U32Bytes(std::uint32_t value) {
  std::string bytes;
  for (int i = 0; i < 4; ++i) {
    bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  }
  return bytes;
}

std::string PakHeader(std::uint32_t directory_offset,
                      std::uint32_t directory_length) {
  std::string header = "PACK";
  header += U32Bytes(directory_offset);
  header += U32Bytes(directory_length);
  return header;
}

std::string PakEntryBytes(const PakEntry& entry) {
  // Cuts the name to 55 characters so that the field always ends in a NUL.
  std::string bytes = entry.name.substr(0, kNameSize - 1);
  bytes.resize(kNameSize, '\0');
  bytes += U32Bytes(entry.offset);
  bytes += U32Bytes(entry.length);
  return bytes;
}

std::string BuildPak(
    const std::vector<std::pair<std::string, std::string>>& lumps) {
  std::string body;
  std::string directory;
  for (const auto& [name, bytes] : lumps) {
    // The offset is taken before the lump joins the body. Lumps of 5 and 3 bytes get offsets 12
    // and 17, and the directory of 128 bytes starts at 20.
    PakEntry entry{name,
                   static_cast<std::uint32_t>(kArchiveHeaderSize + body.size()),
                   static_cast<std::uint32_t>(bytes.size())};
    directory += PakEntryBytes(entry);
    body += bytes;
  }
  return PakHeader(static_cast<std::uint32_t>(kArchiveHeaderSize + body.size()),
                   static_cast<std::uint32_t>(directory.size())) +
         body + directory;
}

}  // namespace lumafix
