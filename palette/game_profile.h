// The per-game constants and the layout of LUMAFIX.DAT.
//
// LUMAFIX.DAT has no header; everything lies at fixed 1-based positions:
//   1..768        Quake 1 stock palette
//   769..97772    Quake 2 patch archive template (97004 bytes); Quake 2's
//                 stock palette at 96940..97707
//   97773..98616  the 844-byte template for Quake 1 and Hexen 2: a 12-byte
//                 archive header, the 768-byte palette lump (Hexen 2's stock
//                 palette, at 97785) and one 64-byte directory entry
//   98617..98694  not used
//   98695..98750  settings block: seven little-endian IEEE doubles
// A palette block is 256 entries of red, green, blue bytes.
#pragma once

#include "driver/files.h"

namespace lumafix {

struct Settings;

inline constexpr Position kSettingsBlockPos = 98695;
inline constexpr Position kDataFileLength = 98750;
inline constexpr Position kQuake1PalettePos = 1;
inline constexpr Position kQuake2TemplatePos = 769;
inline constexpr Position kQuake2TemplateSize = 97004;
inline constexpr Position kQuake2PalettePos = 96940;
inline constexpr Position kQuake2ArchivePalettePos = 96172;
inline constexpr Position kSmallTemplatePos = 97773;
inline constexpr Position kSmallTemplateSize = 844;
inline constexpr Position kHexen2PalettePos = 97785;
inline constexpr Position kSmallArchivePalettePos = 13;
inline constexpr std::size_t kPaletteSize = 768;

// Where the chosen game's template and palette lie. Whole numbers in doubles,
// as every position of the program.
struct GameProfile {
  double template_pos = 0;         // in LUMAFIX.DAT, 1-based
  double template_size = 0;        // also every patch archive's length
  double palette_pos = 0;          // stock palette in LUMAFIX.DAT
  double archive_palette_pos = 0;  // palette inside the patch archive
  // First palette index the transform leaves alone; 257 means none.
  double fullbright_start = 0;
};

// Fills template_pos, template_size, palette_pos and archive_palette_pos
// for the settings' game (Hexen 2's row for any game other than 1 and 2).
void SelectGameProfile(const Settings& settings, GameProfile& profile);

// fullbright 0: 224, 208, 240 for games 1, 2, 3 and 0 for any other game;
// any other fullbright value: 257.
void SetFullbrightStart(const Settings& settings, GameProfile& profile);

}  // namespace lumafix
