#include "app/settings_step.h"

#include "datafile/data_file.h"
#include "driver/console.h"
#include "driver/directory.h"
#include "driver/files.h"
#include "settings/command_line.h"
#include "settings/dialogue.h"
#include "settings/game.h"
#include "settings/quake2_engine.h"
#include "settings/setting_words.h"
#include "settings/settings.h"

namespace lumafix {

StepResult RunSettingsStep(Directory& directory, std::string_view command_text,
                           SettingsState& state) {
  if (FindFile(directory, kDataFileName) != kDataFileName) {
    PrintLine("Cannot find LUmafix.dat");
    ShowDiagnostic("build LUMAFIX.DAT from your game with lumafix-mkdat");
    return StepResult::kRefused;
  }
  // The data file stays open across the dialogue.
  File data = OpenBinary(directory, kDataFileName);
  if (IsShorterThanLayout(data)) {
    PrintLine(kDamagedDataFile);
    return StepResult::kRefused;
  }
  const SettingsBlock saved = ReadSettingsBlock(data);
  state.settings = DecodeSettingsBlock(saved);

  state.batch_mode = false;
  if (ReadCommandLineSettings(directory, command_text, state) ==
      StepResult::kRefused) {
    return StepResult::kRefused;
  }
  if (!state.batch_mode) RunDialogue(state);
  // A typo in the game number, or a gamma the chosen Quake 2 engine cannot
  // take, would overwrite the player's good settings with ones that no run
  // can use.
  const Settings& settings = state.settings;
  for (const auto& refusal :
       {UnknownGameRefusal(settings.game),
        FactsOf(GameOf(settings.game)).quake2_rules
            ? WhyNotForEngine(FactsOf(state.engine), settings)
            : std::nullopt}) {
    if (refusal) {
      PrintLine(*refusal);
      return StepResult::kRefused;
    }
  }

  SaveSettingsBlock(directory, data, state.settings, saved);
  CloseFile(data);
  return StepResult::kDone;
}

}  // namespace lumafix
