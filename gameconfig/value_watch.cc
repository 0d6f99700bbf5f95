/*
 * Gathers the values a player's scripts give to chosen variables and puts them over recorded ones.
 * A ValueWatch is built for the wanted variables, is fed lines through Take, which runs its cheap
 * tests before it reads a line as a setting, and hands over what it kept through Apply.
 * ScriptWatches holds two of them, script and backup, for each of two script bases. Found has to
 * report how the rewrite went before Players can choose between the two.
 */
#include "gameconfig/value_watch.h"

#include <algorithm>

#include "gameconfig/line_filter.h"
#include "gameconfig/lumafix_lines.h"
#include "gameconfig/script_files.h"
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

}  // namespace

ValueWatch::ValueWatch(const std::vector<EngineVariables>& wanted,
                       const UndoRecord& record)
    : record_(record), engines_(record.Engines()) {
  for (const EngineVariables& some : wanted) {
    watched_.push_back(
        {some.engine, some.variables,
         std::vector<std::optional<std::string>>(some.variables.size())});
    for (const std::string& variable : some.variables) {
      names_.push_back(variable);
      // A line may set a variable by an older name, so each old name that maps to a wanted one
      // joins names_ too. Without it the quick look in Take would drop such a line.
      for (const auto& [old_name, own] : some.engine->renames) {
        if (variable == own) names_.emplace_back(old_name);
      }
    }
  }
  for (const std::string& name : names_) {
    LineScanner scanner;
    scanner.Feed(name, true);
    words_ |= scanner.Finish().found;
  }
}

void ValueWatch::Take(std::string_view line, std::uint32_t words) {
  // When nothing is watched, words_ stays 0 and this returns even for the default mask of all
  // ones.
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
  std::optional<bool> lumafixs;
  for (Watched& watched : watched_) {
    const auto variable = VariableSetIn(*watched.engine, *setting);
    if (!variable) continue;
    for (std::size_t i = 0; i < watched.variables.size(); ++i) {
      if (watched.variables[i] != *variable) continue;
      // Asked at most once a line, and only after a watched variable matched: the answer does not
      // depend on the entry of watched_.
      if (!lumafixs) {
        lumafixs = LumafixWroteAny(record_, engines_, line, *setting);
      }
      // A later line overwrites an earlier one, while a line lumafix wrote changes nothing: after
      // 1, 2 and then a lumafix value, 2 stays.
      if (!*lumafixs) watched.found[i] = std::string(setting->value);
    }
  }
}

void ValueWatch::Apply(std::vector<RecordedValue>& values) const {
  for (RecordedValue& value : values) {
    for (const Watched& watched : watched_) {
      if (watched.engine->engine != value.engine) continue;
      for (std::size_t i = 0; i < watched.variables.size(); ++i) {
        // A variable with nothing found keeps its recorded value.
        if (watched.variables[i] == value.variable && watched.found[i]) {
          value.value = *watched.found[i];
        }
      }
    }
  }
}

ScriptWatches::ScriptWatches(const std::vector<EngineVariables>& wanted,
                             const UndoRecord& record) {
  for (Watched& watched : watched_) {
    watched.script = std::make_unique<ValueWatch>(wanted, record);
    watched.backup = std::make_unique<ValueWatch>(wanted, record);
  }
}

ScriptWatches::Watched& ScriptWatches::Of(std::string_view base) {
  // Any base but the first shares slot 1.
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
  // Set on every path, so the caller never reads a stale flag.
  made = watched.found && watched.made;
  if (!watched.found || watched.made) return nullptr;
  return watched.backup_holds ? watched.backup.get() : watched.script.get();
}

}  // namespace lumafix
