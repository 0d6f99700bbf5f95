/*
 * Decides whether an archive is one the program made, first by its length, then by its header and
 * single directory entry. HasOwnShape takes a start position, so one check serves both a whole
 * archive, from position 1, and the template embedded in the data file. TemplateHasDirectory
 * decides whether that check can be used or the length must do.
 */
#include "palette/own_archive.h"

#include "datafile/data_file.h"
#include "driver/directory.h"
#include "driver/dos_name.h"
#include "driver/run_error.h"
#include "driver/system_paths.h"
#include "palette/game_profile.h"
#include "palette/pak_archive.h"

namespace lumafix {

namespace {

std::string BytesAt(File& file, Position position, std::size_t count) {
  const std::vector<std::uint8_t> bytes = ReadBytes(file, position, count);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

// The profile counts positions from 1 and archive offsets count from 0: the small archive's 13
// becomes 12, the first byte after the header.
OwnArchiveTest::OwnArchiveTest(const GameProfile& profile, By by)
    : length_(profile.template_size),
      lump_(profile.palette_lump),
      palette_offset_(profile.archive_palette_pos - 1),
      by_length_alone_(by == By::kLengthAlone) {}

bool OwnArchiveTest::TemplateHasDirectory(File& data,
                                          const GameProfile& profile) {
  const std::string header =
      BytesAt(data, profile.template_pos, kArchiveHeaderSize);
  if (header.compare(0, 4, "PACK") != 0) return false;
  // A header of zeros after "PACK" (a data file made by hand); any other
  // directory, one past the template's end included, is a directory.
  return ReadU32(header, 4) != 0 || ReadU32(header, 8) != 0;
}

OwnArchiveTest OwnArchiveTest::ForTemplateIn(File& data,
                                             const GameProfile& profile) {
  return TemplateHasDirectory(data, profile)
             ? OwnArchiveTest(profile)
             : OwnArchiveTest(profile, By::kLengthAlone);
}

// A template without a directory is not called damaged; ForTemplateIn judges its archives by
// length instead.
bool OwnArchiveTest::TemplateIsDamaged(File& data, const GameProfile& profile) {
  return TemplateHasDirectory(data, profile) &&
         !OwnArchiveTest(profile).HasOwnShape(data, profile.template_pos);
}

bool OwnArchiveTest::HasOwnShape(File& file, Position start) const {
  const std::string header = BytesAt(file, start, kArchiveHeaderSize);
  if (header.compare(0, 4, "PACK") != 0) return false;
  const Position directory_offset = ReadU32(header, 4);
  const Position directory_length = ReadU32(header, 8);
  const auto entry_size = static_cast<Position>(kArchiveEntrySize);
  // Exactly one entry, lying wholly inside the archive: in the small one 780 + 64 = 844, the full
  // length. This also keeps the next read within the template when it is embedded in the data
  // file.
  if (directory_length != entry_size ||
      directory_offset + entry_size > length_) {
    return false;
  }
  // Adding a 0-based offset to a 1-based start gives a 1-based position: 1 + 780 = 781.
  const std::string entry =
      BytesAt(file, start + directory_offset, kArchiveEntrySize);
  const std::string name = entry.substr(0, kNameSize);
  if (!SameNameIgnoringCase(name.substr(0, name.find('\0')), lump_)) {
    return false;
  }
  const Position lump_offset = ReadU32(entry, kNameSize);
  const Position lump_length = ReadU32(entry, kNameSize + 4);
  // These are ranges, not equalities: the lump may begin before the palette or run on after it,
  // provided it covers all the palette's bytes.
  return lump_offset + lump_length <= length_ &&
         lump_offset <= palette_offset_ &&
         lump_offset + lump_length >=
             palette_offset_ + static_cast<Position>(kPaletteSize);
}

bool OwnArchiveTest::IsOwn(const std::string& path) const {
  try {
    File archive = OpenPathReadOnly(path);
    // A wrong length settles the matter before any content is read.
    if (FileLength(archive) != length_) return false;
    return by_length_alone_ || HasOwnShape(archive, 1);
  } catch (const RunError&) {
    return false;
  }
}

bool OwnArchiveTest::IsOwn(const Directory& directory,
                           std::string_view name) const {
  const std::string on_disk = directory.NameOnDisk(name);
  return !on_disk.empty() && IsOwn(directory.PathOf(on_disk));
}

}  // namespace lumafix
