/*
 * Lists the settings record's fields for storage and fills in presets, choosing by the game's
 * quake2_rules, so an unknown game number takes the other games' values.
 */
#include "settings/settings.h"

#include "driver/number.h"
#include "settings/game.h"

namespace lumafix {

std::array<double*, kSettingsFieldCount> FieldsInOrder(Settings& s) {
  // These point into `s`, so they can be used only while it lives.
  return {&s.game,  &s.ref_gl_intensity, &s.gl_modulate, &s.intensity,
          &s.gamma, &s.allowsat,         &s.fullbright};
}

void ApplyPresetValues(Settings& s, Game preset_game) {
  s.fullbright = 1;
  if (FactsOf(preset_game).quake2_rules) {
    s.ref_gl_intensity = 1;
    s.gl_modulate = 2;
    s.intensity = 2;
    s.gamma = NumberFromText(".8");
    s.allowsat = 1;
  } else {
    s.intensity = NumberFromText("1.5");
    s.gamma = NumberFromText(".95");
    s.allowsat = 3;
  }
}

void ApplyIdealPresets(SettingsState& state) {
  ApplyPresetValues(state.settings, GameOf(state.settings.game));
  state.caption = "Default Ideal Settings";
}

}  // namespace lumafix
