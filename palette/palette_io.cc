/*
 * Moves a palette between its raw block of byte triples and three separate planes of 16-bit
 * values. The block is read from the data file, refilled from the planes and then written into the
 * archive; the same `bytes` must pass through all three steps, because the last triple is carried
 * there alone.
 */
#include "palette/palette_io.h"

#include "driver/directory.h"
#include "driver/files.h"
#include "palette/game_profile.h"

namespace lumafix {

void ReadPalette(File& data, const GameProfile& profile, Palette& palette,
                 PaletteBytes& bytes) {
  const std::vector<std::uint8_t> block =
      ReadBytes(data, profile.palette_pos, bytes.size());
  std::copy(block.begin(), block.end(), bytes.begin());
  // Stops before entry 255, whose planes keep what the caller had in them.
  for (std::size_t i = 0; i < 255; ++i) {
    palette.red[i] = bytes[3 * i];
    palette.green[i] = bytes[3 * i + 1];
    palette.blue[i] = bytes[3 * i + 2];
  }
}

void StorePalette(const Palette& palette, PaletteBytes& bytes) {
  for (std::size_t i = 0; i < 255; ++i) {
    // The cast keeps the low eight bits only, so the planes must already hold 0 to 255: 300 would
    // be stored as 44.
    bytes[3 * i] = static_cast<std::uint8_t>(palette.red[i]);
    bytes[3 * i + 1] = static_cast<std::uint8_t>(palette.green[i]);
    bytes[3 * i + 2] = static_cast<std::uint8_t>(palette.blue[i]);
  }
}

void WritePalette(Directory& directory, const PaletteBytes& bytes,
                  const GameProfile& profile, const std::string& archive_name) {
  File archive = OpenBinary(directory, archive_name);
  WriteBytes(archive, profile.archive_palette_pos, bytes);
  SyncFile(archive);
  CloseFile(archive);
}

}  // namespace lumafix
