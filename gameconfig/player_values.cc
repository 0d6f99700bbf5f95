#include "gameconfig/player_values.h"

#include <algorithm>

#include "driver/directory.h"
#include "driver/dos_name.h"
#include "driver/run_error.h"
#include "driver/user_folders.h"
#include "gameconfig/script_backup.h"
#include "gameconfig/script_files.h"
#include "gameconfig/script_lines.h"
#include "gameconfig/setting_line.h"

namespace lumafix {

namespace {

// True when `line` holds a value lumafix wrote for any recorded engine: a
// run for another one may have left it.
bool LumafixWroteAny(const UndoRecord& record, std::string_view line,
                     const SettingLine& setting) {
  for (const Quake2Engine engine : record.Engines()) {
    const auto variable = VariableSetIn(FactsOf(engine), setting);
    if (variable &&
        HoldsValueLumafixWrote(record, engine, *variable, line, setting)) {
      return true;
    }
  }
  return false;
}

// Takes the setting lines of `name` in `directory` into `values`.
void ReadValues(const Directory& directory, const std::string& name,
                const EngineFacts& engine, const UndoRecord& record,
                std::vector<RecordedValue>& values) {
  try {
    ScriptLines lines(directory, name);
    while (lines.Next()) {
      if (!lines.whole()) continue;
      const auto setting = ReadSettingLine(lines.text());
      if (!setting) continue;
      const auto variable = VariableSetIn(engine, *setting);
      if (!variable) continue;
      for (RecordedValue& value : values) {
        if (value.variable != *variable) continue;
        if (!LumafixWroteAny(record, lines.text(), *setting)) {
          value.value = std::string(setting->value);
        }
      }
    }
    lines.Close();
  } catch (const RunError&) {
    // A script the player cannot read is one the engine cannot read
    // either.
  }
}

}  // namespace

std::vector<RecordedValue> PlayerValues(
    const EngineFacts& engine, const std::vector<std::string>& variables,
    const Directory& game, const UndoRecord* folder_record,
    const UserFolders& folders, const UndoRecord& record) {
  std::vector<RecordedValue> values;
  for (const std::string& variable : variables) {
    values.push_back({engine.engine, variable, ""});
  }
  std::optional<Directory> home;
  if (const auto folder = EngineHomeFolder(engine, folders)) {
    try {
      home = Directory::Read(*folder);
    } catch (const RunError&) {
      // A home folder that cannot be read holds nothing the engine reads.
    }
  }
  for (const std::string& script : StartupScripts(engine, folders)) {
    // The ports find only the name as they spell it in their home folder.
    if (home && std::find(home->names().begin(), home->names().end(), script) !=
                    home->names().end()) {
      ReadValues(*home, script, engine, record, values);
      continue;
    }
    for (const char* base : kScriptBases) {
      if (!SameNameIgnoringCase(script, std::string(base) + ".CFG")) continue;
      if (const auto players = PlayersScript(game, base, folder_record)) {
        ReadValues(game, *players, engine, record, values);
      }
      break;
    }
    const bool rewritten = std::any_of(
        std::begin(kScriptBases), std::end(kScriptBases), [&](const char* b) {
          return SameNameIgnoringCase(script, std::string(b) + ".CFG");
        });
    if (rewritten) continue;
    if (const std::string name = game.NameOnDisk(script); !name.empty()) {
      ReadValues(game, name, engine, record, values);
    }
  }
  return values;
}

}  // namespace lumafix
