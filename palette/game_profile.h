// The per-game constants: where the chosen game's patch archive template and
// stock palette lie in LUMAFIX.DAT (data_file.h), where the palette goes in
// the patch archive, and which palette entries the transform leaves alone.
#pragma once

#include <string>

namespace lumafix {

struct Settings;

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

// "Quake 1", "Quake 2" or "Hexen 2": the game whose data SelectGameProfile
// chooses for the settings.
std::string ProfileGameName(const Settings& settings);

}  // namespace lumafix
