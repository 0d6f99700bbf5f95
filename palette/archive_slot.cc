#include "palette/archive_slot.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "datafile/data_file.h"
#include "driver/console.h"
#include "driver/directory.h"
#include "driver/files.h"
#include "driver/run_error.h"
#include "driver/system_paths.h"
#include "driver/transaction.h"
#include "palette/game_profile.h"
#include "palette/own_archive.h"

namespace lumafix {

namespace {

constexpr std::size_t kPieceSize = 8192;

// True for a name of the PAK?.PAK pattern; the length is looked at first,
// since most names in a directory of screenshots and demos are not.
bool IsArchiveName(const std::string& name) {
  return name.size() == 8 && MatchesPattern(kArchivePattern, name);
}

// The directory with only the names the slot rules can meet: the numbered
// archives (swap names among them) and a new archive's.
Directory ArchivesOf(const Directory& directory) {
  return directory.Only([](const std::string& name) {
    return IsArchiveName(name) || SameNameIgnoringCase(name, kNewArchiveName);
  });
}

std::string SlotName(char slot) {
  std::string name = "PAK?.PAK";
  name[3] = slot;
  return name;
}

// The name an archive takes for the middle of an exchange: PAKB.PAK for
// slot 1 up to PAKI.PAK for slot 8.
std::string SwapName(char slot) {
  return SlotName(static_cast<char>(slot + 17));
}

// The archives as the slot rules see them while the slot is planned: a copy
// of the directory's listing on which each rename is made and recorded, and
// for each name the file it stands for on disk.
class PlannedArchives {
 public:
  // Only the names the slot rules can meet are planned with: the numbered
  // archives (swap names among them) and a new archive's.
  PlannedArchives(const Directory& directory, const OwnArchiveTest& own)
      : listing_(ArchivesOf(directory)), disk_(directory), own_(own) {}

  bool Has(const std::string& name) const {
    return !FindFile(listing_, name).empty();
  }
  // True for the program's own patch archive.
  bool IsOwn(const std::string& name) const {
    return own_.IsOwn(disk_.PathOf(FileOf(name)));
  }
  void Remove(const std::string& name) {
    plan_.leftovers.push_back(FileOf(name));
    listing_.NoteRemoved(listing_.NameOnDisk(name));
  }
  // The archives' names as spelled, before any rename.
  const std::vector<std::string>& names() const { return listing_.names(); }
  bool SameFile(const std::string& a, const std::string& b) const {
    return lumafix::SameFile(disk_, a, b);
  }
  // Renames as RenameFile would, onto a name that is free in the plan.
  void Rename(const std::string& from, const std::string& to) {
    const std::string taken = listing_.NameOnDisk(to);
    if (!taken.empty()) {
      FailWith(ErrorCode::kFileAlreadyExists, disk_.PathOf(taken),
               "File exists");
    }
    const std::string file = FileOf(from);
    listing_.NoteRemoved(listing_.NameOnDisk(from));
    listing_.NoteAdded(to);
    moved_[to] = file;
    plan_.renames.push_back({from, to, file});
  }
  // The program's own archive `name` is removed by the change itself.
  void RemoveOwn(const std::string& name) {
    // Named as it stands once the renames before it are made.
    const std::string listed = listing_.NameOnDisk(name);
    plan_.removed.push_back(moved_.count(listed) != 0
                                ? disk_.CreatedName(listed)
                                : listed);
    listing_.NoteRemoved(listed);
  }
  // The plan as it stands, for an undo.
  ArchivePlan&& Take() { return std::move(plan_); }
  ArchivePlan Finish(const ArchiveSlot& slot) {
    plan_.slot = slot;
    if (slot.slot_flag == SlotFlag::kReusedArchive) {
      plan_.reused_file = FileOf(slot.archive_name);
      // Moved by the plan, it is spelled as the program creates names
      // already; where it stays, it takes that spelling too where the
      // letter case tells names apart, since an engine on Linux skips a
      // "PAK2.PAK" beside "pak1.pak".
      const std::string created = disk_.CreatedName(slot.archive_name);
      bool moved = false;
      for (const ArchivePlan::Rename& rename : plan_.renames) {
        moved = moved || SameNameIgnoringCase(rename.to, slot.archive_name);
      }
      if (!moved && kLetterCaseTellsNamesApart &&
          plan_.reused_file != created) {
        plan_.respelled_from = plan_.reused_file;
      }
    }
    return plan_;
  }

