// The preview's printed lines: a title with the game and its settings, then
// what the transform does to the palette in a few figures, in a player's
// words (a palette entry is a colour): colours at 255 in some channel, pure
// white colours, the darkest colour that is not pure black, and the mean
// brightness (the mean of each colour's Rec. 601 luma), for the stock
// palette and the brightened one.
#pragma once

#include <string>

#include "palette/palette_io.h"
#include "preview/game_drawing.h"

namespace lumafix {

struct Settings;

struct PaletteFigures {
  int at_255 = 0;    // entries with 255 in some channel
  int white = 0;     // entries 255, 255, 255
  int darkest = -1;  // the darkest entry that is not 0, 0, 0; -1 for none
  double mean_luma = 0;
};

PaletteFigures FiguresOf(const PaletteBytes& palette);

// The title: the game by name and the settings in the dialogue's words,
// numbers in the number text form, the parts apart by a middle dot, as in
// "Quake 1 · intensity 1.5 · gamma .95 · allowsat 3 (some) · fullbrights
// brightened".
// For Quake 2, the engine the player runs and the renderer that draws stand
// after the game, with what lumafix writes for it and, where it writes
// nothing, what the renderer draws with of its own: "Quake 2 · original
// engine: vid_gamma .8, gl_modulate 2 in config.cfg, intensity 1.5 in
// ref_gl.dll · intensity 2 · ...", "Quake 2 · Yamagi Quake II, GL3
// renderer: vid_gamma 1.25 in autoexec.cfg; its own gl3_intensity 1.5 on
// walls, gl3_intensity_2D 1.5 on pictures · ...". `drawing` is not used
// for the other games.
std::string TitleOf(const Settings& settings, const GameDrawing& drawing);

// The title's words that the tiles of a contact sheet share, all but the
// intensity and the gamma ("Quake 1 · allowsat 3 (some) · fullbrights
// brightened"), and those two alone ("intensity 1.5 · gamma .95").
std::string SharedTitleOf(const Settings& settings, const GameDrawing& drawing);
std::string IntensityAndGammaOf(const Settings& settings);

// The lines printed: the title, then the figures of both palettes, each
// line ending in "\n".
std::string FiguresText(const Settings& settings, const GameDrawing& drawing,
                        const PaletteBytes& stock, const PaletteBytes& bright);

}  // namespace lumafix
