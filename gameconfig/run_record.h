// What a Quake 2 run adds to the record (undo_record.h) before it changes
// anything: for each variable it writes for the engine, the player's value
// where none is recorded yet (player_values.h), every value it writes, and
// the renderer library's field before lumafix first changed it.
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

// Adds to `record` what a run in `here` (whose record was `old` when it
// began) that writes `written` for `engine` and, where `field_before` is
// given, changes the renderer library's field from it, must keep: the
// player's values not yet recorded (read as `watched` saw the scripts),
// the values written and the field.
void AddRunToRecord(
    UndoRecord& record, const Directory& here, const UndoRecord* old,
    const EngineFacts& engine, const std::vector<EngineSetting>& written,
    const std::optional<std::array<std::uint8_t, 5>>& field_before,
    const UserFolders& folders, const ScriptWatches* watched);

class Transaction;
struct ScriptReport;
struct Settings;

// A run's whole work on the scripts, staged in `transaction` and tagged
// `step`: the record (AddRunToRecord) from `old_record`, the folder's record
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
