#include "palette/game_profile.h"

#include "settings/settings.h"

namespace lumafix {

void SelectGameProfile(const Settings& settings, GameProfile& profile) {
  if (settings.game == 2) {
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
  if (settings.game == 1) profile.palette_pos = kQuake1PalettePos;
}

void SetFullbrightStart(const Settings& settings, GameProfile& profile) {
  if (settings.fullbright != 0) {
    profile.fullbright_start = 257;
    return;
  }
  if (settings.game == 1) {
    profile.fullbright_start = 224;
  } else if (settings.game == 2) {
    profile.fullbright_start = 208;
  } else if (settings.game == 3) {
    profile.fullbright_start = 240;
  } else {
    profile.fullbright_start = 0;
  }
}

}  // namespace lumafix
