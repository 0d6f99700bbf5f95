// Preloaded into the program by the undo test: the first time the program
// creates, renames something to, or removes a file whose last name part is
// LUMAFIX_TEST_WRITE_AT, the text LUMAFIX_TEST_WRITE_TEXT is appended to
// the file LUMAFIX_TEST_WRITE_FILE just before, as a game that quits at
// that instant writes its config. Without the variables it changes nothing.
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

#include "tests/preload.h"

namespace {

using lumafix::preload::Next;

void WriteIfAt(const char* path) {
  static bool written = false;
  const char* at = getenv("LUMAFIX_TEST_WRITE_AT");
  const char* file = getenv("LUMAFIX_TEST_WRITE_FILE");
  const char* text = getenv("LUMAFIX_TEST_WRITE_TEXT");
  if (written || at == nullptr || file == nullptr || text == nullptr) return;
  const char* slash = strrchr(path, '/');
  if (strcmp(slash == nullptr ? path : slash + 1, at) != 0) return;
  written = true;
  static const auto open_next = Next<int (*)(const char*, int, ...)>("open");
  const int fd = open_next(file, O_WRONLY | O_APPEND);
  if (fd < 0) _exit(125);
  static const auto write_next =
      Next<ssize_t (*)(int, const void*, size_t)>("write");
  const size_t length = strlen(text);
  if (write_next(fd, text, length) != static_cast<ssize_t>(length)) _exit(125);
  close(fd);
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
    WriteIfAt(path);
  }
  static const auto next = Next<int (*)(const char*, int, ...)>("open");
  return next(path, flags, mode);
}

int rename(const char* from, const char* to) {
  WriteIfAt(to);
  static const auto next = Next<int (*)(const char*, const char*)>("rename");
  return next(from, to);
}

int renameat2(int from_directory, const char* from, int to_directory,
              const char* to, unsigned int flags) {
  WriteIfAt(to);
  static const auto next =
      Next<int (*)(int, const char*, int, const char*, unsigned int)>(
          "renameat2");
  return next(from_directory, from, to_directory, to, flags);
}

int link(const char* from, const char* to) {
  WriteIfAt(to);
  static const auto next = Next<int (*)(const char*, const char*)>("link");
  return next(from, to);
}

int unlink(const char* path) {
  WriteIfAt(path);
  static const auto next = Next<int (*)(const char*)>("unlink");
  return next(path);
}

}  // extern "C"
