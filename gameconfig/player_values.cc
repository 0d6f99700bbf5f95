#include "gameconfig/player_values.h"

#include <algorithm>

#include "driver/directory.h"
#include "driver/dos_name.h"
#include "driver/run_error.h"
#include "driver/user_folders.h"
#include "gameconfig/script_backup.h"
#include "gameconfig/script_files.h"
#include "gameconfig/script_lines.h"

namespace lumafix {

namespace {

// Applies the setting lines of `name` in `directory` to `values`.
void ReadValues(const Directory& directory, const std::string& name,
                const EngineFacts& engine,
                const std::vector<std::string>& variables,
                const UndoRecord& record, std::vector<RecordedValue>& values) {
  try {
    ValueWatch watch({{&engine, variables}}, record);
    LineLimits limits;
    limits.words = false;
    ScriptLines lines(directory, name, limits);
    while (lines.Next()) {
      if (lines.whole()) watch.Take(lines.text());
    }
    lines.Close();
    watch.Apply(values);
  } catch (const RunError&) {
    // A script the player cannot read is one the engine cannot read
    // either.
  }
}

}  // namespace

std::vector<RecordedValue> PlayerValues(
    const EngineFacts& engine, const std::vector<std::string>& variables,
    const Directory& game, const UndoRecord* folder_record,
    const UserFolders& folders, const UndoRecord& record,
    const ScriptWatches* watched) {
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
      ReadValues(*home, script, engine, variables, record, values);
      continue;
    }
    const auto base = ScriptBaseOf(script);
    if (!base) {
      if (const std::string name = game.NameOnDisk(script); !name.empty()) {
        ReadValues(game, name, engine, variables, record, values);
      }
      continue;
    }
    bool made = false;
    if (const ValueWatch* seen =
            watched != nullptr ? watched->Players(*base, made) : nullptr) {
      seen->Apply(values);
    } else if (!made) {
      if (const auto players = PlayersScript(game, *base, folder_record)) {
        ReadValues(game, *players, engine, variables, record, values);
      }
    }
  }
  return values;
}

}  // namespace lumafix
