// The lock that keeps a second run (of lumafix, or of lumafix-mkdat writing
// its data file there) out of a directory while this one goes on. The
// system gives it up when the process ends, however.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lumafix {

class DirectoryLock {
 public:
  // The lock on `directory` (a system path, "" for the current one), or
  // nothing when another process holds it. Where the file system has no
  // locks, the run goes on unlocked.
  static std::optional<DirectoryLock> TryTake(const std::string& directory);
  DirectoryLock(DirectoryLock&& other) noexcept : handle_(other.handle_) {
    other.handle_ = -1;
  }
  DirectoryLock& operator=(DirectoryLock&&) = delete;
  ~DirectoryLock();

 private:
  explicit DirectoryLock(std::intptr_t handle) : handle_(handle) {}
  std::intptr_t handle_;
};

}  // namespace lumafix
