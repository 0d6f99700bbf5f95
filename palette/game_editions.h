// What the player's archives tell of the edition of the game: the shareware
// Quake 1 and the Hexen 2 demo refuse to start beside any archive they do
// not know, the patch archive included. Both programs warn of them.
#pragma once

#include <string>

namespace lumafix {

class Directory;

// True when the directory's numbered archives (lumafix's own patch archives
// aside) hold no gfx/pop.lmp, the registered Quake 1's marker.
bool LooksLikeSharewareQuake(const Directory& directory);

// True when the directory holds no pak1.pak of the game's, as the Hexen 2
// demo (pak0.pak alone).
bool LooksLikeHexen2Demo(const Directory& directory);

inline constexpr const char* kSharewareWarning =
    "warning: the Quake 1 archives hold no gfx/pop.lmp; the shareware game "
    "will not start while a patch archive is installed";
inline constexpr const char* kHexen2DemoWarning =
    "warning: the Hexen 2 archives hold no pak1.pak, as in the demo; the "
    "demo refuses any added archive, so the patch archive would stop it from "
    "starting";

}  // namespace lumafix
