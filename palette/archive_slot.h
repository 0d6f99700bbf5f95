// Puts the patch archive into the game's archive sequence: closes the gaps
// among PAK1.PAK..PAK9.PAK, finds the slot for the patch archive (the first
// free one, or the top one for a patch archive from an earlier run, which is
// recognised by its length alone), and copies the template into it.
// PAK0.PAK is never examined, renamed or chosen.
#pragma once

#include <cstdint>
#include <string>

namespace lumafix {

struct GameProfile;

struct ArchiveSlot {
  // "PAK" + slot character + ".PAK".
  std::string archive_name = "PAK?.PAK";
  // -1 when a patch archive from an earlier run is reused, else 0.
  std::int16_t slot_flag = 0;
};

// Renumbers the archives in slots 1..9 to close gaps, then moves an archive
// of the profile's template_size up to the top slot by exchanges through the
// swap names PAKB.PAK..PAKI.PAK and reuses it, or chooses the first free
// slot. With all nine slots taken by other archives raises "Too many files";
// a rename onto a present name raises "File already exists".
void FindArchiveSlot(const GameProfile& profile, ArchiveSlot& slot);

// Creates the archive named by the slot as a copy of the template_size bytes
// at template_pos of LUMAFIX.DAT, in pieces of at most 8192 bytes.
void CreatePatchArchive(const GameProfile& profile, const ArchiveSlot& slot);

}  // namespace lumafix
