// The player's own folders, where a program keeps what it writes for one
// user (a Quake 2 port's home-folder scripts): read from the system, never
// written.
#pragma once

#include <string>

namespace lumafix {

struct UserFolders {
  // The home folder ($HOME, else the password database's); "" on Windows
  // and where it cannot be told.
  std::string home;
  // The XDG data folder: $XDG_DATA_HOME when it is an absolute path, else
  // the home folder's .local/share; "" on Windows.
  std::string xdg_data_home;
  // The Documents folder on Windows; "" elsewhere.
  std::string documents;
  // The folders are Windows': a program there names its files as it does
  // on Windows.
  bool windows = false;
};

UserFolders ReadUserFolders();

// `path` as the programs print it: below the home folder as "~/..." where
// the system writes it so, every name escaped (printable_name.h).
std::string ShownUserPath(const std::string& path, const UserFolders& folders);

}  // namespace lumafix
