// The model a run's archive slot and an undo of the archives are planned
// on, by reading only: the names of the archive sequence (the numbered
// archives PAK0.PAK..PAK9.PAK, the swap names PAKB.PAK..PAKI.PAK an
// exchange passes through, the new archive's name), a copy of the
// directory's listing on which each planned rename is made and recorded,
// and the recovery of what a killed run or undo left. A plan is checked
// before anything changes, then staged.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "driver/directory.h"

namespace lumafix {

class OwnArchiveTest;

// The pattern every numbered archive matches.
inline constexpr const char* kArchivePattern = "PAK?.PAK";
// The name a patch archive is built under, which no PAK?.PAK search
// matches.
inline constexpr const char* kNewArchiveName = "PAKNEW.LM$";

// True for a name of the PAK?.PAK pattern.
bool IsArchiveName(const std::string& name);

// "PAK" + `slot` + ".PAK".
std::string SlotName(char slot);

// The name an archive takes for the middle of an exchange: PAKB.PAK for
// slot 1 up to PAKI.PAK for slot 8.
std::string SwapName(char slot);

// The directory with only the names the slot rules can meet: the numbered
// archives (swap names among them) and a new archive's.
Directory ArchivesOf(const Directory& directory);

// A rename a plan makes: old name and new name in upper case, and the name
// on disk, before any rename, of the file it moves.
struct ArchiveRename {
  std::string from, to, file;
};

// What a plan changes among the archives, in this order.
struct ArchiveChanges {
  // What a killed run left, to be deleted first (names on disk): a new
  // archive, and a second name of an archive that a rename (a hard link and
  // the old name's removal) did not finish.
  std::vector<std::string> leftovers;
  // The renames in their order.
  std::vector<ArchiveRename> renames;
};

// The archives as the slot rules see them while a plan is made: a copy of
// the directory's listing (ArchivesOf) on which each rename is made and
// recorded, and for each name the file it stands for on disk.
class PlannedArchives {
 public:
  PlannedArchives(const Directory& directory, const OwnArchiveTest& own);

  bool Has(const std::string& name) const;
  // True for the program's own patch archive.
  bool IsOwn(const std::string& name) const;
  // Plans the deletion of `name`, a leftover.
  void Remove(const std::string& name);
  // The archives' names as spelled, before any rename.
  const std::vector<std::string>& names() const { return listing_.names(); }
  bool SameFile(const std::string& a, const std::string& b) const;
  // Renames as RenameFile would, onto a name that is free in the plan; a
  // name that is not raises "File already exists".
  void Rename(const std::string& from, const std::string& to);
  // The name on disk, before any rename, of the file `name` stands for.
  std::string FileOf(const std::string& name) const;
  // `name` as it stands once the renames planned so far are made.
  std::string NameNow(const std::string& name) const;
  // The changes planned so far.
  const ArchiveChanges& changes() const { return changes_; }
  ArchiveChanges Take() { return std::move(changes_); }

 private:
  Directory listing_;
  const Directory& disk_;
  const OwnArchiveTest& own_;
  std::map<std::string, std::string> moved_;
  ArchiveChanges changes_;
};

// Plans what a killed run (or undo) left: a new archive that did not take
// its slot is deleted, of two names of one file among the archives the one
// a rename took from goes (the higher slot, a swap name, the spelling
// unlike the created one), and a patch archive left under the swap name of
// slot s goes back to slot s or s + 1, whichever is free.
void RecoverInterruptedRun(PlannedArchives& archives,
                           const Directory& directory);

// Checks, before anything changes, that each leftover of `changes` can be
// removed, raising the error the removal would meet.
void CheckLeftovers(const Directory& directory, const ArchiveChanges& changes);

// Checks, before anything changes, every rename of `changes`, raising the
// error the rename would meet: the file renamable, the new name free of
// anything the search does not report (a hidden file, a FIFO) and
// creatable.
void CheckRenames(const Directory& directory, const ArchiveChanges& changes);

// Removes the leftovers of `changes` (the program's own, whatever their
// read-only mark).
void RemoveLeftovers(Directory& directory, const ArchiveChanges& changes);

}  // namespace lumafix
