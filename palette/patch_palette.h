// What lumafix writes for a set of settings, computed in one place for
// lumafix and its preview: the game profile, the game's stock palette from
// LUMAFIX.DAT, and the brightened palette the transform makes of it.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "palette/game_profile.h"
#include "palette/own_archive.h"
#include "palette/palette_io.h"

namespace lumafix {

class File;
struct Settings;

struct PatchPalette {
  GameProfile profile;
  PaletteBytes stock{};
  PaletteBytes bright{};  // entry 255 as in the stock palette
  // How the archives made from the data file's template are told apart.
  OwnArchiveTest own_archive;
};

// Why the open data file cannot give the patch palette for the settings, as
// the line that refuses the run: it is shorter than its layout, or the
// game's template has a directory that is not a patch archive's
// ("LUMAFIX.DAT is damaged: build it again with lumafix-mkdat"), or it
// holds no data for the game ("LUMAFIX.DAT holds no Quake 1 data: build it
// from your game with lumafix-mkdat"). Nothing when it can.
std::optional<std::string> DataFileFault(File& data, const Settings& settings);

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

}  // namespace lumafix
