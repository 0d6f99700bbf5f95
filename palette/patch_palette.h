// What lumafix writes for a set of settings, computed in one place for
// lumafix and its preview: the game profile, the game's stock palette from
// LUMAFIX.DAT, and the brightened palette the transform makes of it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "palette/game_profile.h"
#include "palette/own_archive.h"
#include "palette/palette_io.h"

namespace lumafix {

class Directory;
class File;
class RunError;
struct Settings;

struct PatchPalette {
  GameProfile profile;
  PaletteBytes stock{};
  PaletteBytes bright{};  // entry 255 as in the stock palette
  // How the archives made from the data file's template are told apart.
  OwnArchiveTest own_archive;
};

// Why lumafix cannot write a patch palette for the settings from the open
// data file, as the line that refuses the run: a game number other than 1,
// 2 and 3, which would be given another game's palette ("Game 11 is not 1
// (Quake), 2 (Quake 2) or 3 (Hexen 2)"); a data file shorter than its
// layout, or whose template for the game has a directory that is not a
// patch archive's ("LUMAFIX.DAT is damaged: build it again with
// lumafix-mkdat"); a data file without the game ("LUMAFIX.DAT holds no
// Quake 1 data: build it from your game with lumafix-mkdat"). Where the
// folder `directory` (named `folder_name`) holds another game, `way_out`
// says which game to choose (AnotherGameHint), and the line leaves out the
// advice to build the data from this folder's game, which would give the
// wrong game's. Nothing when it can.
struct PatchPaletteRefusal {
  std::optional<std::string> way_out;  // shown before the line
  std::string line;
};
std::optional<PatchPaletteRefusal> WhyNoPatchPalette(
    File& data, const Settings& settings, const Directory& directory,
    std::string_view folder_name);

// The line that refuses a data file without the settings' game ("LUMAFIX.DAT
// holds no Quake 1 data: build it from your game with lumafix-mkdat").
std::string NoGameDataLine(const Settings& settings);

// The stages of ComputePatchPalette, for a caller that tells where an error
// arose.
enum class PaletteStage { kProfile, kRead, kTransform };

// The profile, read and transform for `settings` from the open data file,
// and the test for the patch archives made from its template.
// Nothing when the data file holds no data for the settings' game
// (DataFileHoldsGame). `entering` hears of each stage before it begins. A
// failing read raises the files layer's RunError, a failing transform
// "Division by zero" or "Overflow" (transform.h) whose reason says, in the
// player's words, which setting causes it (WhyTheTransformStops).
std::optional<PatchPalette> ComputePatchPalette(
    File& data, const Settings& settings,
    const std::function<void(PaletteStage)>& entering = nullptr);

// How a preview names the error that stops the transform: the report in
// quotes, then its reason where it has one ("\"Overflow\": ...").
std::string TransformStopWords(const RunError& error);

}  // namespace lumafix
