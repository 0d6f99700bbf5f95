// Puts the patch archive into the game's archive sequence: closes the gaps
// among PAK1.PAK..PAK9.PAK, finds the slot for the patch archive (the first
// free one, or the top one for a patch archive from an earlier run), and
// copies the template into a new one. The slot is planned first, reading
// only, so that every rename can be checked before the run changes
// anything; the plan is then staged. The archive is built under
// kNewArchiveName, which no PAK?.PAK search matches (a new one from the
// template, a reused one as a copy, so that no link to it is written
// through), and takes its slot only once its palette is in it and it is on
// the disk, so that the game never meets a half-made archive. PAK0.PAK is never
// examined, renamed or chosen. Also the rule for the letter case of the names
// the program creates, which follows what the engines load.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "driver/dos_name.h"
#include "palette/planned_archives.h"
#include "settings/game.h"

namespace lumafix {

class Directory;
class OwnArchiveTest;
class Transaction;
struct GameProfile;

// The letter case for names created among `names` (a directory's files),
// so that the game finds what the program writes: the engines on Linux open
// exactly "pak<n>.pak", so lower case when any of the PAK?.PAK archives is
// named in lower case, upper case when there are archives but none is;
// without archives, the case of CONFIG.CFG's name (upper case when there is
// none).
NameCase CreatedNameCase(const std::vector<std::string>& names);

// Whether the patch archive is made new from the template, or one from an
// earlier run is reused.
enum class SlotFlag { kNewArchive, kReusedArchive };

struct ArchiveSlot {
  // "PAK" + slot character + ".PAK".
  std::string archive_name = kArchivePattern;
  SlotFlag slot_flag = SlotFlag::kNewArchive;
};

// What FindArchiveSlot will do: the changes that finish what a killed run
// left, then the slot's.
struct ArchivePlan : ArchiveChanges {
  ArchiveSlot slot;
  // The reused archive's name on disk before any rename, or "".
  std::string reused_file;
  // The reused archive's spelling just before it takes the created-name
  // spelling of its slot, where the two differ and the letter case tells
  // names apart; else "".
  std::string respelled_from;
};

// Plans the slot, reading only. First what a run that was killed left
// (RecoverInterruptedRun).
//
// kCloseGaps: renumbers the archives in slots 1..9 to close gaps, moves the
// program's own patch archive (`own`) up to the top slot by exchanges
// through the swap names PAKB.PAK..PAKI.PAK and reuses it, or chooses the
// first free slot.
// kKeepSlots: renames no archive but the first patch archive, which moves
// to the first slot above the highest archive unless it is the highest
// itself, and is reused; without one, that slot is chosen.
//
// Without a free slot raises "Too many files"; a rename onto a present name
// raises "File already exists".
ArchivePlan PlanArchiveSlot(const Directory& directory,
                            const OwnArchiveTest& own, SlotRule rule);

// The game's numbered archives that the plan leaves spelled unlike the
// names the program creates (PAK1.PAK beside pak0.pak), each with the
// spelling it would need: on a system that tells names apart by letter
// case the engines load neither such an archive nor any above it.
std::vector<std::pair<std::string, std::string>> ArchivesSpelledApart(
    const Directory& directory, const ArchivePlan& plan);

// The refusal's line when a numbered archive, a swap name or the new
// archive's name is there in two spellings that are not one file
// ("PAK1.PAK and pak1.pak both exist: keep one of them, then run lumafix
// again"): the slots would hold one archive too many.
std::optional<std::string> ArchiveRefusal(const Directory& directory);

// Checks every rename and delete of the plan before the run changes
// anything, raising the error the rename itself would meet.
void CheckArchivePlan(const Directory& directory, const ArchivePlan& plan);

// Checks, before the run changes anything, what the install does to a
// reused archive (`plan.reused_file`): it must be writable as the patch
// archive always was (a read-only mark, a game's lock refuse it), it is
// replaced by a copy of itself, and the spelling it takes must be free.
void CheckReusedArchive(const Directory& directory, const ArchivePlan& plan);

// Removes what a killed run left (the plan's leftovers, the program's own),
// and stages the plan's renames in `transaction`, tagged `step`; names they
// give are spelled in the directory's created-name case.
void FindArchiveSlot(Transaction& transaction, Directory& directory,
                     const ArchivePlan& plan, unsigned step);

// Creates `archive_name` as a copy of the template_size bytes at
// template_pos of LUMAFIX.DAT, in pieces of at most 8192 bytes.
void CreatePatchArchive(Directory& directory, const GameProfile& profile,
                        const std::string& archive_name);

// Stages, tagged `step`, the install of `new_archive` (complete with its
// palette and on the disk) in the plan's slot: a new archive takes the free
// slot; for a reused one it replaces the archive there in one step, after a
// rename that gives it the created-name spelling when it has another.
void InstallPatchArchive(Transaction& transaction, Directory& directory,
                         const ArchivePlan& plan,
                         const std::string& new_archive, unsigned step);

// The report: "<archive_name> created.", the name spelled as the archive
// was created in `directory` ("pak2.pak created." beside pak0.pak).
void ReportPatchArchive(const Directory& directory, const ArchiveSlot& slot);

}  // namespace lumafix
