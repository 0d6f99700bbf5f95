// System paths, as the companion programs take them from their command
// lines: no DOS name rules, no letter-case lookup. What kind of thing a
// path names, reading and creating files by path, replacing a whole file,
// and the directory calls the companions need; the paths' names themselves
// are path_names.h's.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/files.h"
#include "driver/path_names.h"

namespace lumafix {

enum class PathKind { kMissing, kRegular, kDirectory, kLink, kOther };
// What `path` names; a link is a kLink whatever it leads to.
PathKind KindOfPath(const std::string& path);
// True for a directory, or a link to one.
bool IsDirectory(const std::string& path);
// True for a regular file, or a link to one.
bool IsRegularFilePath(const std::string& path);
// The regular files of the folder `path` in bytewise order; a folder that
// is not there, or cannot be read, raises the system's error with its
// reason.
std::vector<std::string> ListFolder(const std::string& path);

// Opens an existing regular file for reading bytes.
File OpenPathReadOnly(const std::string& path);
// Creates a new file for writing bytes; anything of that name is refused.
File CreatePath(const std::string& path);
// Why the program will not put a file of its own in place of `path`: "a
// link, which is not written through", "not a regular file" (a directory, a
// FIFO, a device), "read-only"; nothing when it is a writable regular file
// or there is none.
std::optional<std::string> WhyNotReplaceable(const std::string& path);
// Writes `bytes` into a new file beside `path` (its name and ".lm$", or
// ".1.lm$" and so on while another program's temporary holds that name),
// gives it what made the file it replaces the player's (KeepOwnerAndMode),
// writes it through to the disk and renames it over `path`, so that a
// failure or a power cut leaves `path` as it was or complete, and no
// half-written file behind. What a stopped run left under such a name (a
// file, a link to anything) is removed first, and nothing else; a failure
// names `path`, never the temporary.
void ReplaceWholeFile(const std::string& path, std::string_view bytes);

}  // namespace lumafix
