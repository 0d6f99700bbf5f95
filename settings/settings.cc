#include "settings/settings.h"

#include <bit>

#include "driver/console.h"
#include "driver/files.h"
#include "driver/number.h"
#include "driver/run_error.h"
#include "palette/game_profile.h"
#include "settings/command_line.h"
#include "settings/dialogue.h"

namespace lumafix {

namespace {

constexpr std::size_t kFieldCount = 7;

}  // namespace

std::array<double*, 7> FieldsInOrder(Settings& s) {
  return {&s.game,  &s.ref_gl_intensity, &s.gl_modulate, &s.intensity,
          &s.gamma, &s.allowsat,         &s.fullbright};
}

std::array<std::uint8_t, kSettingsBlockSize> EncodeSettingsBlock(
    const Settings& settings) {
  Settings copy = settings;
  std::array<std::uint8_t, kSettingsBlockSize> block{};
  std::size_t at = 0;
  for (const double* field : FieldsInOrder(copy)) {
    const auto bits = std::bit_cast<std::uint64_t>(*field);
    for (int i = 0; i < 8; ++i) {
      block[at++] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
  }
  return block;
}

Settings DecodeSettingsBlock(std::span<const std::uint8_t> block) {
  Settings settings;
  std::size_t at = 0;
  for (double* field : FieldsInOrder(settings)) {
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) {
      bits |= static_cast<std::uint64_t>(block[at++]) << (8 * i);
    }
    *field = std::bit_cast<double>(bits);
  }
  return settings;
}

void ApplyIdealPresets(SettingsState& state) {
  Settings& s = state.settings;
  s.fullbright = 1;
  state.caption = "Default Ideal Settings";
  if (s.game == 2) {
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

void RunSettingsStep(SettingsState& state, GameProfile& profile) {
  if (FindFile("LUMAFIX.DAT") != "LUMAFIX.DAT") {
    PrintText("Cannot find LUmafix.dat");
    EndLine();
    EndRefused();
  }
  File data = OpenBinary("LUMAFIX.DAT");
  std::vector<std::uint8_t> block = ReadBytes(data, kSettingsBlockPos, 8);
  for (std::size_t i = 1; i < kFieldCount; ++i) {
    const std::vector<std::uint8_t> field = ReadBytes(data, std::nullopt, 8);
    block.insert(block.end(), field.begin(), field.end());
  }
  state.settings = DecodeSettingsBlock(block);

  state.batch_mode = false;
  ReadCommandLineSettings(state);
  if (!state.batch_mode) RunDialogue(state);

  // A write that fails part-way (a full disk) is undone by writing the old
  // block back, so that the file holds the old settings or the new ones,
  // never a mix.
  try {
    WriteBytes(data, kSettingsBlockPos, EncodeSettingsBlock(state.settings));
  } catch (const RunError&) {
    try {
      CloseFile(data);
      File again = OpenBinary("LUMAFIX.DAT");
      WriteBytes(again, kSettingsBlockPos, block);
      CloseFile(again);
    } catch (const RunError&) {
      // Whatever could be put back is back; the first failure is reported.
    }
    throw;
  }
  CloseAllFiles();
  SetFullbrightStart(state.settings, profile);
}

}  // namespace lumafix
