// The values a Quake 2 engine has for the variables lumafix writes, as the
// player had them before lumafix changed anything: worked out as the engine
// works them out at start, its scripts in its order, each found in its home
// folder first where it has one, the last setting line of a variable
// winning. A script lumafix rewrote is read from its backup (the player's),
// one it made not at all, and a line lumafix wrote never counts. The two
// scripts a run rewrites are watched as the rewrite reads them
// (value_watch.h), so that no script is read twice.
#pragma once

#include <string>
#include <vector>

#include "gameconfig/undo_record.h"
#include "gameconfig/value_watch.h"
#include "settings/quake2_engine.h"

namespace lumafix {

class Directory;
struct UserFolders;

// The player's values of `variables` (the engine's own names) in `engine`,
// each "" where nothing sets it, for the game folder `game`, whose record
// was `folder_record` (nullptr for none) when the run began, the player's
// folders `folders`, and what `record` says lumafix wrote. The scripts
// `watched` saw (nullptr for none) are taken from it.
std::vector<RecordedValue> PlayerValues(
    const EngineFacts& engine, const std::vector<std::string>& variables,
    const Directory& game, const UndoRecord* folder_record,
    const UserFolders& folders, const UndoRecord& record,
    const ScriptWatches* watched = nullptr);

}  // namespace lumafix
