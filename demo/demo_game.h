// The demo's small synthetic game data directories, made so that the
// engines players run start on them and show the palette: for Quake 1
// pak0.pak with a generated palette (sixteen ramps of sixteen shades), its
// light table, the engines' check table, a console font, a console
// background of swatches and a start map holding a few wall textures of
// patterns, and pak1.pak with one text lump; for Hexen 2 the palette, a
// console background of the ramps and the map under Hexen 2's names; for
// Quake 2 a pak0.pak with the colormap, font and console background as the
// engines' PCX pictures and the textures as .wal files of two units, and
// the start-up scripts config.cfg and autoexec.cfg with lines that lumafix
// rewrites. None of it is game data, but for the 256-byte check table of
// the Quake 1 engines (gfx/pop.lmp), which they compare byte for byte.
#pragma once

#include <string>
#include <vector>

namespace lumafix::demo {

enum class DemoGame { kQuake1, kQuake2, kHexen2 };

// The console background of Quake 1 and Quake 2 is 320x200: palette colour
// i (0 to 254) fills the swatch at column i % 16 and row i / 16, each this
// many pixels wide and high, from the top left corner; below the sixteen
// rows, and in the place of the see-through 255, it is colour 0.
inline constexpr int kDemoSwatchWidth = 20;
inline constexpr int kDemoSwatchHeight = 11;

// The names of the files WriteDemoGame writes for the game, in the order
// it writes them.
std::vector<std::string> DemoGameFiles(DemoGame game);

// Writes the game's files into the existing directory `dir`; false when
// one cannot be written.
bool WriteDemoGame(const std::string& dir, DemoGame game);

}  // namespace lumafix::demo
