#include "preview/game_archives.h"

#include "driver/directory.h"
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

}  // namespace lumafix
