// LUMAFIX.DAT, the tool's one data file, and its layout. It has no header;
// everything lies at fixed 1-based positions:
//   1..768        Quake 1 stock palette
//   769..97772    Quake 2 patch archive template (97004 bytes); Quake 2's
//                 stock palette at 96940..97707
//   97773..98616  the 844-byte template for Quake 1 and Hexen 2: a 12-byte
//                 archive header, the 768-byte palette lump (Hexen 2's stock
//                 palette, at 97785) and one 64-byte directory entry
//   98617..98694  not used
//   98695..98750  settings block: the seven settings fields in order, each a
//                 little-endian IEEE 754 double
// A palette block is 256 entries of red, green, blue bytes. lumafix-mkdat
// writes the file; lumafix reads the palettes and templates and reads and
// writes the settings block. Where each game's data lies is the game
// profile's business (palette/game_profile.h).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "driver/files.h"
#include "settings/settings.h"

namespace lumafix {

class Directory;

inline constexpr const char* kDataFileName = "LUMAFIX.DAT";

inline constexpr std::size_t kPaletteSize = 768;

inline constexpr Position kQuake1PalettePos = 1;
inline constexpr Position kQuake2TemplatePos = 769;
inline constexpr Position kQuake2TemplateSize = 97004;
inline constexpr Position kQuake2PalettePos = 96940;
// The same 768 bytes counted inside the Quake 2 patch archive.
inline constexpr Position kQuake2ArchivePalettePos =
    kQuake2PalettePos - kQuake2TemplatePos + 1;
inline constexpr Position kSmallTemplatePos =
    kQuake2TemplatePos + kQuake2TemplateSize;

// The games' archive frame, which both templates follow: a header of
// "PACK" and the directory's offset and length, and 64-byte directory
// entries (a NUL-padded 56-byte name, the lump's offset and length).
inline constexpr std::size_t kArchiveHeaderSize = 12;
inline constexpr std::size_t kArchiveEntrySize = 64;

// The small template: header, palette lump, one directory entry.
inline constexpr Position kSmallArchivePalettePos =
    static_cast<Position>(kArchiveHeaderSize) + 1;
inline constexpr Position kSmallTemplateEntryOffset =
    static_cast<Position>(kArchiveHeaderSize + kPaletteSize);
inline constexpr Position kSmallTemplateSize =
    kSmallTemplateEntryOffset + static_cast<Position>(kArchiveEntrySize);
inline constexpr Position kHexen2PalettePos =
    kSmallTemplatePos + kSmallArchivePalettePos - 1;

inline constexpr Position kSettingsBlockPos = 98695;
inline constexpr std::size_t kSettingsBlockSize = 8 * kSettingsFieldCount;
inline constexpr Position kDataFileLength =
    kSettingsBlockPos + static_cast<Position>(kSettingsBlockSize) - 1;

static_assert(kSmallTemplatePos == 97773 && kSmallTemplateSize == 844 &&
              kHexen2PalettePos == 97785 && kQuake2ArchivePalettePos == 96172 &&
              kDataFileLength == 98750);

// The settings block's bytes.
using SettingsBlock = std::array<std::uint8_t, kSettingsBlockSize>;

// The block for the record, and the record of a block, byte for byte.
SettingsBlock EncodeSettingsBlock(const Settings& settings);
Settings DecodeSettingsBlock(
    std::span<const std::uint8_t, kSettingsBlockSize> block);

// Reads the block from the open data file, the seven fields in one read.
SettingsBlock ReadSettingsBlock(File& data);

// Writes the record into the block of the open data file (`directory`'s
// LUMAFIX.DAT) in one write, and writes it through to the disk. A write
// (or the flush) that fails part-way (a full disk) is
// undone by writing `saved`, the block as it was read, back; the failure is
// then raised, so that the file holds the old settings or the new ones,
// never a mix.
void SaveSettingsBlock(Directory& directory, File& data,
                       const Settings& settings, const SettingsBlock& saved);

// The line that refuses a data file the programs cannot use as it is.
inline constexpr const char* kDamagedDataFile =
    "LUMAFIX.DAT is damaged: build it again with lumafix-mkdat";

// True when the open data file ends before the layout the programs read
// does (a partial copy): its templates and settings would read as zeros.
bool IsShorterThanLayout(File& data);

// True when `bytes` have the data file's layout: its exact length, and a
// template's archive header at 769 or at 97773 (lumafix-mkdat writes one or
// both). Anything else is not taken for a data file.
bool HasDataFileLayout(std::string_view bytes);

}  // namespace lumafix
