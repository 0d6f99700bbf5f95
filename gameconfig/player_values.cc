#include "gameconfig/player_values.h"

#include <algorithm>

#include "driver/directory.h"
#include "driver/dos_name.h"
#include "driver/run_error.h"
#include "driver/user_folders.h"
#include "gameconfig/line_filter.h"
#include "gameconfig/script_backup.h"
#include "gameconfig/script_files.h"
#include "gameconfig/script_lines.h"
#include "gameconfig/setting_line.h"

namespace lumafix {

namespace {

// True when `line` holds a value lumafix wrote for any recorded engine: a
// run for another one may have left it.
bool LumafixWroteAny(const UndoRecord& record,
                     const std::vector<Quake2Engine>& engines,
                     std::string_view line, const SettingLine& setting) {
  for (const Quake2Engine engine : engines) {
    const auto variable = VariableSetIn(FactsOf(engine), setting);
    if (variable &&
        HoldsValueLumafixWrote(record, engine, *variable, line, setting)) {
      return true;
    }
  }
  return false;
}

// Applies the setting lines of `name` in `directory` to `values`.
void ReadValues(const Directory& directory, const std::string& name,
                const EngineFacts& engine,
                const std::vector<std::string>& variables,
                const UndoRecord& record, std::vector<RecordedValue>& values) {
  try {
    ValueWatch watch(engine, variables, record);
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

std::optional<std::string_view> ScriptBase(std::string_view name) {
  for (const char* base : kScriptBases) {
    if (SameNameIgnoringCase(name, std::string(base) + ".CFG")) return base;
  }
  return std::nullopt;
}

}  // namespace

ValueWatch::ValueWatch(const EngineFacts& engine,
                       const std::vector<std::string>& variables,
                       const UndoRecord& record)
    : engine_(engine),
      record_(record),
      engines_(record.Engines()),
      variables_(variables),
      found_(variables.size()) {
  for (const std::string& variable : variables_) {
    names_.push_back(variable);
    for (const auto& [old_name, own] : engine.renames) {
      if (variable == own) names_.emplace_back(old_name);
    }
  }
  for (const std::string& name : names_) {
    LineScanner scanner;
    scanner.Feed(name, true);
    words_ |= scanner.Finish().found;
  }
}

void ValueWatch::Take(std::string_view line, std::uint32_t words) {
  if ((words & words_) == 0) return;
  // A line that sets one of them holds one of their names: the others need
  // not be read.
  if (std::none_of(names_.begin(), names_.end(), [&](const std::string& n) {
        return line.find(n) != std::string_view::npos;
      })) {
    return;
  }
  const auto setting = ReadSettingLine(line);
  if (!setting) return;
  const auto variable = VariableSetIn(engine_, *setting);
  if (!variable) return;
  for (std::size_t i = 0; i < variables_.size(); ++i) {
    if (variables_[i] == *variable &&
        !LumafixWroteAny(record_, engines_, line, *setting)) {
      found_[i] = std::string(setting->value);
    }
  }
}

void ValueWatch::Apply(std::vector<RecordedValue>& values) const {
  for (std::size_t i = 0; i < found_.size(); ++i) {
    if (found_[i]) values[i].value = *found_[i];
  }
}

ScriptWatches::ScriptWatches(const EngineFacts& engine,
                             const std::vector<std::string>& variables,
                             const UndoRecord& record) {
  for (Watched& watched : watched_) {
    watched.script = std::make_unique<ValueWatch>(engine, variables, record);
    watched.backup = std::make_unique<ValueWatch>(engine, variables, record);
  }
}

ScriptWatches::Watched& ScriptWatches::Of(std::string_view base) {
  return watched_[base == kScriptBases[0] ? 0 : 1];
}

const ScriptWatches::Watched& ScriptWatches::Of(std::string_view base) const {
  return watched_[base == kScriptBases[0] ? 0 : 1];
}

ValueWatch& ScriptWatches::Script(std::string_view base) {
  return *Of(base).script;
}

ValueWatch& ScriptWatches::Backup(std::string_view base) {
  return *Of(base).backup;
}

void ScriptWatches::Found(std::string_view base, bool made, bool backup_holds) {
  Watched& watched = Of(base);
  watched.found = true;
  watched.made = made;
  watched.backup_holds = backup_holds;
}

const ValueWatch* ScriptWatches::Players(std::string_view base,
                                         bool& made) const {
  const Watched& watched = Of(base);
  made = watched.found && watched.made;
  if (!watched.found || watched.made) return nullptr;
  return watched.backup_holds ? watched.backup.get() : watched.script.get();
}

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
    const auto base = ScriptBase(script);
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
