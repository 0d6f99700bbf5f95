#include "palette/game_profile.h"

#include "palette/data_file.h"
#include "settings/game.h"
#include "settings/settings.h"

namespace lumafix {

void SelectGameProfile(const Settings& settings, GameProfile& profile) {
  if (GameOf(settings.game) == Game::kQuake2) {
    profile.template_size = kQuake2TemplateSize;
    profile.palette_pos = kQuake2PalettePos;
    profile.template_pos = kQuake2TemplatePos;
    profile.archive_palette_pos = kQuake2ArchivePalettePos;
    return;
  }
  profile.template_size = kSmallTemplateSize;
  profile.template_pos = kSmallTemplatePos;
  profile.palette_pos = kHexen2PalettePos;
  profile.archive_palette_pos = kSmallArchivePalettePos;
  if (GameOf(settings.game) == Game::kQuake1) {
    profile.palette_pos = kQuake1PalettePos;
  }
}

void SetFullbrightStart(const Settings& settings, GameProfile& profile) {
  if (settings.fullbright != 0) {
    profile.fullbright_start = 257;
    return;
  }
  switch (GameOf(settings.game)) {
    case Game::kQuake1:
      profile.fullbright_start = 224;
      break;
    case Game::kQuake2:
      profile.fullbright_start = 208;
      break;
    case Game::kHexen2:
      profile.fullbright_start = 240;
      break;
    case Game::kOther:
      profile.fullbright_start = 0;
      break;
  }
}

std::string ProfileGameName(const Settings& settings) {
  switch (GameOf(settings.game)) {
    case Game::kQuake1:
      return "Quake 1";
    case Game::kQuake2:
      return "Quake 2";
    default:
      return "Hexen 2";
  }
}

}  // namespace lumafix
