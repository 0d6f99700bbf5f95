/*
 * Shortens a path below the home folder to "~" and the rest, escaping what it prints.
 */
#include "driver/user_folders.h"

#include "driver/printable_name.h"

namespace lumafix {

std::string ShownUserPath(const std::string& path, const UserFolders& folders) {
  const std::string& home = folders.home;
  // With home "/home/a", "/home/ab" stays whole: a "/" must follow the prefix.
  if (!folders.windows && !home.empty() && home != "/" &&
      path.size() > home.size() && path.starts_with(home) &&
      path[home.size()] == '/') {
    std::string shown = "~";
    shown += PrintableName(path.substr(home.size()));
    return shown;
  }
  return PrintableName(path);
}

}  // namespace lumafix
