// The settings record that every colour decision comes from, and the
// "Default Ideal Settings". Where the record is stored is the data file's
// business (datafile/data_file.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace lumafix {

// Seven doubles, in this order in the data file and in INI files. Nothing is
// range-checked; the record starts from what the previous run saved. For
// Quake 2 three of them also go to the engine, each engine taking them into
// variables of its own: the engine table (quake2_engine.h) says which.
struct Settings {
  // 1 Quake 1, 2 Quake 2, 3 Hexen 2 (game.h).
  double game = 0;
  // Quake 2's renderer intensity, 1 no change: the original engine's default
  // written into ..\REF_GL.DLL, a port's own variables (Yamagi Quake II's
  // gl1_intensity and gl3_intensity, q2pro's intensity) set in its
  // scripts. 0 leaves the library alone and sets none of them.
  double ref_gl_intensity = 0;
  // Quake 2's modulation of lit surfaces, 1 no change: gl_modulate in the
  // scripts (Yamagi Quake II's r_modulate). 0 sets none and keeps the
  // player's lines of it.
  double gl_modulate = 0;
  // The palette's brightness multiplier; 1 no change.
  double intensity = 0;
  // The palette's gamma, below 1 is lighter. For Quake 2 also vid_gamma in
  // the scripts: as it is for the original engine and q2pro, 1/gamma
  // rounded to hundredths for Yamagi Quake II, whose renderers raise a
  // colour to the power 1/vid_gamma.
  double gamma = 0;
  // 1 no, 2 little, 3 some, 4 allow saturation.
  double allowsat = 0;
  // 0 leaves the fullbright colours alone.
  double fullbright = 0;
};

inline constexpr std::size_t kSettingsFieldCount = 7;

// The seven fields in their stored order.
std::array<double*, kSettingsFieldCount> FieldsInOrder(Settings& settings);

enum class Quake2Engine : std::uint8_t;

// The settings step's working state.
struct SettingsState {
  Settings settings;
  // The line under the banner on the summary screen.
  std::string caption;
  // Set by a command line beginning with "#": no dialogue.
  bool batch_mode = false;
  // The Quake 2 engine the settings are for (quake2_engine.h): the
  // summary names a port, and its intensity question asks for the port's
  // own variables.
  Quake2Engine engine{};
};

enum class Game;

// The values of the "Default Ideal Settings" for `preset_game`: Quake 2's,
// or the other games'. The fields these presets leave alone (game, and for
// the other games ref_gl_intensity and gl_modulate) keep their values.
void ApplyPresetValues(Settings& settings, Game preset_game);

// The "Default Ideal Settings" for the state's game, with the caption
// "Default Ideal Settings"; prints nothing.
void ApplyIdealPresets(SettingsState& state);

}  // namespace lumafix
