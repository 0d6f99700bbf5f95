/*
 * Turns the settings' game into the positions and sizes used to read LUMAFIX.DAT and to place the
 * palette in the archive. Two lookups are chained: the game's facts name the game whose data it
 * borrows, and that game's facts give the lump and the name.
 */
#include "palette/game_profile.h"

#include <algorithm>

#include "datafile/data_file.h"
#include "settings/game.h"
#include "settings/settings.h"

namespace lumafix {

GameProfile SelectGameProfile(const Settings& settings) {
  GameProfile profile;
  switch (FactsOf(GameOf(settings.game)).data_of) {
    case Game::kQuake2:
      profile.template_pos = kQuake2TemplatePos;
      profile.template_size = kQuake2TemplateSize;
      profile.palette_pos = kQuake2PalettePos;
      profile.archive_palette_pos = kQuake2ArchivePalettePos;
      break;
    case Game::kQuake1:
      profile.template_pos = kSmallTemplatePos;
      profile.template_size = kSmallTemplateSize;
      profile.palette_pos = kQuake1PalettePos;
      profile.archive_palette_pos = kSmallArchivePalettePos;
      break;
    default:
      profile.template_pos = kSmallTemplatePos;
      profile.template_size = kSmallTemplateSize;
      profile.palette_pos = kHexen2PalettePos;
      profile.archive_palette_pos = kSmallArchivePalettePos;
      break;
  }
  // This goes by the chosen game itself, not by the one whose data it borrows: an unknown game
  // takes Hexen 2's positions but its own start of 0.
  profile.fullbright_start = FullbrightStart(settings);
  profile.palette_lump = FactsOf(FactsOf(GameOf(settings.game)).data_of).palette_lump;
  return profile;
}

int FullbrightStart(const Settings& settings) {
  // 257 lies past the last of the palette's 256 entries, so no entry is left out.
  if (settings.fullbright != 0) return 257;
  return FactsOf(GameOf(settings.game)).fullbright_start;
}

std::string ProfileGameName(const Settings& settings) {
  return FactsOf(FactsOf(GameOf(settings.game)).data_of).name;
}

bool DataFileHoldsGame(File& data, const GameProfile& profile) {
  // The length read here must not exceed that of `pack`, because std::equal walks `pack` for as
  // many bytes as `header` has.
  const std::vector<std::uint8_t> header =
      ReadBytes(data, profile.template_pos, 4);
  const std::vector<std::uint8_t> palette =
      ReadBytes(data, profile.palette_pos, kPaletteSize);
  const std::uint8_t pack[] = {'P', 'A', 'C', 'K'};
  return std::equal(header.begin(), header.end(), std::begin(pack)) &&
         std::any_of(palette.begin(), palette.end(),
                     [](std::uint8_t b) { return b != 0; });
}

}  // namespace lumafix
