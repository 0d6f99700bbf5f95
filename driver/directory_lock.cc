/*
 * Ties the platform's directory lock to one object's lifetime.
 */
#include "driver/directory_lock.h"

#include "driver/files_platform.h"

namespace lumafix {

std::optional<DirectoryLock> DirectoryLock::TryTake(
    const std::string& directory) {
  const platform::Handle handle = platform::TryLockDirectory(directory);
  // Any other negative handle makes an object whose destructor unlocks nothing.
  if (handle == -1) return std::nullopt;
  return DirectoryLock(handle);
}

DirectoryLock::~DirectoryLock() {
  if (handle_ >= 0) platform::Unlock(handle_);
}

}  // namespace lumafix
