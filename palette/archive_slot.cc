/*
 * Works out which slot the patch archive gets, then stages the renames and the install that put it
 * there. PlanArchiveSlot works on PlannedArchives, a picture of the directory in which a planned
 * rename already counts, and returns an ArchivePlan that the later steps only read. The checks
 * belong before the plan is carried out, since they go by the names as found on disk.
 * FindArchiveSlot must stage its renames before InstallPatchArchive stages the archive, because
 * the install names the slot as it is after them.
 */
#include "palette/archive_slot.h"

#include <string_view>

#include "datafile/data_file.h"
#include "driver/console.h"
#include "driver/directory.h"
#include "driver/dos_name.h"
#include "driver/files.h"
#include "driver/run_error.h"
#include "driver/system_paths.h"
#include "driver/transaction.h"
#include "palette/game_profile.h"
#include "palette/own_archive.h"

namespace lumafix {

namespace {

constexpr std::size_t kPieceSize = 8192;

// The slot rule that renames nothing of the game's.
ArchiveSlot PlanKeepingSlots(PlannedArchives& archives) {
  // Both stay 0 when nothing is found. With a patch archive in slot 1 and the game's archives in 2
  // and 4, the scan ends with patch '1' and highest '4', so PAK1.PAK moves to PAK5.PAK.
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
  // Reached with slot 9 taken by something other than the first patch archive. Gaps lower down do
  // not help, because the patch archive has to stand above the highest one.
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
      // With archives in 2, 4 and 9: 2 moves to 1, the scan goes on at 2, which is now empty, and
      // 4 moves there; then 9 moves to 3. A move empties the slot it came from, so the scan must
      // step back to see that slot as a possible hole.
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
    // Three renames exchange the two, as a rename onto a present name is refused. For s = '1' the
    // patch archive goes to PAKB.PAK, PAK2.PAK becomes PAK1.PAK, and PAKB.PAK becomes PAK2.PAK.
    // The next pass then meets the patch archive in slot 2 and carries it on.
    archives.Rename(slot.archive_name, SwapName(s));
    archives.Rename(upper_name, slot.archive_name);
    archives.Rename(SwapName(s), upper_name);
  }
  // Every slot from 1 to 9 holds an archive of the game's.
  FailWith(ErrorCode::kTooManyFiles);
}

}  // namespace

NameCase CreatedNameCase(const std::vector<std::string>& names) {
  const auto lower = [](const std::string& name) {
    return name == LowerAscii(name);
  };
  bool archives = false;
  for (const std::string& name : names) {
    if (!IsArchiveName(name)) continue;
    // One lower-case archive settles it at once, wherever it stands in the list; upper case is
    // certain only after the whole list. A mixed name such as Pak0.pak counts as not lower.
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
  // Recovery comes first, so that the slot rules see an archive stranded under a swap name back in
  // a slot.
  RecoverInterruptedRun(archives, directory);
  ArchivePlan plan;
  plan.slot = rule == SlotRule::kKeepSlots ? PlanKeepingSlots(archives)
                                           : PlanClosingGaps(archives);
  if (plan.slot.slot_flag == SlotFlag::kReusedArchive) {
    plan.reused_file = archives.FileOf(plan.slot.archive_name);
    // Moved by the plan, it is spelled as the program creates names
    // already; where it stays, it takes that spelling too where the
    // letter case tells names apart, since an engine on Linux skips a
    // "PAK2.PAK" beside "pak1.pak".
    bool moved = false;
    for (const ArchiveRename& rename : archives.changes().renames) {
      moved = moved || SameNameIgnoringCase(rename.to, plan.slot.archive_name);
    }
    if (!moved && kLetterCaseTellsNamesApart &&
        plan.reused_file != directory.CreatedName(plan.slot.archive_name)) {
      plan.respelled_from = plan.reused_file;
    }
  }
  // Fills only the ArchiveChanges base and leaves the slot and the two names set above. It comes
  // last, as FileOf and changes() are needed until here.
  static_cast<ArchiveChanges&>(plan) = archives.Take();
  return plan;
}

std::vector<std::pair<std::string, std::string>> ArchivesSpelledApart(
    const Directory& directory, const ArchivePlan& plan) {
  std::vector<std::pair<std::string, std::string>> apart;
  const Directory archives = ArchivesOf(directory);
  for (const std::string& name : archives.names()) {
    // Swap names match PAK?.PAK too, so the digit test drops them. The reused archive is left out
    // because a rename or respelled_from already sees to its spelling.
    if (!IsArchiveName(name) || name[3] < '0' || name[3] > '9' ||
        name == plan.reused_file) {
      continue;
    }
    bool moved = false;
    for (const ArchiveRename& rename : plan.renames) {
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
  CheckLeftovers(directory, plan);
  CheckRenames(directory, plan);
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
  // Leftovers are deleted right here, outside the transaction, while the renames are only staged.
  // Their order must be kept, since a later one may need a name that an earlier one frees or
  // makes.
  RemoveLeftovers(directory, plan);
  for (const ArchiveRename& rename : plan.renames) {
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
  // template_pos counts from 1. The reads below give no position and go on from here.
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
  // NextPosition is one past the bytes written, so this is what the whole pieces did not cover. A
  // template of 8292 bytes gives one piece of 8192 and a rest of 100; one of 16384 gives two
  // pieces and no rest.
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
  // The respelling goes first, because the replace below addresses the archive by its created-name
  // spelling.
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
  PrintLine(" created.");
}

}  // namespace lumafix
