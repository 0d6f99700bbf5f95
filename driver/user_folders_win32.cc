/*
 * Asks the shell for the Documents folder and leaves the home and XDG folders empty.
 */
#include <windows.h>
// After windows.h, which it needs.
#include <knownfolders.h>
#include <shlobj.h>

#include "driver/user_folders.h"
#include "driver/utf16.h"

namespace lumafix {

UserFolders ReadUserFolders() {
  UserFolders folders;
  folders.windows = true;
  PWSTR path = nullptr;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &path))) {
    folders.documents = Utf8(path);
  }
  // Called after a failure too; a null pointer is allowed here.
  CoTaskMemFree(path);
  return folders;
}

}  // namespace lumafix
