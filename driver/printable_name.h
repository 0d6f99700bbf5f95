// A name or a path as the programs print it, read from a game's files (an
// archive's lump, a map, a texture), a folder's entries, the command line or
// the system (HOME): each control character (C0, DEL and the C1 range
// U+0080 to U+009F) and each byte that starts no UTF-8 character is shown
// as \xHH, one for each of its bytes, so that a name cannot move the
// cursor, set the terminal's title or clear its screen. Every other
// character stands as it is.
#pragma once

#include <string>
#include <string_view>

namespace lumafix {

std::string PrintableName(std::string_view name);

}  // namespace lumafix
