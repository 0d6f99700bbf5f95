#include "gameconfig/run_record.h"

#include <algorithm>
#include <functional>

#include "driver/directory.h"
#include "driver/dos_name.h"
#include "driver/number.h"
#include "driver/path_names.h"
#include "driver/run_error.h"
#include "driver/system_paths.h"
#include "gameconfig/line_filter.h"
#include "gameconfig/player_values.h"
#include "gameconfig/script_backup.h"
#include "gameconfig/script_files.h"
#include "gameconfig/script_lines.h"
#include "gameconfig/script_rewrite.h"
#include "gameconfig/script_undo.h"
#include "gameconfig/setting_line.h"
#include "settings/settings.h"

namespace lumafix {

namespace {

// The lines an older version of lumafix, which kept no record, left in a
// script whose backup still holds the player's (by that version's rule),
// or in one it made where the player had none (its empty backup): those in
// the form it wrote for an engine whose settings script it is, and not
// among the backup's own lines. The game saved their values in its own
// config, where they are lumafix's, not the player's.
void TakeOlderRunsLines(const Directory& here, UndoRecord& record) {
  for (const char* base : kScriptBases) {
    const ScriptFiles files = FilesOf(here, base);
    if (!files.exists) continue;
    if (!IsMadeScript(here, files, base, nullptr) &&
        PlayersScript(here, base, nullptr) != files.backup) {
      continue;
    }
    try {
      const auto in_lumafix_form =
          [&](ScriptLines& lines,
              const std::function<void(Quake2Engine, const EngineVariable&,
                                       const SettingLine&)>& take) {
            while (lines.Next()) {
              const auto setting =
                  lines.whole() ? ReadSettingLine(lines.text()) : std::nullopt;
              if (!setting) continue;
              for (const Quake2Engine engine : Engines()) {
                const EngineFacts& facts = FactsOf(engine);
                if (std::string_view(facts.settings_script) != base) continue;
                for (const EngineVariable& variable : facts.variables) {
                  if (setting->name == variable.name &&
                      ScriptLine(facts, {variable.name, setting->number}) ==
                          lines.text()) {
                    take(engine, variable, *setting);
                  }
                }
              }
            }
            lines.Close();
          };
      std::vector<std::string> players;
      ScriptLines backup(here, files.backup);
      in_lumafix_form(
          backup, [&](Quake2Engine, const EngineVariable&, const SettingLine&) {
            players.emplace_back(backup.text());
          });
      ScriptLines script(here, files.script);
      in_lumafix_form(
          script, [&](Quake2Engine engine, const EngineVariable& variable,
                      const SettingLine& setting) {
            if (std::find(players.begin(), players.end(), script.text()) ==
                players.end()) {
              record.AddWritten(
                  {engine, variable.name, std::string(setting.value)});
            }
          });
    } catch (const RunError&) {
      // An unreadable script is met again, with its report, by the rewrite.
    }
  }
}

}  // namespace

UndoRecord RecordBeforeRun(const Directory& here, const UndoRecord* old) {
  UndoRecord record = old != nullptr ? *old : UndoRecord{};
  if (old == nullptr) TakeOlderRunsLines(here, record);
  return record;
}

std::vector<std::string> UnrecordedVariables(
    const UndoRecord& record, const EngineFacts& engine,
    const std::vector<EngineSetting>& written) {
  std::vector<std::string> unrecorded;
  for (const EngineSetting& setting : written) {
    if (record.PlayerValue(engine.engine, setting.name) == nullptr) {
      unrecorded.push_back(setting.name);
    }
  }
  return unrecorded;
}

std::vector<EngineReading> OtherEnginesReading(
    const EngineFacts& engine, const std::vector<EngineSetting>& written,
    const UserFolders& folders) {
  const std::string script =
      LowerAscii(std::string(engine.settings_script) + ".cfg");
  std::vector<EngineReading> readings;
  for (const Quake2Engine other : Engines()) {
    if (other == engine.engine) continue;
    const EngineFacts& facts = FactsOf(other);
    const std::vector<std::string> scripts = StartupScripts(facts, folders);
    if (std::none_of(scripts.begin(), scripts.end(),
                     [&](const std::string& name) {
                       return SameNameIgnoringCase(name, script);
                     })) {
      continue;
    }
    // A port finds the script in its home folder first.
    if (const auto home = EngineHomeFolder(facts, folders);
        home && KindOfPath(JoinPath(*home, script)) != PathKind::kMissing) {
      continue;
    }
    EngineReading reading{&facts, {}, {}};
    for (const EngineSetting& setting : written) {
      const std::string line = ScriptLine(engine, setting);
      const auto read = ReadSettingLine(line);
      if (!read) continue;
      const auto variable = VariableSetIn(facts, *read);
      if (!variable || VariableNamed(facts, *variable) == nullptr) continue;
      std::erase_if(reading.taken, [&](const EngineSetting& taken) {
        return taken.name == *variable;
      });
      reading.taken.push_back({std::string(*variable), read->number});
    }
    if (!reading.taken.empty()) readings.push_back(std::move(reading));
  }
  return readings;
}

namespace {

// Adds to `readings` what each engine but `engine` that saves its settings
// into a script of the game folder loses there to a run's filter for
// `gl_modulate`.
void AddLostValues(std::vector<EngineReading>& readings,
                   const EngineFacts& engine, double gl_modulate,
                   const Directory& here, const UndoRecord* old,
                   const UndoRecord& record, const UserFolders& folders) {
  // The game folder's two scripts as the run leaves them hold no line of
  // what it drops: the engine takes it from its other scripts.
  ScriptWatches without_them({}, record);
  for (const char* base : kScriptBases) without_them.Found(base, true, false);
  for (const Quake2Engine other : Engines()) {
    if (other == engine.engine) continue;
    const EngineFacts& facts = FactsOf(other);
    const SavedConfig saves = SavedConfigs(facts, folders).front();
    if (!saves.folder.empty() || !ScriptBaseOf(saves.name)) continue;
    auto reading = std::find_if(
        readings.begin(), readings.end(),
        [&](const EngineReading& r) { return r.engine == &facts; });
    std::vector<std::string> dropped;
    for (const EngineVariable& variable : facts.variables) {
      const bool taken =
          reading != readings.end() &&
          std::any_of(reading->taken.begin(), reading->taken.end(),
                      [&](const EngineSetting& setting) {
                        return setting.name == variable.name;
                      });
      const std::string line = std::string("set ") + variable.name + " 1";
      if (!taken && !JudgeLine(line, gl_modulate).kept) {
        dropped.emplace_back(variable.name);
      }
    }
    if (dropped.empty()) continue;
    std::vector<EngineSetting> lost;
    for (const RecordedValue& after : PlayerValues(
             facts, dropped, here, old, folders, record, &without_them)) {
      const auto number = EngineNumber(after.value);
      lost.push_back(
          {after.variable,
           number ? *number
                  : VariableNamed(facts, after.variable)->default_value});
    }
    if (reading == readings.end()) {
      readings.push_back({&facts, {}, {}});
      reading = readings.end() - 1;
    }
    reading->lost = std::move(lost);
  }
}

// Adds to `record` what a run in `here` (whose record was `old` when it
// began) that writes `written` for `engine` and, where `field_before` is
// given, changes the renderer library's field from it, must keep: the
// player's values not yet recorded (read as `watched` saw the scripts) of
// `engine` and of the engines `readings` names, the values written and
// those the others take, and the field.
void AddRunToRecord(
    UndoRecord& record, const Directory& here, const UndoRecord* old,
    const EngineFacts& engine, const std::vector<EngineSetting>& written,
    const std::vector<EngineReading>& readings,
    const std::optional<std::array<std::uint8_t, 5>>& field_before,
    const UserFolders& folders, const ScriptWatches* watched) {
  const auto add_players = [&](const EngineFacts& facts,
                               const std::vector<EngineSetting>& settings) {
    const std::vector<std::string> unrecorded =
        UnrecordedVariables(record, facts, settings);
    if (unrecorded.empty()) return;
    for (RecordedValue& value :
         PlayerValues(facts, unrecorded, here, old, folders, record, watched)) {
      record.AddPlayerValue(std::move(value));
    }
  };
  add_players(engine, written);
  for (const EngineReading& reading : readings) {
    add_players(*reading.engine, reading.taken);
  }
  // A number the engines cannot read back as written is no value to tell
  // lumafix's by.
  const auto recorded =
      [](Quake2Engine owner,
         const EngineSetting& setting) -> std::optional<RecordedValue> {
    std::string text = BareNumberText(setting.number);
    if (!EngineNumber(text)) return std::nullopt;
    return RecordedValue{owner, setting.name, std::move(text)};
  };
  for (const EngineSetting& setting : written) {
    if (auto value = recorded(engine.engine, setting)) {
      record.AddWritten(std::move(*value));
    }
  }
  for (const EngineReading& reading : readings) {
    for (const EngineSetting& setting : reading.taken) {
      if (auto value = recorded(reading.engine->engine, setting)) {
        record.AddRead(std::move(*value));
      }
    }
    // A value lost is recorded where the player had another: one the
    // engine had anyway changes nothing it saves.
    const EngineFacts& facts = *reading.engine;
    const std::vector<std::string> unrecorded =
        UnrecordedVariables(record, facts, reading.lost);
    const std::vector<RecordedValue> before =
        unrecorded.empty() ? std::vector<RecordedValue>{}
                           : PlayerValues(facts, unrecorded, here, old, folders,
                                          record, watched);
    for (const EngineSetting& setting : reading.lost) {
      const RecordedValue* player =
          record.PlayerValue(facts.engine, setting.name);
      for (const RecordedValue& value : before) {
        if (value.variable == setting.name) player = &value;
      }
      auto value = recorded(facts.engine, setting);
      if (player == nullptr || player->value.empty() ||
          EngineNumber(player->value) == setting.number || !value) {
        continue;
      }
      record.AddPlayerValue(*player);
      record.AddRead(std::move(*value));
    }
  }
  if (field_before && !record.renderer) record.renderer = field_before;
}

}  // namespace

ScriptReport StageScriptsAndRecord(
    Transaction& transaction, Directory& here, const Settings& settings,
    const EngineFacts& engine, unsigned step,
    const std::optional<UndoRecord>& old_record,
    const std::optional<std::array<std::uint8_t, 5>>& field_before,
    const UserFolders& folders) {
  const UndoRecord* old = old_record ? &*old_record : nullptr;
  RemoveRecordLeftover(here);
  // A killed undo's copy of an engine's home config is lumafix's own.
  RemoveSavedConfigLeftovers(folders);
  const std::vector<EngineSetting> written = EngineSettings(engine, settings);
  UndoRecord record = RecordBeforeRun(here, old);
  // The rewrite reads the scripts, and the player's values in them with
  // them: each is read once.
  const UndoRecord lumafixs = record;
  std::vector<EngineReading> readings =
      OtherEnginesReading(engine, written, folders);
  AddLostValues(readings, engine, settings.gl_modulate, here, old, lumafixs,
                folders);
  std::vector<EngineVariables> wanted = {
      {&engine, UnrecordedVariables(record, engine, written)}};
  for (const EngineReading& reading : readings) {
    std::vector<EngineSetting> both = reading.taken;
    both.insert(both.end(), reading.lost.begin(), reading.lost.end());
    wanted.push_back(
        {reading.engine, UnrecordedVariables(record, *reading.engine, both)});
  }
  ScriptWatches watches(wanted, lumafixs);
  ScriptReport report = RewriteConfigScripts(
      transaction, here, settings, engine, step, old, record, {}, &watches);
  AddRunToRecord(record, here, old, engine, written, readings, field_before,
                 folders, &watches);
  // The record goes first: no change is on the disk without what the undo
  // needs to put it back.
  if (record != old_record) StageRecordFirst(transaction, here, record, step);
  return report;
}

}  // namespace lumafix