 private:
  // The name on disk, before any rename, of the file `name` stands for.
  std::string FileOf(const std::string& name) const {
    const std::string listed = listing_.NameOnDisk(name);
    const auto moved = moved_.find(listed);
    return moved == moved_.end() ? listed : moved->second;
  }

  Directory listing_;
  const Directory& disk_;
  const OwnArchiveTest& own_;
  std::map<std::string, std::string> moved_;
  ArchivePlan plan_;
};

// Which of two names of one file a rename took from, so that it goes: the
// rename that makes a file's second name moves it down a slot (closing a
// gap), through a swap name, or to the created spelling.
bool RenamedFrom(const std::string& name, const std::string& other,
                 const Directory& directory) {
  const auto rank = [](const std::string& slot_name) {
    const char slot = slot_name[3];
    return slot >= '0' && slot <= '9' ? slot - '0' : 100 + UpperAscii(slot);
  };
  if (rank(name) != rank(other)) return rank(name) > rank(other);
  return name != directory.CreatedName(name);
}

// What a killed run left: its new archive, a second name of an archive
// that a rename made (a hard link) without removing the first, and a
// patch archive in the middle of an exchange, under the swap name of slot
// s with slot s or slot s + 1 free.
void RecoverInterruptedRun(PlannedArchives& archives,
                           const Directory& directory) {
  if (archives.Has(kNewArchiveName)) archives.Remove(kNewArchiveName);
  const std::vector<std::string> names = archives.names();
  std::vector<std::string> gone;
  for (const std::string& name : names) {
    if (!IsArchiveName(name)) continue;
    for (const std::string& other : names) {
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

// The slot rule that renames nothing of the game's.
ArchiveSlot PlanKeepingSlots(PlannedArchives& archives) {
  char highest = 0;
  char patch = 0;  // the first patch archive
  for (char s = '1'; s <= '9'; ++s) {
    const std::string name = SlotName(s);
    if (!archives.Has(name)) continue;
    highest = s;
    if (patch == 0 && archives.IsOwn(name)) patch = s;
  }
  ArchiveSlot slot;
  if (patch != 0 && patch == highest) {
    slot.archive_name = SlotName(patch);
    slot.slot_flag = SlotFlag::kReusedArchive;
    return slot;
  }
  if (highest == '9') FailWith(ErrorCode::kTooManyFiles);
  slot.archive_name =
      SlotName(highest == 0 ? '1' : static_cast<char>(highest + 1));
  if (patch != 0) {
    archives.Rename(SlotName(patch), slot.archive_name);
    slot.slot_flag = SlotFlag::kReusedArchive;
  }
  return slot;
}

ArchiveSlot PlanClosingGaps(PlannedArchives& archives) {
  ArchiveSlot slot;
  // Phase 1: the archives found in slots 1..9 move down to fill the gaps,
  // keeping their order.
  char hole = 0;
  std::string hole_name;
  for (char s = '1'; s <= '9'; ++s) {
    slot.archive_name[3] = s;
    const bool found = archives.Has(slot.archive_name);
    if (hole == 0 && !found) {
      hole = s;
      hole_name = slot.archive_name;
    } else if (hole != 0 && found) {
      archives.Rename(slot.archive_name, hole_name);
      s = hole;  // the scan resumes just above the filled hole
      hole = 0;
    }
  }

  // Phase 2: the first free slot, unless a patch archive is met on the way
  // up; that one climbs to the top and is reused there.
  slot.slot_flag = SlotFlag::kNewArchive;
  for (char s = '1'; s <= '9'; ++s) {
    slot.archive_name[3] = s;
    if (!archives.Has(slot.archive_name)) return slot;
    if (!archives.IsOwn(slot.archive_name)) continue;
    const std::string upper_name = SlotName(static_cast<char>(s + 1));
    if (s == '9' || !archives.Has(upper_name)) {
      slot.slot_flag = SlotFlag::kReusedArchive;
      return slot;
    }
    archives.Rename(slot.archive_name, SwapName(s));
    archives.Rename(upper_name, slot.archive_name);
    archives.Rename(SwapName(s), upper_name);
  }
  // Every slot from 1 to 9 holds an archive of the game's.
  FailWith(ErrorCode::kTooManyFiles);
}

// `name` (a slot's name as spelled on disk) with the slot character `slot`.
std::string WithSlot(std::string name, char slot) {
  name[3] = slot;
  return name;
}

}  // namespace

ArchivePlan PlanArchiveUndo(const Directory& directory,
                            const OwnArchiveTest& own, SlotRule rule) {
  PlannedArchives archives(directory, own);
  RecoverInterruptedRun(archives, directory);
  std::vector<char> occupied;
  for (char s = '1'; s <= '9'; ++s) {
    if (archives.Has(SlotName(s))) occupied.push_back(s);
  }
  int removed = 0;
  std::vector<std::pair<char, char>> moves;  // from, to
  for (const char s : occupied) {
    if (archives.IsOwn(SlotName(s))) {
      archives.RemoveOwn(SlotName(s));
      ++removed;
    } else if (removed > 0 && rule == SlotRule::kCloseGaps) {
      moves.emplace_back(s, static_cast<char>(s - removed));
    }
  }
  ArchivePlan plan = archives.Take();
  plan.first_closing_rename = plan.renames.size();
  // Upwards, each into the room the removed ones and the moves before it
  // left.
  for (const auto& [from, to] : moves) {
    const std::string file = directory.NameOnDisk(SlotName(from));
    plan.renames.push_back(
        {SlotName(from), WithSlot(file.empty() ? SlotName(from) : file, to),
         file});
  }
  return plan;
}

void StageArchiveUndo(Transaction& transaction, Directory& directory,
                      const ArchivePlan& plan, unsigned step) {
  for (const std::string& leftover : plan.leftovers) {
    DeleteOwnIfPresent(directory, leftover);
  }
  const auto stage_rename = [&](const ArchivePlan::Rename& rename,
                                const std::string& to) {
    transaction.Stage({&directory, StagedChange::How::kRename, rename.from, to,
                       0, {}, step});
  };
  for (std::size_t i = 0; i < plan.first_closing_rename; ++i) {
    stage_rename(plan.renames[i], directory.CreatedName(plan.renames[i].to));
  }
  for (const std::string& name : plan.removed) {
    transaction.Stage(
        {&directory, StagedChange::How::kDelete, "", name, 0, {}, step});
  }
  for (std::size_t i = plan.first_closing_rename; i < plan.renames.size();
       ++i) {
    stage_rename(plan.renames[i], plan.renames[i].to);
  }
}

void ReportArchiveUndo(const ArchivePlan& plan) {
  for (const std::string& name : plan.removed) {
    PrintText(name + " removed.");
    EndLine();
  }
  for (std::size_t i = plan.first_closing_rename; i < plan.renames.size();
       ++i) {
    PrintText(plan.renames[i].file + " is now " + plan.renames[i].to + ".");
    EndLine();
  }
}

NameCase CreatedNameCase(const std::vector<std::string>& names) {
  const auto lower = [](const std::string& name) {
    return name == LowerAscii(name);
  };
  bool archives = false;
  for (const std::string& name : names) {
    if (!IsArchiveName(name)) continue;
    if (lower(name)) return NameCase::kLower;
    archives = true;
  }
  if (archives) return NameCase::kUpper;
  for (const std::string& name : names) {
    if (MatchesPattern("CONFIG.CFG", name)) {
      return lower(name) ? NameCase::kLower : NameCase::kUpper;
    }
  }
  return NameCase::kUpper;
}

ArchivePlan PlanArchiveSlot(const Directory& directory,
                            const OwnArchiveTest& own, SlotRule rule) {
  PlannedArchives archives(directory, own);
  RecoverInterruptedRun(archives, directory);
  return archives.Finish(rule == SlotRule::kKeepSlots
                             ? PlanKeepingSlots(archives)
                             : PlanClosingGaps(archives));
}

std::vector<std::pair<std::string, std::string>> ArchivesSpelledApart(
    const Directory& directory, const ArchivePlan& plan) {
  std::vector<std::pair<std::string, std::string>> apart;
  const Directory archives = ArchivesOf(directory);
  for (const std::string& name : archives.names()) {
    if (!IsArchiveName(name) || name[3] < '0' || name[3] > '9' ||
        name == plan.reused_file) {
      continue;
    }
    bool moved = false;
    for (const ArchivePlan::Rename& rename : plan.renames) {
      moved = moved || rename.file == name;
    }
    const std::string spelled = directory.CreatedName(name);
    if (!moved && spelled != name) apart.emplace_back(name, spelled);
  }
  return apart;
}

std::optional<std::string> ArchiveRefusal(const Directory& directory) {
  std::vector<std::string> names = {kNewArchiveName};
  for (char s = '0'; s <= '9'; ++s) {
    names.push_back(SlotName(s));
    if (s >= '1' && s <= '8') names.push_back(SwapName(s));
  }
  return SpellingsRefusal(ArchivesOf(directory), names,
                          OneFileSpellings::kOneName);
}

void CheckArchivePlan(const Directory& directory, const ArchivePlan& plan) {
  for (const std::string& leftover : plan.leftovers) {
    CheckRenamable(directory, leftover);
  }
  for (const std::string& removed : plan.removed) {
    CheckWritableInPlace(directory, removed);
    CheckRenamable(directory, removed);
  }

  for (const ArchivePlan::Rename& rename : plan.renames) {
    CheckRenamable(directory, rename.file);
    // A name the plan finds free may still be held by something the search
    // does not report (a hidden file, a FIFO).
    if (directory.NameOnDisk(rename.to).empty()) {
      CheckCreatable(directory, directory.CreatedName(rename.to));
    }
  }
}

void CheckReusedArchive(const Directory& directory, const ArchivePlan& plan) {
  CheckWritableInPlace(directory, plan.reused_file);
  CheckRenamable(directory, plan.reused_file);
  if (!plan.respelled_from.empty()) {
    CheckSpellingFree(directory, plan.respelled_from,
                      directory.CreatedName(plan.slot.archive_name));
  }
}

void FindArchiveSlot(Transaction& transaction, Directory& directory,
                     const ArchivePlan& plan, unsigned step) {
  for (const std::string& leftover : plan.leftovers) {
    DeleteOwnIfPresent(directory, leftover);
  }
  for (const ArchivePlan::Rename& rename : plan.renames) {
    transaction.Stage({&directory,
                       StagedChange::How::kRename,
                       rename.from,
                       directory.CreatedName(rename.to),
                       0,
                       {},
                       step});
  }
}

void CreatePatchArchive(Directory& directory, const GameProfile& profile,
                        const std::string& archive_name) {
  File data = OpenBinaryReadOnly(directory, kDataFileName);
  File archive = OpenTextOutput(directory, directory.CreatedName(archive_name));
  SetPosition(data, profile.template_pos);
  const Position template_size = profile.template_size;
  auto append = [&](std::size_t count) {
    const std::vector<std::uint8_t> piece =
        ReadBytes(data, std::nullopt, count);
    WriteText(archive,
              std::string_view(reinterpret_cast<const char*>(piece.data()),
                               piece.size()));
  };
  const Position full = template_size / static_cast<Position>(kPieceSize);
  for (Position i = 0; i < full; ++i) append(kPieceSize);
  const Position rest = template_size - (NextPosition(archive) - 1);
  if (rest > 0) append(static_cast<std::size_t>(rest));
  CloseFile(archive);
  CloseFile(data);
}

void InstallPatchArchive(Transaction& transaction, Directory& directory,
                         const ArchivePlan& plan,
                         const std::string& new_archive, unsigned step) {
  const ArchiveSlot& slot = plan.slot;
  const std::string name = directory.CreatedName(slot.archive_name);
  if (slot.slot_flag == SlotFlag::kNewArchive) {
    transaction.Stage({&directory,
                       StagedChange::How::kInstall,
                       new_archive,
                       name,
                       0,
                       {},
                       step});
    return;
  }
  if (!plan.respelled_from.empty()) {
    transaction.Stage({&directory,
                       StagedChange::How::kRename,
                       plan.respelled_from,
                       name,
                       0,
                       {},
                       step});
  }
  transaction.Stage({&directory,
                     StagedChange::How::kReplace,
                     new_archive,
                     name,
                     0,
                     {},
                     step});
}

void ReportPatchArchive(const Directory& directory, const ArchiveSlot& slot) {
  PrintText(directory.CreatedName(slot.archive_name));
  PrintText(" created.");
  EndLine();
}

}  // namespace lumafix
