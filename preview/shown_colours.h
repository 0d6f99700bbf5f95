// The colours a game shows its pictures and its walls in, for a palette.
// Quake 1 and Hexen 2 show the palette as it is: lumafix's settings are all
// in it. Quake 2 takes its gamma in the engine (vid_gamma) and an
// intensity over the wall textures, each renderer by its own formula at 8
// bits, which this module holds: v is a palette channel (0 to 255), vg the
// vid_gamma the engine reads, I an intensity.
//   original GL  pictures G_vg(v), walls G_vg(min(255, floor(v * I)))
//   Yamagi GL3   round(255 * min(1, v / 255 * I)^(1 / vg)), I its
//                gl3_intensity_2D on pictures, gl3_intensity on walls
//   Yamagi GL1   pictures R(v), walls R(min(255, floor(v * I))), R the
//                display's ramp round(255 * (v / 255)^(1 / vg))
//   Yamagi soft  G_(2.1 - vg)(v), pictures and walls alike
//   q2pro        pictures v (G_vg(v) where told to), walls
//                min(255, round(G_vg(v) * I))
// where G_g(v) = floor(255 * ((v + .5) / 255.5)^g + .5), kept within 0 to
// 255, is the original's gamma table.
#pragma once

#include <array>
#include <cstdint>

#include "palette/palette_io.h"
#include "preview/game_drawing.h"

namespace lumafix {

struct Settings;

using ChannelTable = std::array<std::uint8_t, 256>;

// The original engine's gamma table G_gamma. Gamma 1 changes nothing.
ChannelTable Quake2GammaTable(double gamma);

// Its texture intensity: index i becomes i * intensity, truncated, at most
// 255. Intensity 1 changes nothing.
ChannelTable Quake2IntensityTable(double intensity);

// q2pro's intensity: i * intensity rounded to the nearest, at most 255.
ChannelTable RoundedIntensityTable(double intensity);

// Yamagi's GL renderers: round(255 * min(1, i / 255 * intensity)^(1 /
// vid_gamma)). Intensity 1 and vid_gamma 1 change nothing.
ChannelTable PowerTable(double intensity, double vid_gamma);

struct ShownColours {
  PaletteBytes pictures;  // the game's pictures (the console background)
  PaletteBytes walls;     // its wall textures
};

// How `renderer` shows `palette` when it draws with `values`.
ShownColours ShownBy(const PaletteBytes& palette,
                     const RendererDrawing& renderer,
                     const DrawnValues& values);

// How the game shows `palette`, the palette lumafix writes for `settings`:
// by the renderer of `drawing` with BrightenedValues; for the other games,
// the palette.
ShownColours ShownBrightened(const PaletteBytes& palette,
                             const Settings& settings,
                             const GameDrawing& drawing);

// How the game as it ships shows its stock palette: with StockValues.
ShownColours ShownStock(const PaletteBytes& stock, const GameDrawing& drawing);

}  // namespace lumafix
