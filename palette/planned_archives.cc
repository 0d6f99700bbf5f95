/*
 * Plans archive deletions and renames on a copy of the directory's listing, then checks the plan
 * against the real directory and removes the leftovers. PlannedArchives updates the copy with each
 * step and remembers which file on disk each new name stands for, so later steps see the earlier
 * ones as done. RecoverInterruptedRun plans its repairs through it; CheckLeftovers and
 * CheckRenames then work from the recorded changes, and have to run before anything on disk is
 * altered.
 */
#include "palette/planned_archives.h"

#include <algorithm>

#include "driver/dos_name.h"
#include "driver/run_error.h"
#include "palette/own_archive.h"

namespace lumafix {

bool IsArchiveName(const std::string& name) {
  // The length is looked at first, since most names in a directory of
  // screenshots and demos are not.
  return name.size() == 8 && MatchesPattern(kArchivePattern, name);
}

std::string SlotName(char slot) {
  std::string name = kArchivePattern;
  name[3] = slot;
  return name;
}

std::string SwapName(char slot) {
  // The distance from '1' to 'B' in ASCII is 17, so slots '1' to '8' become 'B' to 'I'.
  return SlotName(static_cast<char>(slot + 17));
}

Directory ArchivesOf(const Directory& directory) {
  return directory.Only([](const std::string& name) {
    return IsArchiveName(name) || SameNameIgnoringCase(name, kNewArchiveName);
  });
}

// Keeps references to `directory` and `own`, so both must outlive the plan; only the listing is a
// copy.
PlannedArchives::PlannedArchives(const Directory& directory,
                                 const OwnArchiveTest& own)
    : listing_(ArchivesOf(directory)), disk_(directory), own_(own) {}

bool PlannedArchives::Has(const std::string& name) const {
  return !FindFile(listing_, name).empty();
}

bool PlannedArchives::IsOwn(const std::string& name) const {
  // The test reads a real file, so a planned name is first traced back to the file that holds the
  // contents now.
  return own_.IsOwn(disk_.PathOf(FileOf(name)));
}

void PlannedArchives::Remove(const std::string& name) {
  // FileOf looks the name up in the listing, so it has to run before the name is taken out.
  changes_.leftovers.push_back(FileOf(name));
  listing_.NoteRemoved(listing_.NameOnDisk(name));
}

bool PlannedArchives::SameFile(const std::string& a,
                               const std::string& b) const {
  return lumafix::SameFile(disk_, a, b);
}

void PlannedArchives::Rename(const std::string& from, const std::string& to) {
  const std::string taken = listing_.NameOnDisk(to);
  if (!taken.empty()) {
    FailWith(ErrorCode::kFileAlreadyExists, disk_.PathOf(taken), "File exists");
  }
  // Resolved while `from` is still listed. Through a chain the first file is kept: after PAK1.PAK
  // to PAKB.PAK, a rename of PAKB.PAK to PAK2.PAK still records PAK1.PAK.
  const std::string file = FileOf(from);
  listing_.NoteRemoved(listing_.NameOnDisk(from));
  listing_.NoteAdded(to);
  moved_[to] = file;
  changes_.renames.push_back({from, to, file});
}

std::string PlannedArchives::FileOf(const std::string& name) const {
  const std::string listed = listing_.NameOnDisk(name);
  const auto moved = moved_.find(listed);
  return moved == moved_.end() ? listed : moved->second;
}

std::string PlannedArchives::NameNow(const std::string& name) const {
  const std::string listed = listing_.NameOnDisk(name);
  return moved_.count(listed) != 0 ? disk_.CreatedName(listed) : listed;
}

namespace {

// Which of two names of one file a rename took from, so that it goes: the
// rename that makes a file's second name moves it down a slot (closing a
// gap), through a swap name, or to the created spelling.
bool RenamedFrom(const std::string& name, const std::string& other,
                 const Directory& directory) {
  const auto rank = [](const std::string& slot_name) {
    const char slot = slot_name[3];
    // Digits rank by value and letters from 100 up, so PAK3.PAK goes before PAK2.PAK does, and a
    // swap name goes before any numbered one.
    return slot >= '0' && slot <= '9' ? slot - '0' : 100 + UpperAscii(slot);
  };
  if (rank(name) != rank(other)) return rank(name) > rank(other);
  return name != directory.CreatedName(name);
}

}  // namespace

void RecoverInterruptedRun(PlannedArchives& archives,
                           const Directory& directory) {
  if (archives.Has(kNewArchiveName)) archives.Remove(kNewArchiveName);
  const std::vector<std::string> names = archives.names();
  std::vector<std::string> gone;
  for (const std::string& name : names) {
    if (!IsArchiveName(name)) continue;
    for (const std::string& other : names) {
      // Names already marked are passed over, so one name of each file survives even when two
      // spellings of a slot both differ from the created one.
      if (other == name || !IsArchiveName(other) ||
          std::find(gone.begin(), gone.end(), other) != gone.end()) {
        continue;
      }
      if (archives.SameFile(name, other) &&
          RenamedFrom(name, other, directory)) {
        gone.push_back(name);
        break;
      }
    }
  }
  for (const std::string& name : gone) archives.Remove(name);
  // Runs after the removals, which may have freed a slot. PAKB.PAK tries PAK1.PAK, then PAK2.PAK;
  // with both taken it stays where it is.
  for (char s = '1'; s <= '8'; ++s) {
    const std::string swap_name = SwapName(s);
    if (!archives.Has(swap_name) || !archives.IsOwn(swap_name)) continue;
    for (const std::string& free_name :
         {SlotName(s), SlotName(static_cast<char>(s + 1))}) {
      if (!archives.Has(free_name)) {
        archives.Rename(swap_name, free_name);
        break;
      }
    }
  }
}

void CheckLeftovers(const Directory& directory, const ArchiveChanges& changes) {
  for (const std::string& leftover : changes.leftovers) {
    CheckRenamable(directory, leftover);
  }
}

void CheckRenames(const Directory& directory, const ArchiveChanges& changes) {
  for (const ArchiveRename& rename : changes.renames) {
    // Checks `file` rather than `from`, since `from` may be a swap name that exists only in the
    // plan.
    CheckRenamable(directory, rename.file);
    // A name the plan finds free may still be held by something the search
    // does not report (a hidden file, a FIFO).
    if (directory.NameOnDisk(rename.to).empty()) {
      CheckCreatable(directory, directory.CreatedName(rename.to));
    }
  }
}

// Has to run before the renames, because a recovered archive may be planned into the slot that a
// leftover still holds.
void RemoveLeftovers(Directory& directory, const ArchiveChanges& changes) {
  for (const std::string& leftover : changes.leftovers) {
    DeleteOwnIfPresent(directory, leftover);
  }
}

}  // namespace lumafix
