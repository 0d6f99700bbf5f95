// The system's names of paths: a folder and a name joined with its
// separator, a path's parts, the current directory's own name, and whether
// letter case tells names apart.
#pragma once

#include <string>
#include <string_view>

namespace lumafix {

// `name` in `directory` ("" is the current one), joined with the system's
// own separator ("\" on Windows, where "\\?\" paths take "/" literally).
std::string JoinPath(std::string_view directory, std::string_view name);
// The directory part of `path` ("" for a bare name), and the last part.
std::string DirectoryPartOf(std::string_view path);
std::string LastPartOf(std::string_view path);
// The name of the current directory itself (its last part), "" when it
// cannot be told.
std::string CurrentDirectoryName();

// True where the system tells names apart by their letter case (POSIX):
// there a game opens only the names spelled as it asks for them.
inline constexpr bool kLetterCaseTellsNamesApart =
#ifdef _WIN32
    false;
#else
    true;
#endif

}  // namespace lumafix
