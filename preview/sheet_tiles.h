// The nine tiles of the contact sheet: settings around the chosen ones
// (intensity x .75, x 1 and x 1.25 across, gamma - .1, + 0 and + .1 down),
// the lumafix command that installs each, and the palette lumafix would
// write for it, computed by the one function lumafix uses.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "palette/own_archive.h"
#include "palette/palette_io.h"
#include "preview/game_drawing.h"
#include "settings/settings.h"

namespace lumafix {

class File;

inline constexpr int kSheetColumns = 3;
inline constexpr int kSheetRows = 3;
inline constexpr int kSheetTiles = kSheetColumns * kSheetRows;

// The smallest intensity and gamma a tile is given: what the steps would
// take to 0 or below is this instead.
inline constexpr double kSheetFloor = 0.05;

// The intensity of column 0, 1 or 2: `given` x .75, as given, x 1.25; the
// gamma of row 0, 1 or 2: `given` - .1, as given, + .1 (lower gamma is
// lighter: the lighter row comes first). Each changed value is rounded to
// two decimals and no smaller than kSheetFloor. Both throw Refusal when the
// value is beyond the largest number lumafix reads.
double SheetIntensity(double given, int column);
double SheetGamma(double given, int row);

// The nine settings, left to right and top to bottom: the tile in column
// c and row r is at 3 * r + c, the middle one (4) the settings as given.
// Only the intensity and the gamma differ from `given`; throws Refusal as
// SheetIntensity and SheetGamma do.
std::array<Settings, kSheetTiles> NineSettings(const Settings& given);

// The batch command that installs `settings`, with the caption "sheet",
// for the Quake 2 engine `named` when it is given (the player named it:
// nothing beside the game may tell it), as the command line takes it:
// lumafix "#sheet,1,0,1,1.9,.85,3,1", lumafix --engine yamagi
// "#sheet,2,0,2,2,.8,1,1".
std::string SheetCommand(const Settings& settings,
                         const EngineFacts* named = nullptr);

// The line of a tile's command in the sheet's numbered list, and on
// standard output: its number, 1 to 9 in NineSettings' order, then the
// command ("5. lumafix ...").
std::string NumberedCommand(std::size_t index, const std::string& command);

struct SheetTile {
  Settings settings;
  std::string command;  // SheetCommand
  // The palette lumafix writes for the tile; nothing when its settings
  // stop lumafix.
  std::optional<PaletteBytes> bright;
  // Then the words that say so: "These settings stop lumafix with
  // "Division by zero": intensity 0 cannot be used: choose one above 0",
  // "lumafix refuses these settings: gamma 200.1 cannot be used with
  // Yamagi Quake II: ...".
  std::string stop;
};

struct SheetTiles {
  std::array<SheetTile, kSheetTiles> tiles;  // in NineSettings' order
  PaletteBytes stock{};
  // How lumafix's own patch archives are told from the game's.
  OwnArchiveTest own_archive;
};

// The tiles for the settings around `given`, from the open data file, for
// the game `drawing` draws (its commands name the engine where the player
// named it; a tile whose gamma the engine cannot take stops lumafix);
// nothing when it holds no data for the game. Throws Refusal as
// NineSettings does, and with the middle tile's words when every tile's
// settings stop lumafix; a failing read raises the files layer's RunError.
std::optional<SheetTiles> ComputeSheetTiles(File& data, const Settings& given,
                                            const GameDrawing& drawing);

}  // namespace lumafix
