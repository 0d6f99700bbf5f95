#include "palette/archive_slot.h"

#include <string_view>

#include "datafile/data_file.h"
#include "driver/console.h"
#include "driver/directory.h"
#include "driver/files.h"
#include "driver/run_error.h"
#include "driver/temporary_file.h"
#include "palette/game_profile.h"

namespace lumafix {

namespace {

constexpr std::size_t kPieceSize = 8192;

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

// What a killed run left: its new archive, and an archive of template
// length in the middle of an exchange, under the swap name of slot s with
// slot s or slot s + 1 free.
void RecoverInterruptedRun(Directory& directory, Position template_size) {
  DeleteIfPresent(directory, kNewArchiveName);
  for (char s = '1'; s <= '8'; ++s) {
    const std::string swap_name = SwapName(s);
    if (FindFile(directory, swap_name).empty() ||
        LengthOfFile(directory, swap_name) != template_size) {
      continue;
    }
    for (const std::string& free_name :
         {SlotName(s), SlotName(static_cast<char>(s + 1))}) {
      if (FindFile(directory, free_name).empty()) {
        RenameFile(directory, swap_name, directory.CreatedName(free_name));
        break;
      }
    }
  }
}

// The slot rule that renames nothing of the game's.
void FindSlotKeepingSlots(Directory& directory, Position template_size,
                          ArchiveSlot& slot) {
  char highest = 0;
  char patch = 0;  // the first archive of template length
  for (char s = '1'; s <= '9'; ++s) {
    const std::string name = SlotName(s);
    if (FindFile(directory, name).empty()) continue;
    highest = s;
    if (patch == 0 && LengthOfFile(directory, name) == template_size) {
      patch = s;
    }
  }
  slot.slot_flag = SlotFlag::kNewArchive;
  if (patch != 0 && patch == highest) {
    slot.archive_name = SlotName(patch);
    slot.slot_flag = SlotFlag::kReusedArchive;
    return;
  }
  if (highest == '9') FailWith(ErrorCode::kTooManyFiles);
  slot.archive_name =
      SlotName(highest == 0 ? '1' : static_cast<char>(highest + 1));
  if (patch != 0) {
    RenameFile(directory, SlotName(patch),
               directory.CreatedName(slot.archive_name));
    slot.slot_flag = SlotFlag::kReusedArchive;
  }
}

}  // namespace

NameCase CreatedNameCase(const std::vector<std::string>& names) {
  const auto lower = [](const std::string& name) {
    return name == LowerAscii(name);
  };
  bool archives = false;
  for (const std::string& name : names) {
    if (!MatchesPattern(kArchivePattern, name)) continue;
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

void FindArchiveSlot(Directory& directory, const GameProfile& profile,
                     SlotRule rule, ArchiveSlot& slot) {
  const Position template_size = profile.template_size;
  RecoverInterruptedRun(directory, template_size);
  if (rule == SlotRule::kKeepSlots) {
    FindSlotKeepingSlots(directory, template_size, slot);
    return;
  }

  // Phase 1: the archives found in slots 1..9 move down to fill the gaps,
  // keeping their order.
  slot.archive_name = kArchivePattern;
  char hole = 0;
  std::string hole_name;
  for (char s = '1'; s <= '9'; ++s) {
    slot.archive_name[3] = s;
    const bool found = !FindFile(directory, slot.archive_name).empty();
    if (hole == 0 && !found) {
      hole = s;
      hole_name = slot.archive_name;
    } else if (hole != 0 && found) {
      RenameFile(directory, slot.archive_name,
                 directory.CreatedName(hole_name));
      s = hole;  // the scan resumes just above the filled hole
      hole = 0;
    }
  }

  // Phase 2: the first free slot, unless an archive of template length is
  // met on the way up; that one climbs to the top and is reused there.
  slot.slot_flag = SlotFlag::kNewArchive;
  for (char s = '1'; s <= '9'; ++s) {
    slot.archive_name[3] = s;
    if (FindFile(directory, slot.archive_name).empty()) return;
    if (LengthOfFile(directory, slot.archive_name) != template_size) continue;
    const std::string upper_name = SlotName(static_cast<char>(s + 1));
    if (s == '9' || FindFile(directory, upper_name).empty()) {
      slot.slot_flag = SlotFlag::kReusedArchive;
      return;
    }
    RenameFile(directory, slot.archive_name,
               directory.CreatedName(SwapName(s)));
    RenameFile(directory, upper_name, directory.CreatedName(slot.archive_name));
    RenameFile(directory, SwapName(s), directory.CreatedName(upper_name));
  }
  // Every slot from 1 to 9 holds an archive of another length.
  FailWith(ErrorCode::kTooManyFiles);
}

void CreatePatchArchive(Directory& directory, const GameProfile& profile,
                        const std::string& archive_name) {
  File data = OpenBinary(directory, kDataFileName);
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

void InstallPatchArchive(Directory& directory, const ArchiveSlot& slot,
                         TemporaryFile& new_archive) {
  if (slot.slot_flag == SlotFlag::kNewArchive) {
    RenameFile(directory, new_archive.name(),
               directory.CreatedName(slot.archive_name));
    new_archive.Release();
  }
  PrintText(slot.archive_name);
  PrintText(" created.");
  EndLine();
}

}  // namespace lumafix
