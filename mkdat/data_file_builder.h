// Builds LUMAFIX.DAT from the stock lumps of the player's own games: the
// Quake 1 palette, the Quake 2 patch archive template around the game's
// colormap, and the small patch archive template holding the Hexen 2
// palette, at the positions the tool reads them from.
#pragma once

#include <optional>
#include <string>

namespace lumafix::mkdat {

// The stock lumps to put in; a game left out keeps what the file had (zeros
// in a new file).
struct GameLumps {
  std::optional<std::string> quake1_palette;   // gfx/palette.lmp, 768 bytes
  std::optional<std::string> quake2_colormap;  // pics/colormap.pcx
  std::optional<std::string> hexen2_palette;   // gfx/palette.lmp, 768 bytes
  // The game a new file's saved settings choose: 1, 2 or 3.
  double first_game = 1;
};

// The 768-byte palette at the end of an 8-bit PCX (after the marker byte 12);
// throws Refusal naming `where` when the file is not such a PCX.
std::string PaletteFromColormap(const std::string& pcx,
                                const std::string& where);

// Throws Refusal when a colormap of `size` bytes is too long to fit in the
// Quake 2 template.
void CheckColormapFits(std::size_t size);

// The 97004-byte Quake 2 template: header, the colormap placed so that its
// palette lies at archive positions 96172..96939, one directory entry.
// Throws Refusal when the colormap is too long to fit.
std::string Quake2Template(const std::string& colormap);

// The 844-byte template: header, the 768-byte palette lump, one entry.
std::string SmallTemplate(const std::string& palette);

// The data file: `existing` (empty for a new file) with the sections of the
// given games replaced. A new file gets the settings game = first_game and
// that game's presets (ApplyPresetValues): for Quake 2 ref_gl_intensity 1,
// gl_modulate 2, intensity 2, gamma .8, allowsat 1; for Quake 1 and Hexen 2
// ref_gl_intensity 0, gl_modulate 1, intensity 1.5, gamma .95, allowsat 3;
// fullbright 1 for all three.
std::string BuildDataFile(std::string existing, const GameLumps& lumps);

}  // namespace lumafix::mkdat
