#include "settings/command_line.h"

#include "driver/console.h"
#include "driver/dos_name.h"
#include "driver/files.h"
#include "driver/text_input.h"
#include "settings/settings.h"

namespace lumafix {

void ReadIniSettings(File& ini, SettingsState& state) {
  state.caption = ReadTextItem(ini);
  for (double* field : FieldsInOrder(state.settings)) {
    *field = ReadNumberItem(ini);
  }
}

std::string CommandLineText(const std::vector<std::string>& arguments) {
  std::string joined;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) joined += ' ';
    joined += arguments[i];
  }
  const std::size_t start = joined.find_first_not_of(' ');
  return start == std::string::npos ? "" : UpperAscii(joined.substr(start));
}

StepResult ReadCommandLineSettings(std::string_view command_line,
                                   SettingsState& state) {
  std::string command_text(command_line);
  if (command_text.empty()) return StepResult::kDone;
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
    return StepResult::kRefused;
  }
  File ini = OpenTextInput(command_text);
  ReadIniSettings(ini, state);
  CloseFile(ini);
  return StepResult::kDone;
}

}  // namespace lumafix
