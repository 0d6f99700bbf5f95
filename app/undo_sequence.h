// lumafix --undo: the game put back as it was before lumafix, as one
// transaction like a run (plan, check, stage, commit, report), so that an
// undo stopped at any instant leaves each file as it was or put back, and
// the next one finishes it. lumafix's own patch archive goes and the
// archives above it move down; for Quake 2 each script that lumafix alone
// has changed since its backup is replaced by it, one it made is removed,
// and the original engine's renderer library gets its shipped default
// intensity back. LUMAFIX.DAT and LUMAFIX.INI stay: they are the player's
// settings.
#pragma once

#include <optional>

#include "app/main_sequence.h"
#include "settings/quake2_engine.h"

namespace lumafix {

// Undoes in the current directory for the game its saved settings name,
// keeping `step` at the step being run (the run's steps, for the report of
// a failure). kNormal also when there is nothing to undo ("Nothing to undo
// here: ..."); kRefused after a refusal's message.
ExitCode RunUndoSequence(std::optional<Quake2Engine> engine, Step& step);

}  // namespace lumafix
