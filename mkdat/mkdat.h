// lumafix-mkdat: builds LUMAFIX.DAT from the player's own game files.
//
//   lumafix-mkdat [--quake DIR|PAK] [--quake2 DIR|PAK] [--hexen2 DIR|PAK] [-o
//   FILE]
//
// DIR is a game data directory, whose PAK0.PAK holds the stock lumps; PAK
// names an archive directly. Without a game option the current directory is
// taken when it is named ID1, BASEQ2 or DATA1.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace lumafix::mkdat {

// Runs the program with the arguments after its name; returns the exit code:
// 0 done, 1 bad input (nothing written), 2 bad usage.
int RunMkdat(const std::vector<std::string>& arguments, std::ostream& out,
             std::ostream& err);

}  // namespace lumafix::mkdat
