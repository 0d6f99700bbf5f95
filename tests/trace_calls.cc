// Preloaded into a program by the file-system test: writes one line for
// each call that opens, writes, syncs, closes, renames or removes a file to
// the file named by LUMAFIX_TEST_TRACE, so that a test can check their
// order: open FD PATH, create FD PATH (an open that may make the file),
// write FD, sync FD, mode FD, close FD, rename FROM TO, remove PATH.
// Without the variable it changes nothing.
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "tests/preload.h"

namespace {

using lumafix::preload::Next;

// True while a line is written, so that the trace's own calls are left out.
bool tracing = false;

void Trace(const char* format, ...) {
  static const char* path = getenv("LUMAFIX_TEST_TRACE");
  if (path == nullptr || tracing) return;
  tracing = true;
  static FILE* trace = [] {
    static const auto open_next = Next<int (*)(const char*, int, ...)>("open");
    const int fd =
        open_next(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    return fd < 0 ? nullptr : fdopen(fd, "a");
  }();
  if (trace != nullptr) {
    va_list arguments;
    va_start(arguments, format);
    vfprintf(trace, format, arguments);
    va_end(arguments);
    fputc('\n', trace);
    fflush(trace);
  }
  tracing = false;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0) {
    va_list arguments;
    va_start(arguments, flags);
    mode = static_cast<mode_t>(va_arg(arguments, int));
    va_end(arguments);
  }
  static const auto next = Next<int (*)(const char*, int, ...)>("open");
  const int fd = next(path, flags, mode);
  if (fd >= 0) {
    Trace((flags & O_CREAT) != 0 ? "create %d %s" : "open %d %s", fd, path);
  }
  return fd;
}

ssize_t pwrite(int fd, const void* bytes, size_t count, off_t offset) {
  Trace("write %d", fd);
  static const auto next =
      Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  return next(fd, bytes, count, offset);
}

ssize_t write(int fd, const void* bytes, size_t count) {
  if (fd > 2) Trace("write %d", fd);
  static const auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
  return next(fd, bytes, count);
}

ssize_t copy_file_range(int from, off_t* from_offset, int to, off_t* to_offset,
                        size_t count, unsigned int flags) {
  Trace("write %d", to);
  static const auto next =
      Next<ssize_t (*)(int, off_t*, int, off_t*, size_t, unsigned int)>(
          "copy_file_range");
  return next(from, from_offset, to, to_offset, count, flags);
}

int ftruncate(int fd, off_t length) {
  Trace("write %d", fd);
  static const auto next = Next<int (*)(int, off_t)>("ftruncate");
  return next(fd, length);
}

int fchmod(int fd, mode_t mode) {
  Trace("mode %d", fd);
  static const auto next = Next<int (*)(int, mode_t)>("fchmod");
  return next(fd, mode);
}

int fchown(int fd, uid_t user, gid_t group) {
  Trace("mode %d", fd);
  static const auto next = Next<int (*)(int, uid_t, gid_t)>("fchown");
  return next(fd, user, group);
}

int fsync(int fd) {
  Trace("sync %d", fd);
  static const auto next = Next<int (*)(int)>("fsync");
  return next(fd);
}

int fdatasync(int fd) {
  Trace("sync %d", fd);
  static const auto next = Next<int (*)(int)>("fdatasync");
  return next(fd);
}

int close(int fd) {
  Trace("close %d", fd);
  static const auto next = Next<int (*)(int)>("close");
  return next(fd);
}

int rename(const char* from, const char* to) {
  Trace("rename %s %s", from, to);
  static const auto next = Next<int (*)(const char*, const char*)>("rename");
  return next(from, to);
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to,
              unsigned int flags) {
  Trace("rename %s %s", from, to);
  static const auto next =
      Next<int (*)(int, const char*, int, const char*, unsigned int)>(
          "renameat2");
  return next(from_dir, from, to_dir, to, flags);
}

int unlink(const char* path) {
  Trace("remove %s", path);
  static const auto next = Next<int (*)(const char*)>("unlink");
  return next(path);
}

int unlinkat(int directory, const char* path, int flags) {
  Trace("remove %s", path);
  static const auto next = Next<int (*)(int, const char*, int)>("unlinkat");
  return next(directory, path, flags);
}

}  // extern "C"
