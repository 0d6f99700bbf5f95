// The demo's small synthetic game data directory: for Quake 1 (the demo)
// pak0.pak with a generated palette (sixteen ramps of sixteen shades), a
// console background that shows them and a start map holding a few wall
// textures of patterns, and pak1.pak with one text lump; for Hexen 2 the
// same under Hexen 2's names (gfx/menu/conback.lmp, maps/demo1.bsp); for
// Quake 2 a pak0.pak with a generated colormap, the same console background
// as a PCX and the same textures as .wal files of two units, and the
// start-up scripts config.cfg and autoexec.cfg with lines that lumafix
// rewrites. None of it is game data.
#pragma once

#include <string>
#include <vector>

namespace lumafix::demo {

enum class DemoGame { kQuake1, kQuake2, kHexen2 };

// The names of the files WriteDemoGame writes for the game, in the order
// it writes them.
std::vector<std::string> DemoGameFiles(DemoGame game);

// Writes the game's files into the existing directory `dir`; false when
// one cannot be written.
bool WriteDemoGame(const std::string& dir, DemoGame game);

}  // namespace lumafix::demo
