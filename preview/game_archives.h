// The game's archives in the order the engines search them for a lump: the
// highest-numbered archive first, so that a lump a mod archive replaces is
// the one found. lumafix's own patch archives are left out (they hold only
// the palette, and the preview shows what the game looks like without one).
#pragma once

#include <string>
#include <vector>

namespace lumafix {

class Directory;
class OwnArchiveTest;

// The system paths of the numbered archives PAK9.PAK down to PAK0.PAK of
// `here` that are there, without lumafix's own (PAK0.PAK is always the
// game's).
std::vector<std::string> GameArchivesInSearchOrder(const Directory& here,
                                                   const OwnArchiveTest& own);

}  // namespace lumafix
