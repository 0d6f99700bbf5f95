// Puts the patch archive into the game's archive sequence: closes the gaps
// among PAK1.PAK..PAK9.PAK, finds the slot for the patch archive (the first
// free one, or the top one for a patch archive from an earlier run, which is
// recognised by its length alone), and copies the template into a new one.
// A new archive is built under kNewArchiveName, which no PAK?.PAK search
// matches, and takes its slot only once its palette is in it, so that the
// game never meets a half-made archive. PAK0.PAK is never examined, renamed
// or chosen.
#pragma once

#include <cstdint>
#include <string>

namespace lumafix {

struct GameProfile;
class TemporaryFile;

inline constexpr const char* kNewArchiveName = "PAKNEW.LM$";

// How the game's own archives are treated. Quake 1 and Quake 2 load their
// archives up to the first gap, so gaps are closed and an earlier patch
// archive climbs to the top by exchanges. Hexen 2 knows its own archives by
// their slots (the OEM edition is pak0 and pak2), so they keep them.
enum class SlotRule { kCloseGaps, kKeepSlots };

struct ArchiveSlot {
  // "PAK" + slot character + ".PAK".
  std::string archive_name = "PAK?.PAK";
  // -1 when a patch archive from an earlier run is reused, else 0.
  std::int16_t slot_flag = 0;
};

// First finishes what a run that was killed left: a new archive that did not
// take its slot is deleted, and an archive of template_size left under a
// swap name goes back to the free slot of its exchange.
//
// kCloseGaps: renumbers the archives in slots 1..9 to close gaps, moves an
// archive of the profile's template_size up to the top slot by exchanges
// through the swap names PAKB.PAK..PAKI.PAK and reuses it, or chooses the
// first free slot.
// kKeepSlots: renames no archive but the first of template_size, which
// moves to the first slot above the highest archive unless it is the
// highest itself, and is reused; without one, that slot is chosen.
//
// Without a free slot raises "Too many files"; a rename onto a present name
// raises "File already exists".
void FindArchiveSlot(const GameProfile& profile, SlotRule rule,
                     ArchiveSlot& slot);

// Creates `archive_name` as a copy of the template_size bytes at
// template_pos of LUMAFIX.DAT, in pieces of at most 8192 bytes.
void CreatePatchArchive(const GameProfile& profile,
                        const std::string& archive_name);

// Renames a new archive, complete with its palette, into the slot (a reused
// one is there already) and prints "<archive_name> created.".
void InstallPatchArchive(const ArchiveSlot& slot, TemporaryFile& new_archive);

}  // namespace lumafix
