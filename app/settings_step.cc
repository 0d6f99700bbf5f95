#include "app/settings_step.h"

#include "driver/console.h"
#include "driver/files.h"
#include "palette/data_file.h"
#include "settings/command_line.h"
#include "settings/dialogue.h"
#include "settings/settings.h"

namespace lumafix {

StepResult RunSettingsStep(std::string_view command_text,
                           SettingsState& state) {
  if (FindFile(kDataFileName) != kDataFileName) {
    PrintText("Cannot find LUmafix.dat");
    EndLine();
    return StepResult::kRefused;
  }
  // The data file stays open across the dialogue.
  File data = OpenBinary(kDataFileName);
  const SettingsBlock saved = ReadSettingsBlock(data);
  state.settings = DecodeSettingsBlock(saved);

  state.batch_mode = false;
  if (ReadCommandLineSettings(command_text, state) == StepResult::kRefused) {
    return StepResult::kRefused;
  }
  if (!state.batch_mode) RunDialogue(state);

  SaveSettingsBlock(data, state.settings, saved);
  CloseFile(data);
  return StepResult::kDone;
}

}  // namespace lumafix
