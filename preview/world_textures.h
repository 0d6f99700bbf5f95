// The game's own wall textures for the preview, found in the game's
// archives in the order the engines search them: for Quake 1 and Hexen 2
// those of one map (maps/NAME.bsp), for Quake 2 the .wal textures of one
// folder (textures/DIR/). A name found in a higher archive hides the same
// name in a lower one. Nothing here stops the preview: a map, texture or
// archive that cannot be read is left out with a line that says why.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "preview/texture_choice.h"
#include "settings/game.h"

namespace lumafix {

struct WorldTextures {
  // Where they came from, as the block's label names it:
  // "maps/start.bsp from pak0.pak", "textures/e1u1/"; empty when no map or
  // folder was found.
  std::string source;
  // Those shown (ChooseTextures), in the map's or the folder's order.
  std::vector<WorldTexture> textures;
  // When none is shown, the one line that says why.
  std::string none;
  // A line for each map, texture or archive left out (SkippedLine).
  std::vector<std::string> skipped;
};

// The lumps the maps are looked for in when --map names none, in this
// order, before every other maps/*.bsp in the archives' order: the start
// map of Quake, its first map, the first map of Hexen 2.
inline constexpr const char* kDefaultMaps[] = {
    "maps/start.bsp", "maps/e1m1.bsp", "maps/demo1.bsp"};
// The most maps tried without --map beyond the default ones, and the most
// textures of a Quake 2 folder looked at: far above any game's (a few
// hundred), so that an archive of hundreds of thousands of them costs no
// more than these. Those beyond are left alone.
inline constexpr std::size_t kMaxLumpsLookedAt = 4096;
// The Quake 2 folder shown when --map names none and the archives hold it;
// else the first folder of textures in the archives' order.
inline constexpr const char* kDefaultTextureFolder = "textures/e1u1/";

// What --map names, as a lump: for a map, "maps/NAME.bsp" of NAME given
// with or without "maps/" and ".bsp"; for Quake 2, the folder
// "textures/DIR/" of DIR given with or without "textures/" and the final
// "/". Either letter case is taken alike, and "\" is read as "/".
std::string RequestedMapLump(const GameFacts& facts, std::string_view text);

// The textures of the map (or Quake 2 folder) `map` names, or of the
// default one, from the archives at the system paths `archives` (highest
// slot first, GameArchivesInSearchOrder); skies are never shown. Without
// --map, a map that cannot be read is skipped for the next one.
WorldTextures FindWorldTextures(const std::vector<std::string>& archives,
                                const GameFacts& facts,
                                const std::optional<std::string>& map);

}  // namespace lumafix
