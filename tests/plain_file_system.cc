// Preloaded into a program by the file-system test: the program meets a
// file system without the no-replace rename (renameat2 with
// RENAME_NOREPLACE fails EINVAL, as on network and some FUSE mounts) and,
// with LUMAFIX_TEST_NO_LINKS set, without hard links either (link and
// linkat fail EPERM, as on mounts of Windows drives). With
// LUMAFIX_TEST_PLANT_AT_RENAME=NAME, a file holding "planted" appears at a
// rename's new name whose last part is NAME just before that rename, as
// another program racing the rename would put it there.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "tests/preload.h"

namespace {

using lumafix::preload::Next;

void PlantAt(const char* path) {
  const char* name = getenv("LUMAFIX_TEST_PLANT_AT_RENAME");
  if (name == nullptr) return;
  const char* slash = strrchr(path, '/');
  if (strcmp(slash == nullptr ? path : slash + 1, name) != 0) return;
  static const auto open_next = Next<int (*)(const char*, int, ...)>("open");
  const int fd = open_next(path, O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) return;
  if (write(fd, "planted", 7) != 7) perror("plant");
  close(fd);
}

bool NoLinks() { return getenv("LUMAFIX_TEST_NO_LINKS") != nullptr; }

}  // namespace

extern "C" {

int renameat2(int from_dir, const char* from, int to_dir, const char* to,
              unsigned int flags) {
  PlantAt(to);
  if (flags != 0 && getenv("LUMAFIX_TEST_KEEP_NOREPLACE") == nullptr) {
    errno = EINVAL;
    return -1;
  }
  static const auto next =
      Next<int (*)(int, const char*, int, const char*, unsigned int)>(
          "renameat2");
  return next(from_dir, from, to_dir, to, flags);
}

int rename(const char* from, const char* to) {
  PlantAt(to);
  static const auto next = Next<int (*)(const char*, const char*)>("rename");
  return next(from, to);
}

int link(const char* from, const char* to) {
  if (NoLinks()) {
    errno = EPERM;
    return -1;
  }
  PlantAt(to);
  static const auto next = Next<int (*)(const char*, const char*)>("link");
  return next(from, to);
}

int linkat(int from_dir, const char* from, int to_dir, const char* to,
           int flags) {
  if (NoLinks()) {
    errno = EPERM;
    return -1;
  }
  static const auto next =
      Next<int (*)(int, const char*, int, const char*, int)>("linkat");
  return next(from_dir, from, to_dir, to, flags);
}

}  // extern "C"
