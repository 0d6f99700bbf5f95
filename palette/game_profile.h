// The per-game constants: where the chosen game's patch archive template and
// stock palette lie in LUMAFIX.DAT (datafile/data_file.h), where the palette
// goes in the patch archive, and which palette entries the transform leaves
// alone.
#pragma once

#include <string>

#include "driver/files.h"

namespace lumafix {

struct Settings;

struct GameProfile {
  Position template_pos = 0;         // in LUMAFIX.DAT, 1-based
  Position template_size = 0;        // also every patch archive's length
  Position palette_pos = 0;          // stock palette in LUMAFIX.DAT
  Position archive_palette_pos = 0;  // palette inside the patch archive
  // First palette index the transform leaves alone; 257 means none.
  int fullbright_start = 0;
  // The lump of the patch archive that holds the palette.
  std::string palette_lump;
};

// The profile for the settings' game: the data of the game FactsOf names
// (Hexen 2's for any game other than 1, 2 and 3), and the fullbright start.
GameProfile SelectGameProfile(const Settings& settings);

// fullbright 0: the game's first fullbright colour (224, 208, 240 for games
// 1, 2, 3 and 0 for any other game); any other fullbright value: 257.
int FullbrightStart(const Settings& settings);

// "Quake 1", "Quake 2" or "Hexen 2": the game whose data the profile takes
// for the settings.
std::string ProfileGameName(const Settings& settings);

// True when the open data file holds the profile's template (beginning with
// "PACK") and a stock palette that is not all zero bytes: a file built
// without that game (lumafix-mkdat leaves its sections zero) would install
// an empty archive that the game refuses.
bool DataFileHoldsGame(File& data, const GameProfile& profile);

}  // namespace lumafix
