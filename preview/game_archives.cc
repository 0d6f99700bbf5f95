/*
 * Works out the places to look for a lump: the numbered archives first, then a path below the
 * directory. It builds names and paths and leaves reading the lump to the caller.
 */
#include "preview/game_archives.h"

#include <algorithm>

#include "driver/directory.h"
#include "driver/system_paths.h"
#include "palette/archive_slot.h"
#include "palette/own_archive.h"

namespace lumafix {

std::vector<std::string> GameArchivesInSearchOrder(const Directory& here,
                                                   const OwnArchiveTest& own) {
  std::vector<std::string> paths;
  for (char slot = '9'; slot >= '0'; --slot) {
    std::string name = kArchivePattern;
    name[3] = slot;
    if (FindFile(here, name).empty()) continue;
    if (slot != '0' && own.IsOwn(here, name)) continue;
    paths.push_back(here.PathOf(here.NameOnDisk(name)));
  }
  return paths;
}

std::string LumpNameOf(std::string_view typed) {
  std::string name(typed);
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

std::optional<std::string> LooseFilePath(const Directory& here,
                                         std::string_view lump) {
  std::string path = here.path();
  while (true) {
    // The last part has no "/" after it; min turns npos into the length.
    const std::size_t end = std::min(lump.find('/'), lump.size());
    const std::string_view part = lump.substr(0, end);
    // Each part is checked before it is joined. A leading, doubled or trailing "/" leaves an empty
    // part, so "gfx//x.lmp" and "gfx/" both give nothing.
    if (part.empty() || part == "." || part == ".." ||
        part.find(':') != std::string_view::npos) {
      return std::nullopt;
    }
    path = JoinPath(path, part);
    if (end == lump.size()) return path;
    lump.remove_prefix(end + 1);
  }
}

}  // namespace lumafix
