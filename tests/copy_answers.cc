// Preloaded into the program by the fault-injection test: copy_file_range
// answers as LUMAFIX_TEST_COPY_ANSWER says, as the file systems players
// have answer it. An error's name (ENOSYS, EXDEV, EINVAL, EOPNOTSUPP,
// EBADF, EIO) fails every call with that error; "0" answers 0 at once, as
// some file systems do before the end of the file; "1" copies one byte a
// call and then answers 0. "grow" and "shrink" make the copy, but first,
// once, add a line to the source or cut it to one byte, as the game
// writing its config.cfg in place would. Without the variable it changes
// nothing.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "tests/preload.h"

namespace {

using lumafix::preload::Next;

// Writes to the file open at `fd` through a handle of its own.
void ChangeSource(int fd, bool grow) {
  static bool changed = false;
  if (changed) return;
  changed = true;
  char path[64];
  snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  const int writer = open(path, O_WRONLY | (grow ? O_APPEND : 0));
  if (writer < 0) {
    perror("copy_answers");
    return;
  }
  if (grow ? write(writer, "bind g grown\r\n", 14) != 14
           : ftruncate(writer, 1) != 0) {
    perror("copy_answers");
  }
  close(writer);
}

}  // namespace

extern "C" {

ssize_t copy_file_range(int from, off_t* from_offset, int to, off_t* to_offset,
                        size_t count, unsigned int flags) {
  static const auto next =
      Next<ssize_t (*)(int, off_t*, int, off_t*, size_t, unsigned int)>(
          "copy_file_range");
  const char* answer = getenv("LUMAFIX_TEST_COPY_ANSWER");
  if (answer == nullptr) {
    return next(from, from_offset, to, to_offset, count, flags);
  }
  const struct {
    const char* name;
    int error;
  } errors[] = {{"ENOSYS", ENOSYS}, {"EXDEV", EXDEV},
                {"EINVAL", EINVAL}, {"EOPNOTSUPP", EOPNOTSUPP},
                {"EBADF", EBADF},   {"EIO", EIO}};
  for (const auto& e : errors) {
    if (strcmp(answer, e.name) == 0) {
      errno = e.error;
      return -1;
    }
  }
  if (strcmp(answer, "0") == 0) return 0;
  if (strcmp(answer, "1") == 0) {
    static bool copied = false;
    if (copied) return 0;
    copied = true;
    return next(from, from_offset, to, to_offset, count < 1 ? count : 1, flags);
  }
  if (strcmp(answer, "grow") == 0 || strcmp(answer, "shrink") == 0) {
    ChangeSource(from, strcmp(answer, "grow") == 0);
  }
  return next(from, from_offset, to, to_offset, count, flags);
}

}  // extern "C"
