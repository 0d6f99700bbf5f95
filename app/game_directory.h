// The game directory a run and an undo work in: taken for the one run alone,
// read, and checked before either does anything, with the refusals both
// show when it is not a game's directory or holds files they cannot change
// safely.
#pragma once

#include <optional>
#include <string>

#include "driver/directory.h"
#include "driver/directory_lock.h"

namespace lumafix {

struct GameFacts;
struct UndoRecord;

// The current directory as a run finds it: its files, and the letter case
// of the names the run creates there, which follows its archives
// (CreatedNameCase).
Directory ReadGameDirectory();

// The game directory a run (or an undo) works in, held for it alone.
struct GameDirectory {
  DirectoryLock lock;
  Directory here;
};

// The start of a run and of an undo: the directory's lock ("Lumafix is
// already running in this directory" without it), then the check that it
// is a game data directory (the banner and four lines without a PAK?.PAK
// or CONFIG.CFG). Nothing after such a refusal, which has been shown.
std::optional<GameDirectory> EnterGameDirectory();

// The refusal's line for the files of `here` that a run or an undo of
// `game` cannot change without losing one of the player's: an archive in
// two spellings, and for Quake 2 a script, its backup or the record in two
// spellings or that is a link, or a record lumafix cannot read. Nothing
// when there is none; then, for Quake 2, `record` holds the folder's
// record where it has one.
std::optional<std::string> FilesRefusal(const Directory& here,
                                        const GameFacts& game,
                                        std::optional<UndoRecord>& record);

}  // namespace lumafix
