// Preloaded into the program by the kill test: ends the process with SIGKILL
// just before its n-th file operation that can change the disk or make a
// change durable (n from the environment variable LUMAFIX_TEST_KILL_AT), as
// a kill -9 would at that point. Without the variable it changes nothing.
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "tests/preload.h"

namespace {

// The wrappers below take the place of the C library's functions of the same names in the
// preloaded program. Each one counts the call in this shared counter and then hands its arguments
// to the function Next finds under that name, returning its result unchanged. Because the counter
// spans all of them, an operation's number is its place in the order of calls, whatever their
// kind.
long operations = 0;

// The variable is read once, at the first counted call; text that is no number gives 0, which
// turns the kill off. With 3, two operations go through and the third dies here, before its
// wrapper reaches the real function.
void Count() {
  static const long kill_at = [] {
    const char* text = getenv("LUMAFIX_TEST_KILL_AT");
    return text == nullptr ? 0L : atol(text);
  }();
  if (kill_at > 0 && ++operations == kill_at) raise(SIGKILL);
}

using lumafix::preload::Next;

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  // The third argument is read only when O_CREAT says the caller passed one; reading an absent one
  // is undefined.
  if ((flags & O_CREAT) != 0) {
    va_list arguments;
    va_start(arguments, flags);
    mode = static_cast<mode_t>(va_arg(arguments, int));
    va_end(arguments);
  }
  // A plain read-only open gets no number, while O_RDWR counts even if nothing is written later.
  if ((flags & (O_CREAT | O_TRUNC | O_WRONLY | O_RDWR)) != 0) Count();
  static const auto next = Next<int (*)(const char*, int, ...)>("open");
  return next(path, flags, mode);
}

ssize_t pwrite(int fd, const void* bytes, size_t count, off_t offset) {
  Count();
  static const auto next =
      Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  return next(fd, bytes, count, offset);
}

ssize_t copy_file_range(int from, off_t* from_offset, int to, off_t* to_offset,
                        size_t count, unsigned int flags) {
  Count();
  static const auto next =
      Next<ssize_t (*)(int, off_t*, int, off_t*, size_t, unsigned int)>(
          "copy_file_range");
  return next(from, from_offset, to, to_offset, count, flags);
}

int ftruncate(int fd, off_t length) {
  Count();
  static const auto next = Next<int (*)(int, off_t)>("ftruncate");
  return next(fd, length);
}

int rename(const char* from, const char* to) {
  Count();
  static const auto next = Next<int (*)(const char*, const char*)>("rename");
  return next(from, to);
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to,
              unsigned int flags) {
  // The number is taken before the outcome is known, so a rename that is refused uses one up too.
  Count();
  static const auto next =
      Next<int (*)(int, const char*, int, const char*, unsigned int)>(
          "renameat2");
  return next(from_dir, from, to_dir, to, flags);
}

int link(const char* from, const char* to) {
  Count();
  static const auto next = Next<int (*)(const char*, const char*)>("link");
  return next(from, to);
}

int linkat(int from_dir, const char* from, int to_dir, const char* to,
           int flags) {
  Count();
  static const auto next =
      Next<int (*)(int, const char*, int, const char*, int)>("linkat");
  return next(from_dir, from, to_dir, to, flags);
}

int fsync(int fd) {
  // Dying here skips the sync, but data already written stays visible to the next process.
  Count();
  static const auto next = Next<int (*)(int)>("fsync");
  return next(fd);
}

int fdatasync(int fd) {
  Count();
  static const auto next = Next<int (*)(int)>("fdatasync");
  return next(fd);
}

int fchmod(int fd, mode_t mode) {
  Count();
  static const auto next = Next<int (*)(int, mode_t)>("fchmod");
  return next(fd, mode);
}

int unlink(const char* path) {
  // After a link to a new name, a kill here leaves the file under both names.
  Count();
  static const auto next = Next<int (*)(const char*)>("unlink");
  return next(path);
}

int chmod(const char* path, mode_t mode) {
  Count();
  static const auto next = Next<int (*)(const char*, mode_t)>("chmod");
  return next(path, mode);
}

}  // extern "C"
