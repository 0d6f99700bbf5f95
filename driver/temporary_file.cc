#include "driver/temporary_file.h"

#include "driver/directory.h"
#include "driver/run_error.h"

namespace lumafix {

TemporaryFile::~TemporaryFile() {
  if (released_) return;
  try {
    DeleteOwnIfPresent(directory_, name_);
  } catch (const RunError&) {
    // The next run removes it.
  }
}

}  // namespace lumafix
