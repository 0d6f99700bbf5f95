#include "driver/system_paths.h"

#include <cstdint>
#include <span>

#include "driver/file_state.h"
#include "driver/files_platform.h"
#include "driver/run_error.h"

namespace lumafix {

PathKind KindOfPath(const std::string& path) {
  if (!platform::EntryExists(path)) return PathKind::kMissing;
  // Asked before the two kinds below, so that a link to a directory is a kLink here although
  // IsDirectory says true for it.
  if (platform::EntryIsLink(path)) return PathKind::kLink;
  if (platform::IsRegularFile(path)) return PathKind::kRegular;
  return platform::IsDirectory(path) ? PathKind::kDirectory : PathKind::kOther;
}

bool IsDirectory(const std::string& path) {
  return platform::IsDirectory(path);
}

bool IsRegularFilePath(const std::string& path) {
  return platform::IsRegularFile(path);
}

std::vector<std::string> ListFolder(const std::string& path) {
  return platform::ListRegularFiles(path);
}

File OpenPathReadOnly(const std::string& path) {
  return OpenFileAt(path, FileKind::kBinaryReadOnly, platform::Access::kRead,
                    platform::Creation::kExisting);
}

File CreatePath(const std::string& path) {
  return OpenFileAt(path, FileKind::kBinary, platform::Access::kReadWrite,
                    platform::Creation::kCreateNew);
}

std::optional<std::string> WhyNotReplaceable(const std::string& path) {
  switch (KindOfPath(path)) {
    case PathKind::kMissing:
      return std::nullopt;
    case PathKind::kLink:
      return "a link, which is not written through";
    case PathKind::kDirectory:
    case PathKind::kOther:
      return "not a regular file";
    case PathKind::kRegular:
      break;
  }
  if (platform::IsReadOnly(path)) return "read-only";
  return std::nullopt;
}

namespace {

// The temporary's name for the `attempt`-th try: the file's name and
// ".lm$", then ".1.lm$" and so on, names of the program's own.
std::string TemporaryFor(const std::string& path, int attempt) {
  std::string temporary = path;
  if (attempt > 0) temporary.append(".").append(std::to_string(attempt));
  return temporary + ".lm$";
}

// Rethrows `error`, naming the player's file `path` where it names the
// temporary or nothing: the player knows the file, not the temporary.
[[noreturn]] void NameThePlayersFile(const RunError& error,
                                     const std::string& temporary,
                                     const std::string& path) {
  if (error.file() == temporary || error.file().empty()) {
    FailWith(error.code(), path, error.reason());
  }
  throw error;
}

}  // namespace

void ReplaceWholeFile(const std::string& path, std::string_view bytes) {
  // What a stopped run left under a temporary's name goes first; a name a
  // running program's temporary holds (or a FIFO, a directory) is left
  // alone and the next one is tried, and only the file made and held here
  // is ever renamed or removed.
  constexpr int kNames = 100;
  std::string temporary;
  File file;
  platform::Handle hold = -1;
  for (int attempt = 0; hold < 0; ++attempt) {
    if (attempt == kNames) {
      FailWith(ErrorCode::kFileAlreadyExists, path, "File exists");
    }
    temporary = TemporaryFor(path, attempt);
    if (!platform::RemoveLeftover(temporary)) continue;
    try {
      file = CreatePath(temporary);
    } catch (const RunError& error) {
      if (error.code() != ErrorCode::kFileAlreadyExists) {
        NameThePlayersFile(error, temporary, path);
      }
      continue;
    }
    File::State& state = StateOfOpen(file);
    hold = OnHandle(
        state, [&] { return platform::HoldOwnFile(state.handle, temporary); });
    // Taken for a leftover by another run the instant it was made: the name
    // is that run's now.
    if (hold < 0) CloseFile(file);
  }
  bool renamed = false;
  try {
    WriteBytes(file, 1,
               std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                         bytes.size()));
    File::State& state = StateOfOpen(file);
    OnHandle(state, [&] { platform::KeepOwnerAndMode(state.handle, path); });
    SyncFile(file);
    CloseFile(file);
    platform::Replace(temporary, path);
    renamed = true;
    platform::SyncDirectory(DirectoryPartOf(path));
    platform::ReleaseOwnFile(hold);
  } catch (const RunError& error) {
    try {
      CloseFile(file);
      if (!renamed) platform::RemoveOwn(temporary);
    } catch (const RunError&) {
    }
    platform::ReleaseOwnFile(hold);
    NameThePlayersFile(error, temporary, path);
  }
}

}  // namespace lumafix
