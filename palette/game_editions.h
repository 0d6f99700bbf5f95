// What the player's folder and archives tell of the game and its edition:
// which game the folder holds, and the shareware Quake 1 and the Hexen 2
// demo, which refuse to start beside any archive they do not know, the
// patch archive included. Both programs warn of them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "settings/game.h"

namespace lumafix {

class Directory;
class File;
struct Settings;

// True when the directory's numbered archives (lumafix's own patch archives
// aside) hold no gfx/pop.lmp, the registered Quake 1's marker.
bool LooksLikeSharewareQuake(const Directory& directory);

// True when the directory holds no pak1.pak of the game's, as the Hexen 2
// demo (pak0.pak alone).
bool LooksLikeHexen2Demo(const Directory& directory);

// The game a game data directory holds, as its name (ID1, BASEQ2, DATA1 in
// any letter case) or else its PAK0.PAK (the game's console background)
// tells it; nothing when neither does.
std::optional<Game> GameOfFolder(const Directory& directory,
                                 std::string_view folder_name);

// The way out for a run whose open data file holds no data for the
// settings' game, in a folder that holds another game: "this folder holds
// Quake 2: choose game 2, or build Quake 1 data with lumafix-mkdat --quake
// <its ID1 folder>", and where the data file lacks the folder's game too,
// "this folder holds Quake 2: build its data here with lumafix-mkdat and
// choose game 2, or ...". Nothing when the folder tells no other game, or
// the settings name no game the tool knows.
std::optional<std::string> AnotherGameHint(File& data,
                                           const Directory& directory,
                                           std::string_view folder_name,
                                           const Settings& settings);

inline constexpr const char* kSharewareWarning =
    "warning: the Quake 1 archives hold no gfx/pop.lmp; the shareware game "
    "will not start while a patch archive is installed";
inline constexpr const char* kHexen2DemoWarning =
    "warning: the Hexen 2 archives hold no pak1.pak, as in the demo; the "
    "demo refuses any added archive, so the patch archive would stop it from "
    "starting";

}  // namespace lumafix
