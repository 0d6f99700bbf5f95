// The palette in memory, and the steps that move it: from the game's stock
// block in LUMAFIX.DAT, and into the patch archive. Entry 255 travels in the
// raw block only, so the archive always gets the stock entry 255.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace lumafix {

class Directory;
class File;
struct GameProfile;

// Three planes of 256 values 0..255, entry i being (red[i], green[i], blue[i]).
struct Palette {
  std::array<std::int16_t, 256> red{};
  std::array<std::int16_t, 256> green{};
  std::array<std::int16_t, 256> blue{};
};

// The raw 768-byte palette block: entry k at 3k (red), 3k+1, 3k+2.
using PaletteBytes = std::array<std::uint8_t, 768>;

// Reads the 768 bytes at the profile's palette_pos of the open data file
// into `bytes` and entries 0 to 254 of `palette`.
void ReadPalette(File& data, const GameProfile& profile, Palette& palette,
                 PaletteBytes& bytes);

// Puts entries 0 to 254 into `bytes`; entry 255 stays as read.
void StorePalette(const Palette& palette, PaletteBytes& bytes);

// Writes the 768 bytes at the profile's archive_palette_pos of the
// directory's archive `archive_name`, keeping every other byte, and writes
// the archive through to the disk.
void WritePalette(Directory& directory, const PaletteBytes& bytes,
                  const GameProfile& profile, const std::string& archive_name);

}  // namespace lumafix
