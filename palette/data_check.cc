/*
 * Samples two places in LUMAFIX.DAT, the first four bytes of the chosen game's template and its
 * whole stock palette, and closes the file before judging either.
 */
#include "palette/data_check.h"

#include <algorithm>

#include "driver/files.h"
#include "driver/number.h"
#include "palette/game_profile.h"
#include "settings/settings.h"

namespace lumafix {

bool DataFileHoldsGame(const Settings& settings) {
  GameProfile profile;
  SelectGameProfile(settings, profile);
  File data = OpenBinaryReadOnly("LUMAFIX.DAT");
  const std::vector<std::uint8_t> header =
      ReadBytes(data, ToInt32(profile.template_pos), 4);
  const std::vector<std::uint8_t> palette =
      ReadBytes(data, ToInt32(profile.palette_pos), kPaletteSize);
  CloseFile(data);
  const std::uint8_t pack[] = {'P', 'A', 'C', 'K'};
  // The comparison takes its length from header, so the four bytes asked for above must not
  // outnumber pack.
  return std::equal(header.begin(), header.end(), std::begin(pack)) &&
         std::any_of(palette.begin(), palette.end(),
                     [](std::uint8_t b) { return b != 0; });
}

std::string ProfileGameName(const Settings& settings) {
  if (settings.game == 1) return "Quake 1";
  if (settings.game == 2) return "Quake 2";
  // Any number other than exactly 1 or 2 ends here.
  return "Hexen 2";
}

}  // namespace lumafix
