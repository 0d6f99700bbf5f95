#include "settings/command_line.h"

#include <optional>

#include "driver/console.h"
#include "driver/directory.h"
#include "driver/dos_name.h"
#include "driver/files.h"
#include "driver/printable_name.h"
#include "driver/text_input.h"
#include "driver/transaction.h"
#include "settings/settings.h"

namespace lumafix {

namespace {}  // namespace

void ReadIniSettings(File& ini, SettingsState& state) {
  state.caption = ReadTextItem(ini);
  for (double* field : FieldsInOrder(state.settings)) {
    *field = ReadNumberItem(ini);
  }
}

std::string TypedCommandLine(const std::vector<std::string>& arguments) {
  std::string joined;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) joined += ' ';
    joined += arguments[i];
  }
  const std::size_t start = joined.find_first_not_of(' ');
  return start == std::string::npos ? "" : joined.substr(start);
}

SettingsSource ParseCommandText(std::string_view command_line) {
  SettingsSource source;
  if (command_line.empty()) return source;
  const std::string command_text = UpperAscii(command_line);
  source.kind = SettingsSource::Kind::kIniFile;
  source.text = command_text;
  source.typed_name = command_line;
  if (command_text.front() == '#') {
    source.kind = SettingsSource::Kind::kInline;
    source.batch_mode = true;
    source.text = command_text.substr(1);
  } else if (command_text.front() == '[') {
    source.kind = SettingsSource::Kind::kInline;
  }
  if (source.kind == SettingsSource::Kind::kInline) {
    source.typed_name = kIniName;
  }
  return source;
}

namespace {

// Replaces LUMAFIX.INI with the one line `line`, written in full under a
// name of its own first: a run stopped on the way leaves the INI file as it
// was, never empty, and a second name of it (a hard link) is not written
// through. A read-only INI file is refused, as a write into it would be; a
// link in its place (to a file, to nothing) is the player's refusal line.
std::optional<std::string> WriteIniFile(Directory& directory,
                                        std::string_view line) {
  if (auto refusal = LinkRefusal(directory, kIniName)) return refusal;
  const std::string ini = directory.NameOnDisk(kIniName);
  if (!ini.empty()) CheckWritableInPlace(directory, ini);
  const std::string temporary = directory.CreatedName(kNewIniName);
  Transaction transaction;
  transaction.AddTemporary(directory, temporary,
                           ini.empty() ? directory.CreatedName(kIniName) : ini);
  File file = OpenTextOutput(directory, temporary);
  WriteText(file, line);
  WriteLineEnd(file);
  if (!ini.empty()) KeepOwnerAndMode(file, directory, ini);
  SyncFile(file);
  CloseFile(file);
  transaction.Stage(
      {&directory,
       ini.empty() ? StagedChange::How::kInstall : StagedChange::How::kReplace,
       temporary,
       ini.empty() ? directory.CreatedName(kIniName) : ini,
       0,
       {},
       0});
  transaction.Commit();
  return std::nullopt;
}

}  // namespace

StepResult ReadCommandLineSettings(Directory& directory,
                                   std::string_view command_line,
                                   SettingsState& state) {
  const SettingsSource source = ParseCommandText(command_line);
  if (source.kind == SettingsSource::Kind::kSaved) return StepResult::kDone;
  state.caption = source.text;
  state.batch_mode = source.batch_mode;
  std::string ini_name = source.text;
  if (source.kind == SettingsSource::Kind::kInline) {
    if (const auto refusal = WriteIniFile(directory, source.text)) {
      PrintLine(*refusal);
      return StepResult::kRefused;
    }
    ini_name = kIniName;
  }

  if (FindFile(directory, ini_name) != ini_name) {
    PrintLine(PrintableName(source.typed_name) + " not found");
    return StepResult::kRefused;
  }
  File ini = OpenTextInput(directory, ini_name);
  ReadIniSettings(ini, state);
  CloseFile(ini);
  return StepResult::kDone;
}

}  // namespace lumafix
