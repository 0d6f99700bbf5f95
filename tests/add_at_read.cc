// Preloaded into the program by the hostile-directory test: at the
// program's first read of its standard input (the dialogue's first
// answer), a file named by LUMAFIX_TEST_ADD_AT_READ and holding "added"
// appears in the current directory, as another program would put it there
// while the dialogue waits. Without the variable it changes nothing.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/types.h>
#include <unistd.h>

#include "tests/preload.h"

namespace {

using lumafix::preload::Next;

void AddOnce() {
  static bool added = false;
  const char* name = getenv("LUMAFIX_TEST_ADD_AT_READ");
  if (added || name == nullptr) return;
  added = true;
  static const auto open_next = Next<int (*)(const char*, int, ...)>("open");
  const int fd = open_next(name, O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) return;
  static const auto write_next =
      Next<ssize_t (*)(int, const void*, size_t)>("write");
  if (write_next(fd, "added", 5) != 5) _exit(125);
  close(fd);
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
  if (fd == STDIN_FILENO) AddOnce();
  static const auto next = Next<ssize_t (*)(int, void*, size_t)>("read");
  return next(fd, buffer, count);
}
