#include "settings/command_line.h"

#include <string>

#include "driver/console.h"
#include "driver/files.h"
#include "driver/run_error.h"
#include "settings/settings.h"

namespace lumafix {

void ReadCommandLineSettings(SettingsState& state) {
  std::string command_text = CommandLineText();
  if (command_text.empty()) return;
  state.caption = command_text;

  const char first = command_text.front();
  if (first == '#') {
    state.batch_mode = true;
    state.caption = command_text.substr(1);
  }
  if (first == '#' || first == '[') {
    File ini = OpenTextOutput("LUMAFIX.INI");
    WriteText(ini, state.caption);
    WriteLineEnd(ini);
    CloseFile(ini);
    command_text = "LUMAFIX.INI";
  }

  if (FindFile(command_text) != command_text) {
    PrintText(command_text + " not found");
    EndLine();
    EndRefused();
  }
  File ini = OpenTextInput(command_text);
  state.caption = ReadTextItem(ini);
  for (double* field : FieldsInOrder(state.settings)) {
    *field = ReadNumberItem(ini);
  }
  CloseFile(ini);
}

}  // namespace lumafix
