// What the transform does to a palette, in a few figures: entries at 255 in
// some channel, pure white entries, the darkest entry that is not black,
// and the mean brightness (Rec. 601 luma), for the stock palette and the
// brightened one.
#pragma once

#include <string>

#include "palette/palette_io.h"

namespace lumafix {

struct Settings;

struct PaletteFigures {
  int at_255 = 0;    // entries with 255 in some channel
  int white = 0;     // entries 255, 255, 255
  int darkest = -1;  // the darkest entry that is not 0, 0, 0; -1 for none
  double mean_luma = 0;
};

PaletteFigures FiguresOf(const PaletteBytes& palette);

// The lines printed: the settings in the number text form, then the figures
// of both palettes, each line ending in "\n".
std::string FiguresText(const Settings& settings, const PaletteBytes& stock,
                        const PaletteBytes& bright);

}  // namespace lumafix
