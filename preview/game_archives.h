// Where the engines find a lump of the game: in its archives, the
// highest-numbered first, so that a lump a mod archive replaces is the one
// found; then, when none of them holds it, as a loose file below the game's
// directory. lumafix's own patch archives are left out (they hold only the
// palette, and the preview shows what the game looks like without one).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumafix {

class Directory;
class OwnArchiveTest;

// The system paths of the numbered archives PAK9.PAK down to PAK0.PAK of
// `here` that are there, without lumafix's own (PAK0.PAK is always the
// game's).
std::vector<std::string> GameArchivesInSearchOrder(const Directory& here,
                                                   const OwnArchiveTest& own);

// A lump's name as the archives spell it, "/" between its parts: a "\" (a
// Windows player's separator) is taken for a "/".
std::string LumpNameOf(std::string_view typed);

// The system path of the lump `lump` (as LumpNameOf spells it) as a loose
// file below `here`: its parts joined with the system's separator. Nothing
// for a name that does not stay below the directory (an empty part, "." or
// "..", a drive).
std::optional<std::string> LooseFilePath(const Directory& here,
                                         std::string_view lump);

}  // namespace lumafix
