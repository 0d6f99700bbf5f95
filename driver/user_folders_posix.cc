#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "driver/user_folders.h"

namespace lumafix {

UserFolders ReadUserFolders() {
  UserFolders folders;
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != 0) {
    folders.home = home;
  } else if (const passwd* entry = ::getpwuid(::getuid());
             entry != nullptr && entry->pw_dir != nullptr) {
    folders.home = entry->pw_dir;
  }
  // A relative XDG folder is to be ignored, as the XDG rules say.
  if (const char* data = std::getenv("XDG_DATA_HOME");
      data != nullptr && data[0] == '/') {
    folders.xdg_data_home = data;
  } else if (!folders.home.empty()) {
    folders.xdg_data_home = folders.home + "/.local/share";
  }
  return folders;
}

}  // namespace lumafix
