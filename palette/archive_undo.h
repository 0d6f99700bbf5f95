// The archives put back by an undo: lumafix's own patch archives go, and
// for the games whose runs close gaps the archives above each move down
// one slot, so that the game's archives keep their order without a new
// gap. Planned by reading only (planned_archives.h), checked before any
// change, staged, then reported.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "palette/planned_archives.h"
#include "settings/game.h"

namespace lumafix {

class Directory;
class OwnArchiveTest;
class Transaction;

// What StageArchiveUndo will do: first the changes that finish what a
// killed run left, then those of the undo.
struct ArchiveUndoPlan : ArchiveChanges {
  // The program's own archives it removes (names on disk once what a killed
  // run left is finished).
  std::vector<std::string> removed;
  // The first of `renames` that climbs one of them to the top; those before
  // it finish what a killed run left.
  std::size_t first_climbing_rename = 0;
  // The names the removed ones are deleted under once the renames are made.
  std::vector<std::string> deleted;
  // Each archive of the game's that ends one slot or more lower, with its
  // new name (`file` and `to`).
  std::vector<ArchiveRename> moved_down;
};

// Plans an undo, reading only: what a killed run left goes
// (RecoverInterruptedRun), then every one of the program's own patch
// archives (`own`) in slots 1..9 is removed and, for kCloseGaps, each
// archive above moves down one slot for each removed below it, keeping its
// spelling; a gap of the player's (or one an earlier run closed) stays as
// it is. kKeepSlots renames nothing. For kCloseGaps the own archives, the
// highest first, climb above the game's archives as a run's does (an
// exchange through a swap name with the archive above, a rename into a
// free slot) and are deleted at the top: an undo stopped at any instant
// leaves the game's archives without a new gap, and the next one finishes
// it. A file of the player's under a swap name the climb needs raises
// "File already exists".
ArchiveUndoPlan PlanArchiveUndo(const Directory& directory,
                                const OwnArchiveTest& own, SlotRule rule);

// Checks every removal, rename and delete of the plan before the undo
// changes anything, raising the error the change itself would meet.
void CheckArchiveUndo(const Directory& directory, const ArchiveUndoPlan& plan);

// Removes what a killed run left and stages the undo's changes in
// `transaction`, tagged `step`: what the killed run left, the climbs, then
// the own archives' deletion.
void StageArchiveUndo(Transaction& transaction, Directory& directory,
                      const ArchiveUndoPlan& plan, unsigned step);

// The undo's report: "<name> removed." for each own archive, "<old> is now
// <new>." for each archive moved down.
void ReportArchiveUndo(const ArchiveUndoPlan& plan);

}  // namespace lumafix
