// A data file built without the chosen game (lumafix-mkdat leaves such
// sections zero) would install an empty archive that the game refuses.
#pragma once

#include <string>

namespace lumafix {

struct Settings;

// True when LUMAFIX.DAT holds the chosen game's template (beginning with
// "PACK") and a stock palette that is not all zero bytes.
bool DataFileHoldsGame(const Settings& settings);

// "Quake 1", "Quake 2" or "Hexen 2": the game whose data the settings use.
std::string ProfileGameName(const Settings& settings);

}  // namespace lumafix
