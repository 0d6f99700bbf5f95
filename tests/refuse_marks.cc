// Preloaded into a program by the marks test: a file system that keeps no
// permission bits or owners, or refuses them. LUMAFIX_TEST_REFUSE_MARKS
// names the call and the error it fails with ("fchmod ENOSYS", "fchown
// EPERM"; the errors ENOSYS, EOPNOTSUPP, EPERM and EIO); each such call
// fails so without changing anything. Without the variable it changes
// nothing.
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "tests/preload.h"

namespace {

using lumafix::preload::Next;

// The error the call `name` fails with, or 0 when it is not refused.
int RefusalOf(const char* name) {
  const char* setting = getenv("LUMAFIX_TEST_REFUSE_MARKS");
  if (setting == nullptr) return 0;
  const size_t length = strlen(name);
  if (strncmp(setting, name, length) != 0 || setting[length] != ' ') return 0;
  const char* error = setting + length + 1;
  if (strcmp(error, "ENOSYS") == 0) return ENOSYS;
  if (strcmp(error, "EOPNOTSUPP") == 0) return EOPNOTSUPP;
  if (strcmp(error, "EPERM") == 0) return EPERM;
  if (strcmp(error, "EIO") == 0) return EIO;
  return 0;
}

}  // namespace

extern "C" {

int fchmod(int fd, mode_t mode) {
  if (const int error = RefusalOf("fchmod")) {
    errno = error;
    return -1;
  }
  static const auto next = Next<int (*)(int, mode_t)>("fchmod");
  return next(fd, mode);
}

int fchown(int fd, uid_t user, gid_t group) {
  if (const int error = RefusalOf("fchown")) {
    errno = error;
    return -1;
  }
  static const auto next = Next<int (*)(int, uid_t, gid_t)>("fchown");
  return next(fd, user, group);
}

}  // extern "C"
