// The settings record that every colour decision comes from, the "Default
// Ideal Settings", and the settings step: load the record from LUMAFIX.DAT,
// take the command line or INI file, ask the user unless in batch mode, and
// save the record back.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace lumafix {

struct GameProfile;

// Seven doubles, in this order in the data file and in INI files. Nothing is
// range-checked; the record starts from what the previous run saved.
struct Settings {
  double game = 0;              // 1 Quake 1, 2 Quake 2, 3 Hexen 2
  double ref_gl_intensity = 0;  // 0 leaves ..\REF_GL.DLL alone
  double gl_modulate = 0;       // Quake 2's "set gl_modulate"; 1 no change
  double intensity = 0;         // brightness multiplier; 1 no change
  double gamma = 0;             // below 1 is lighter; Quake 2's vid_gamma
  double allowsat = 0;          // 1 no, 2 little, 3 some, 4 allow saturation
  double fullbright = 0;        // 0 leaves the fullbright colours alone
};

// The seven fields in their stored order.
std::array<double*, 7> FieldsInOrder(Settings& settings);

// The settings step's working state.
struct SettingsState {
  Settings settings;
  // The line under the banner on the summary screen.
  std::string caption;
  // Set by a command line beginning with "#": no dialogue.
  bool batch_mode = false;
};

// The "Default Ideal Settings" for the state's game; prints nothing.
void ApplyIdealPresets(SettingsState& state);

// Loads the settings block of LUMAFIX.DAT, applies the command line or INI
// file, runs the dialogue unless in batch mode, saves the block and sets the
// profile's fullbright_start. Without LUMAFIX.DAT prints
// "Cannot find LUmafix.dat" and ends (exit code 1).
void RunSettingsStep(SettingsState& state, GameProfile& profile);

}  // namespace lumafix

namespace lumafix {

// The 56-byte settings block: the seven fields in order, 8 bytes each,
// little-endian IEEE 754, taken and given byte for byte.
inline constexpr std::size_t kSettingsBlockSize = 56;
std::array<std::uint8_t, kSettingsBlockSize> EncodeSettingsBlock(
    const Settings& settings);
Settings DecodeSettingsBlock(std::span<const std::uint8_t> block);

}  // namespace lumafix
