/*
 * Converts the settings record to and from its 56 stored bytes, and reads, saves and checks the
 * data file that holds them. Both conversions walk FieldsInOrder, so its order is the file format
 * and changing it would misread existing files. A caller reads the block first and keeps those
 * bytes, since the save needs them to undo a failed write.
 */
#include "datafile/data_file.h"

#include <algorithm>
#include <bit>

#include "driver/directory.h"
#include "driver/run_error.h"

namespace lumafix {

SettingsBlock EncodeSettingsBlock(const Settings& settings) {
  Settings copy = settings;
  SettingsBlock block{};
  std::size_t at = 0;
  for (const double* field : FieldsInOrder(copy)) {
    const auto bits = std::bit_cast<std::uint64_t>(*field);
    for (int i = 0; i < 8; ++i) {
      // Shifting makes the byte order independent of the machine: 1.0, with the bits
      // 0x3FF0000000000000, gives six zero bytes, then F0 and 3F.
      block[at++] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
  }
  return block;
}

Settings DecodeSettingsBlock(
    std::span<const std::uint8_t, kSettingsBlockSize> block) {
  Settings settings;
  std::size_t at = 0;
  for (double* field : FieldsInOrder(settings)) {
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) {
      // The cast comes before the shift because a byte promotes to int, which is too narrow for
      // shifts up to 56.
      bits |= static_cast<std::uint64_t>(block[at++]) << (8 * i);
    }
    *field = std::bit_cast<double>(bits);
  }
  return settings;
}

SettingsBlock ReadSettingsBlock(File& data) {
  // The seven fields follow each other: one read.
  const std::vector<std::uint8_t> bytes =
      ReadBytes(data, kSettingsBlockPos, kSettingsBlockSize);
  SettingsBlock block{};
  std::copy(bytes.begin(), bytes.end(), block.begin());
  return block;
}

void SaveSettingsBlock(Directory& directory, File& data,
                       const Settings& settings, const SettingsBlock& saved) {
  try {
    WriteBytes(data, kSettingsBlockPos, EncodeSettingsBlock(settings));
    SyncFile(data);
  } catch (const RunError&) {
    try {
      CloseFile(data);
      File again = OpenBinary(directory, kDataFileName);
      WriteBytes(again, kSettingsBlockPos, saved);
      CloseFile(again);
    } catch (const RunError&) {
      // Whatever could be put back is back; the first failure is reported.
    }
    // The inner handler has ended by now, so this rethrows the error of the first write or flush.
    throw;
  }
}

bool IsShorterThanLayout(File& data) {
  return FileLength(data) < kDataFileLength;
}

bool HasDataFileLayout(std::string_view bytes) {
  const auto header_at = [&](Position position) {
    return bytes.substr(static_cast<std::size_t>(position) - 1, 4) == "PACK";
  };
  // The size test must come first: substr throws when its start lies past the end, and && keeps
  // short input from reaching it.
  return bytes.size() == static_cast<std::size_t>(kDataFileLength) &&
         (header_at(kQuake2TemplatePos) || header_at(kSmallTemplatePos));
}

}  // namespace lumafix
