// What a Quake 2 run adds to the record (undo_record.h) before it changes
// anything: for each variable it writes for the engine, the player's value
// where none is recorded yet (player_values.h), every value it writes, and
// the renderer library's field before lumafix first changed it. Every
// engine reads the game folder's scripts, and another one that plays the
// folder takes what it can of the run's lines and saves it in its own
// config: for each such engine, the player's values of the variables it
// takes, and the values it takes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gameconfig/undo_record.h"
#include "settings/quake2_engine.h"

namespace lumafix {

class Directory;
struct UserFolders;

class ScriptWatches;

// The record a run in `here` starts from: `old`, or, where the folder has
// none (nullptr), a new one, which takes the lines an older version of
// lumafix left in a script beside its backup for values it wrote.
UndoRecord RecordBeforeRun(const Directory& here, const UndoRecord* old);

// The variables of `written` whose player's value `record` does not hold.
std::vector<std::string> UnrecordedVariables(
    const UndoRecord& record, const EngineFacts& engine,
    const std::vector<EngineSetting>& written);

// What another engine takes from the lines a run writes: its own
// variables, with their values, each as the last of the lines sets it;
// and, for one that saves its settings into a script the run rewrites,
// the values it loses to the run's filter: each variable whose lines the
// filter drops there and no line of the run sets for it, with the value
// the engine then starts with (from its other scripts, else its default).
struct EngineReading {
  const EngineFacts* engine;
  std::vector<EngineSetting> taken;
  std::vector<EngineSetting> lost;
};

// Each engine but `engine` that reads the game folder's settings script of
// `engine` (its home folder holds none of that name), with what it takes
// from the lines `written` gives for `engine`; engines that take nothing
// are left out.
std::vector<EngineReading> OtherEnginesReading(
    const EngineFacts& engine, const std::vector<EngineSetting>& written,
    const UserFolders& folders);

class Transaction;
struct ScriptReport;
struct Settings;

// A run's whole work on the scripts, staged in `transaction` and tagged
// `step`: the record from `old_record`, the folder's record
// as the run found it, and the rewrite (script_rewrite.h), with the record
// staged first where it changes. What a killed run or undo left of its own
// (the new record, a copy beside an engine's home config) goes first.
ScriptReport StageScriptsAndRecord(
    Transaction& transaction, Directory& here, const Settings& settings,
    const EngineFacts& engine, unsigned step,
    const std::optional<UndoRecord>& old_record,
    const std::optional<std::array<std::uint8_t, 5>>& field_before,
    const UserFolders& folders);

}  // namespace lumafix
