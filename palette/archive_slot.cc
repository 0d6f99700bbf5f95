#include "palette/archive_slot.h"

#include <string_view>

#include "driver/console.h"
#include "driver/files.h"
#include "driver/number.h"
#include "driver/run_error.h"
#include "palette/data_file.h"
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

Position LengthOf(const std::string& name) {
  File archive = OpenBinary(name);
  const Position length = FileLength(archive);
  CloseFile(archive);
  return length;
}

// What a killed run left: its new archive, and an archive of template
// length in the middle of an exchange, under the swap name of slot s with
// slot s or slot s + 1 free.
void RecoverInterruptedRun(Position template_size) {
  DeleteIfPresent(kNewArchiveName);
  for (char s = '1'; s <= '8'; ++s) {
    const std::string swap_name = SwapName(s);
    if (FindFile(swap_name).empty() || LengthOf(swap_name) != template_size) {
      continue;
    }
    for (const std::string& free_name :
         {SlotName(s), SlotName(static_cast<char>(s + 1))}) {
      if (FindFile(free_name).empty()) {
        RenameFile(swap_name, free_name);
        break;
      }
    }
  }
}

// The slot rule that renames nothing of the game's.
void FindSlotKeepingSlots(Position template_size, ArchiveSlot& slot) {
  char highest = 0;
  char patch = 0;  // the first archive of template length
  for (char s = '1'; s <= '9'; ++s) {
    const std::string name = SlotName(s);
    if (FindFile(name).empty()) continue;
    highest = s;
    if (patch == 0 && LengthOf(name) == template_size) patch = s;
  }
  slot.slot_flag = 0;
  if (patch != 0 && patch == highest) {
    slot.archive_name = SlotName(patch);
    slot.slot_flag = -1;
    return;
  }
  if (highest == '9') FailWith(ErrorCode::kTooManyFiles);
  slot.archive_name =
      SlotName(highest == 0 ? '1' : static_cast<char>(highest + 1));
  if (patch != 0) {
    RenameFile(SlotName(patch), slot.archive_name);
    slot.slot_flag = -1;
  }
}

}  // namespace

void FindArchiveSlot(const GameProfile& profile, SlotRule rule,
                     ArchiveSlot& slot) {
  const Position template_size = ToInt32(profile.template_size);
  RecoverInterruptedRun(template_size);
  if (rule == SlotRule::kKeepSlots) {
    FindSlotKeepingSlots(template_size, slot);
    return;
  }

  // Phase 1: the archives found in slots 1..9 move down to fill the gaps,
  // keeping their order.
  slot.archive_name = "PAK?.PAK";
  char hole = 0;
  std::string hole_name;
  for (char s = '1'; s <= '9'; ++s) {
    slot.archive_name[3] = s;
    const bool found = !FindFile(slot.archive_name).empty();
    if (hole == 0 && !found) {
      hole = s;
      hole_name = slot.archive_name;
    } else if (hole != 0 && found) {
      RenameFile(slot.archive_name, hole_name);
      s = hole;  // the scan resumes just above the filled hole
      hole = 0;
    }
  }

  // Phase 2: the first free slot, unless an archive of template length is
  // met on the way up; that one climbs to the top and is reused there.
  slot.slot_flag = 0;
  for (char s = '1'; s <= '9'; ++s) {
    slot.archive_name[3] = s;
    if (FindFile(slot.archive_name).empty()) return;
    if (LengthOf(slot.archive_name) != template_size) continue;
    const std::string upper_name = SlotName(static_cast<char>(s + 1));
    if (s == '9' || FindFile(upper_name).empty()) {
      slot.slot_flag = -1;
      return;
    }
    RenameFile(slot.archive_name, SwapName(s));
    RenameFile(upper_name, slot.archive_name);
    RenameFile(SwapName(s), upper_name);
  }
  // Every slot from 1 to 9 holds an archive of another length.
  FailWith(ErrorCode::kTooManyFiles);
}

void CreatePatchArchive(const GameProfile& profile,
                        const std::string& archive_name) {
  File data = OpenBinary(kDataFileName);
  File archive = OpenTextOutput(archive_name);
  SetPosition(data, ToInt32(profile.template_pos));
  const Position template_size = ToInt32(profile.template_size);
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

void InstallPatchArchive(const ArchiveSlot& slot, TemporaryFile& new_archive) {
  if (slot.slot_flag != -1) {
    RenameFile(new_archive.name(), slot.archive_name);
    new_archive.Release();
  }
  PrintText(slot.archive_name);
  PrintText(" created.");
  EndLine();
}

}  // namespace lumafix
