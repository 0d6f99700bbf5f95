// Preloaded into a program by the hostile-directory test: just before the
// program creates the file named by LUMAFIX_TEST_PLANT_NAME, a hard link to
// LUMAFIX_TEST_PLANT_VICTIM appears at that name, as another program racing
// the create would plant it. A create that insists on a new file (O_EXCL)
// then fails and the victim is untouched; one that does not would write
// into the victim. Without the variables it changes nothing.
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

#include "tests/preload.h"

extern "C" int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0) {
    va_list arguments;
    va_start(arguments, flags);
    mode = static_cast<mode_t>(va_arg(arguments, int));
    va_end(arguments);
    const char* name = getenv("LUMAFIX_TEST_PLANT_NAME");
    const char* victim = getenv("LUMAFIX_TEST_PLANT_VICTIM");
    const char* slash = strrchr(path, '/');
    if (name != nullptr && victim != nullptr &&
        strcmp(slash == nullptr ? path : slash + 1, name) == 0) {
      link(victim, path);
    }
  }
  static const auto next =
      lumafix::preload::Next<int (*)(const char*, int, ...)>("open");
  return next(path, flags, mode);
}
