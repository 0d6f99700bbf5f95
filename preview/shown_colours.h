// The colours a game shows its pictures and its walls in, for a palette.
// Quake 1 and Hexen 2 show the palette as it is: lumafix's settings are all
// in it. Quake 2 takes its gamma in the engine (vid_gamma) and its
// renderer's intensity over the wall textures: the preview draws it as the
// original engine draws, whose gamma table is applied to pictures and
// walls alike, after the intensity for walls. The ports (Yamagi Quake II,
// q2pro) are given values of their own that look the same.
#pragma once

#include <array>
#include <cstdint>

#include "palette/palette_io.h"

namespace lumafix {

struct Settings;

// The original Quake 2 engine's gamma table for vid_gamma `gamma`: index i
// becomes 255 * ((i + .5) / 255.5)^gamma + .5, truncated to a whole number
// and kept within 0 to 255. Gamma 1 changes nothing.
std::array<std::uint8_t, 256> Quake2GammaTable(double gamma);

// Its texture intensity: index i becomes i * intensity, truncated, at most
// 255.
std::array<std::uint8_t, 256> Quake2IntensityTable(double intensity);

struct ShownColours {
  PaletteBytes pictures;  // the game's pictures (the console background)
  PaletteBytes walls;     // its wall textures
};

// How the game shows `palette`, the palette lumafix writes for `settings`:
// for Quake 2, pictures through the gamma table of settings.gamma, walls
// through the intensity settings.ref_gl_intensity (the renderer's shipped
// intensity when it is 0, which leaves the renderer alone) and then that
// table; for the other games, the palette.
ShownColours ShownBrightened(const PaletteBytes& palette,
                             const Settings& settings);

// How the game as it ships shows its stock palette: for Quake 2, vid_gamma
// 1 and the renderer's shipped intensity.
ShownColours ShownStock(const PaletteBytes& stock, const Settings& settings);

}  // namespace lumafix
