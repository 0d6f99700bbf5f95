// lumafix-preview: what lumafix would do with a set of settings, before it
// is done. Run in a game's data directory, it computes the palette exactly
// as lumafix would, then writes a PNG (the game's picture and its own wall
// textures stock and brightened, both palettes, the transform's curve) and
// prints a few figures; Quake 2 as the player's engine and renderer draw
// it. With --sheet it draws a contact sheet instead, the picture under nine
// settings around the chosen ones, and prints their commands. It writes
// nothing but that one file.
//
//   lumafix-preview [SETTINGS] [--picture LUMP] [--map NAME]
//                   [--engine NAME] [--renderer NAME] [--sheet] [-o FILE]
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace lumafix::preview {

// The lump shown when --picture names none: the console background the game
// ships.
std::string DefaultPicture(double game);

// Runs the program with the arguments after its name; returns the exit code:
// 0 done, 1 bad input (nothing written), 2 bad usage.
int RunPreview(const std::vector<std::string>& arguments, std::ostream& out,
               std::ostream& err);

}  // namespace lumafix::preview
