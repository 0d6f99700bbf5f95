#include "palette/archive_undo.h"

#include <map>

#include "driver/console.h"
#include "driver/directory.h"
#include "driver/dos_name.h"
#include "driver/files.h"
#include "driver/run_error.h"
#include "driver/transaction.h"

namespace lumafix {

namespace {

// `name` (a slot's name as spelled on disk) with the slot character `slot`.
std::string WithSlot(std::string name, char slot) {
  name[3] = slot;
  return name;
}

}  // namespace

ArchiveUndoPlan PlanArchiveUndo(const Directory& directory,
                                const OwnArchiveTest& own, SlotRule rule) {
  PlannedArchives archives(directory, own);
  RecoverInterruptedRun(archives, directory);
  // The slots once what a killed run left is finished.
  struct Slot {
    bool own = false;
    std::string file;  // the name on disk before any rename
    std::string name;  // the name it stands under
    char first = 0;    // the slot it started in
  };
  std::map<char, Slot> slots;
  for (char s = '1'; s <= '9'; ++s) {
    const std::string slot_name = SlotName(s);
    if (!archives.Has(slot_name)) continue;
    slots[s] = {archives.IsOwn(slot_name), archives.FileOf(slot_name),
                archives.NameNow(slot_name), s};
  }
  ArchiveUndoPlan plan;
  static_cast<ArchiveChanges&>(plan) = archives.Take();
  plan.first_climbing_rename = plan.renames.size();
  for (const auto& [s, slot] : slots) {
    if (slot.own) plan.removed.push_back(slot.name);
  }
  // The archive in slot `s` takes the name `name`.
  const auto rename = [&](char s, const std::string& name) {
    plan.renames.push_back({slots[s].name, name, slots[s].file});
    slots[s].name = name;
  };
  const auto game_archive_above = [&](char s) {
    for (const auto& [above, slot] : slots) {
      if (above > s && !slot.own) return true;
    }
    return false;
  };
  std::vector<char> own_slots;
  for (const auto& [s, slot] : slots) {
    if (slot.own) own_slots.insert(own_slots.begin(), s);
  }
  // The highest first, each to just below the ones before it.
  for (char at : own_slots) {
    for (; rule == SlotRule::kCloseGaps && game_archive_above(at); ++at) {
      const char up = static_cast<char>(at + 1);
      const std::string own_name = slots[at].name;
      if (slots.count(up) == 0) {
        rename(at, WithSlot(own_name, up));
        slots[up] = slots[at];
        slots.erase(at);
        continue;
      }
      // A file of the player's under the swap name stops the undo before
      // any change, as it stops a run.
      if (archives.Has(SwapName(at))) {
        FailWith(ErrorCode::kFileAlreadyExists,
                 directory.PathOf(directory.NameOnDisk(SwapName(at))),
                 "File exists");
      }
      rename(at, directory.CreatedName(SwapName(at)));
      rename(up, WithSlot(slots[up].name, at));
      rename(at, WithSlot(own_name, up));
      std::swap(slots[at], slots[up]);
    }
    plan.deleted.push_back(slots[at].name);
  }
  for (const auto& [s, slot] : slots) {
    if (!slot.own && s != slot.first) {
      plan.moved_down.push_back({slot.file, slot.name, slot.file});
    }
  }
  return plan;
}

void CheckArchiveUndo(const Directory& directory, const ArchiveUndoPlan& plan) {
  CheckLeftovers(directory, plan);
  for (const std::string& removed : plan.removed) {
    // One that what a killed run left moves first (from a swap name) is
    // checked as it stands on disk now.
    std::string file = removed;
    for (std::size_t i = 0; i < plan.first_climbing_rename; ++i) {
      if (SameNameIgnoringCase(plan.renames[i].to, removed)) {
        file = plan.renames[i].file;
      }
    }
    CheckWritableInPlace(directory, file);
    CheckRenamable(directory, file);
  }
  CheckRenames(directory, plan);
}

void StageArchiveUndo(Transaction& transaction, Directory& directory,
                      const ArchiveUndoPlan& plan, unsigned step) {
  RemoveLeftovers(directory, plan);
  for (std::size_t i = 0; i < plan.renames.size(); ++i) {
    const ArchiveRename& rename = plan.renames[i];
    transaction.Stage({&directory,
                       StagedChange::How::kRename,
                       rename.from,
                       i < plan.first_climbing_rename
                           ? directory.CreatedName(rename.to)
                           : rename.to,
                       0,
                       {},
                       step});
  }
  for (const std::string& name : plan.deleted) {
    transaction.Stage(
        {&directory, StagedChange::How::kDelete, "", name, 0, {}, step});
  }
}

void ReportArchiveUndo(const ArchiveUndoPlan& plan) {
  for (const std::string& name : plan.removed) {
    PrintLine(name + " removed.");
  }
  for (const ArchiveRename& moved : plan.moved_down) {
    PrintLine(moved.file + " is now " + moved.to + ".");
  }
}

}  // namespace lumafix
