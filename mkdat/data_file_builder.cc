#include "mkdat/data_file_builder.h"

#include "datafile/data_file.h"
#include "palette/pak_archive.h"
#include "settings/game.h"
#include "settings/settings.h"

namespace lumafix::mkdat {

namespace {

constexpr std::size_t kPcxHeaderSize = 128;
constexpr std::size_t kPcxPaletteTail = 769;  // marker byte 12 and the palette
// Archive offset just past the colormap lump: its palette ends at 96939.
constexpr std::size_t kColormapEnd =
    static_cast<std::size_t>(kQuake2ArchivePalettePos) - 1 + kPaletteSize;
// The directory holds a single entry, so it fills the archive's last kArchiveEntrySize bytes.
constexpr std::size_t kQuake2DirectoryOffset =
    static_cast<std::size_t>(kQuake2TemplateSize) - kArchiveEntrySize;

// Positions count from 1 and string offsets from 0, so position 1 gives 0; position 0 would wrap
// to a huge offset.
std::size_t Offset(Position position) {
  return static_cast<std::size_t>(position - 1);
}

}  // namespace

std::string PaletteFromColormap(const std::string& pcx,
                                const std::string& where) {
  // The size test must come first: below 128 + 769 = 897 bytes the indexes after it could fall
  // outside the string.
  if (pcx.size() < kPcxHeaderSize + kPcxPaletteTail || pcx[0] != '\x0A' ||
      pcx[3] != 8 || pcx[pcx.size() - kPcxPaletteTail] != 12) {
    throw Refusal(where +
                  ": pics/colormap.pcx is not an 8-bit PCX with a palette");
  }
  return pcx.substr(pcx.size() - kPaletteSize);
}

// Quake2Template relies on this limit: a larger lump would overlap the archive header, or make its
// start offset wrap below zero.
void CheckColormapFits(std::size_t size) {
  constexpr std::size_t kMost = kColormapEnd - kArchiveHeaderSize;
  if (size > kMost) {
    throw Refusal("pics/colormap.pcx is " + std::to_string(size) +
                  " bytes; at most " + std::to_string(kMost) +
                  " fit in the patch archive");
  }
}

std::string Quake2Template(const std::string& colormap) {
  CheckColormapFits(colormap.size());
  std::string archive(static_cast<std::size_t>(kQuake2TemplateSize), '\0');
  archive.replace(0, kArchiveHeaderSize,
                  PakHeader(kQuake2DirectoryOffset, kArchiveEntrySize));
  // The lump is aligned by its end, so its last 768 bytes, the palette, land at the same offset
  // whatever its size: 90000 bytes start at 96939 - 90000 = 6939. The gap after the header stays
  // zero.
  const std::size_t start = kColormapEnd - colormap.size();
  archive.replace(start, colormap.size(), colormap);
  archive.replace(
      kQuake2DirectoryOffset, kArchiveEntrySize,
      PakEntryBytes({"pics/colormap.pcx", static_cast<std::uint32_t>(start),
                     static_cast<std::uint32_t>(colormap.size())}));
  return archive;
}

std::string SmallTemplate(const std::string& palette) {
  return BuildPak({{"gfx/palette.lmp", palette}});
}

std::string BuildDataFile(std::string data, const GameLumps& lumps) {
  const bool is_new = data.empty();
  if (data.size() < static_cast<std::size_t>(kDataFileLength)) {
    data.resize(static_cast<std::size_t>(kDataFileLength), '\0');
  }
  if (lumps.quake1_palette) {
    data.replace(Offset(kQuake1PalettePos), kPaletteSize,
                 *lumps.quake1_palette);
  }
  if (lumps.quake2_colormap) {
    data.replace(Offset(kQuake2TemplatePos),
                 static_cast<std::size_t>(kQuake2TemplateSize),
                 Quake2Template(*lumps.quake2_colormap));
  }
  if (lumps.quake1_palette || lumps.hexen2_palette) {
    // Quake 1 uses the small template too: its header and directory are
    // needed for either game; the lump itself is Hexen 2's palette.
    const std::string keep =
        data.substr(Offset(kHexen2PalettePos), kPaletteSize);
    data.replace(Offset(kSmallTemplatePos),
                 static_cast<std::size_t>(kSmallTemplateSize),
                 SmallTemplate(lumps.hexen2_palette.value_or(keep)));
  }
  if (is_new) {
    // A new file starts from the "Default Ideal Settings" of its first
    // game, as the dialogue would give them; the presets of Quake 1 and
    // Hexen 2 leave the renderer library alone and gl_modulate unchanged.
    Settings settings;
    settings.game = lumps.first_game;
    settings.ref_gl_intensity = 0;
    settings.gl_modulate = 1;
    ApplyPresetValues(settings, GameOf(lumps.first_game));
    const auto block = EncodeSettingsBlock(settings);
    data.replace(Offset(kSettingsBlockPos), block.size(),
                 std::string(block.begin(), block.end()));
  }
  return data;
}

}  // namespace lumafix::mkdat
