/*
 * Opens files of a Directory by name and moves text and bytes between the caller and the platform
 * calls. An open settles the path first, then makes a File whose State holds the handle, 0-based
 * offset, kind, access and buffered text that later calls share. Text output gathers in the buffer
 * and goes out through Flush or WriteDirect, while byte reads and writes go straight to the handle
 * at the shared offset. Text still in the buffer is not on the disk until a flush, so SyncFile
 * flushes before it syncs.
 */
#include "driver/files.h"

#include "driver/directory.h"
#include "driver/file_state.h"
#include "driver/files_platform.h"
#include "driver/run_error.h"

namespace lumafix {

namespace {

constexpr std::size_t kWriteBuffer = 8192;

constexpr char kReadOnlyReason[] = "Permission denied";

// The file `name` names in the directory, or the path it is created under.
struct Target {
  std::string path;
  std::string name;  // as spelled on disk, or as it is created
  bool exists = false;
};

// The path for a file that may have to be created under `name`. A name
// held by something other than a regular file (a FIFO, a device, a dangling
// link, a directory) is refused rather than opened or created over.
Target TargetForWriting(const Directory& directory, std::string_view name) {
  std::string existing = directory.NameOnDisk(name);
  if (!existing.empty()) {
    // The braces evaluate from left to right, so PathOf reads `existing` before the move empties
    // it; keep the path first.
    return {directory.PathOf(existing), std::move(existing), true};
  }
  Target target{directory.PathOf(name), std::string(name), false};
  if (platform::EntryExists(target.path)) {
    FailWith(ErrorCode::kPathFileAccessError, target.path,
             "not a regular file");
  }
  return target;
}

// A file opened for writing under `name`: a failure to write it names the
// player's file it is written for, where `name` is a temporary's.
File ReportedAsWrittenFor(File file, const Directory& directory,
                          std::string_view name) {
  if (const std::string players = directory.WrittenFor(name);
      !players.empty()) {
    // The file is already open here, so this changes the path that later errors name, not the file
    // that is written.
    StateOf(file)->path = directory.PathOf(players);
  }
  return file;
}

File CreateIn(Directory& directory, const Target& target, FileKind kind,
              platform::Access access) {
  // The open comes before NoteAdded, so a create that fails leaves the directory without a name
  // that has no file behind it.
  File file =
      OpenFileAt(target.path, kind, access, platform::Creation::kCreateNew);
  directory.NoteAdded(target.name);
  return ReportedAsWrittenFor(std::move(file), directory, target.name);
}

// Writes at the current position; a full disk closes the file first.
void WriteDirect(File::State& state, const void* bytes, std::size_t count) {
  // This goes past the pending text, so a caller with buffered output must flush it first or the
  // pieces land out of order.
  try {
    OnHandle(state, [&] {
      platform::WriteAt(state.handle, state.offset, bytes, count);
    });
  } catch (const RunError& error) {
    if (error.code() == ErrorCode::kDiskFull) state.Close();
    throw;
  }
  // Reached only when the write succeeded; after a failure the offset still stands where the write
  // began.
  state.offset += static_cast<std::int64_t>(count);
}

File::State& StateOfOpenBytes(File& file, std::optional<Position> at) {
  File::State& state = StateOfOpen(file);
  if (state.kind != FileKind::kBinary &&
      state.kind != FileKind::kBinaryReadOnly) {
    FailWith(ErrorCode::kPathFileAccessError);
  }
  if (at) {
    if (*at <= 0) FailWith(ErrorCode::kBadRecordNumber);
    // Position 1 becomes offset 0 and position 513 becomes offset 512. The offset stays moved for
    // the calls that follow; without a position it is left where the last operation put it.
    state.offset = *at - 1;
  }
  return state;
}

}  // namespace

File OpenTextInput(const Directory& directory, std::string_view name) {
  return OpenFileAt(PathForReading(directory, name), FileKind::kTextInput,
                    platform::Access::kRead, platform::Creation::kExisting);
}

File OpenTextOutput(Directory& directory, std::string_view name) {
  const Target target = TargetForWriting(directory, name);
  if (!target.exists) {
    return CreateIn(directory, target, FileKind::kTextOutput,
                    platform::Access::kWrite);
  }
  // Checked before the open, because kTruncateExisting empties the file as part of opening it.
  if (platform::IsReadOnly(target.path)) {
    FailWith(ErrorCode::kPathFileAccessError, target.path, kReadOnlyReason);
  }
  return ReportedAsWrittenFor(
      OpenFileAt(target.path, FileKind::kTextOutput, platform::Access::kWrite,
                 platform::Creation::kTruncateExisting),
      directory, target.name);
}

File OpenBinary(Directory& directory, std::string_view name) {
  const Target target = TargetForWriting(directory, name);
  if (!target.exists) {
    return CreateIn(directory, target, FileKind::kBinary,
                    platform::Access::kReadWrite);
  }
  // The read-only mark is honoured here, so that the program behaves the
  // same for a user the system would let write anything.
  std::string refusal = kReadOnlyReason;
  if (!platform::IsReadOnly(target.path)) {
    // Read-write is tried before write-only, so that reading is given up only when it must be.
    // Only a path/file access error moves on to the next attempt; another error, such as too many
    // open files, reaches the caller.
    for (const platform::Access access :
         {platform::Access::kReadWrite, platform::Access::kWrite}) {
      try {
        return ReportedAsWrittenFor(
            OpenFileAt(target.path, FileKind::kBinary, access,
                       platform::Creation::kExisting),
            directory, target.name);
      } catch (const RunError& error) {
        if (error.code() != ErrorCode::kPathFileAccessError) throw;
        refusal = error.reason();
      }
    }
  }
  File file =
      OpenFileAt(target.path, FileKind::kBinary, platform::Access::kRead,
                 platform::Creation::kExisting);
  // Kept for WriteBytes, which raises it on the first write: the read-only reason, or the one from
  // the last refused attempt.
  StateOf(file)->write_refusal = refusal;
  return file;
}

void CheckWritableInPlace(const Directory& directory, std::string_view name) {
  const std::string path = PathForReading(directory, name);
  if (platform::IsReadOnly(path)) {
    FailWith(ErrorCode::kPathFileAccessError, path, kReadOnlyReason);
  }
  std::string refusal = kReadOnlyReason;
  // The same attempts as in OpenBinary, but without the fall back to read access: one successful
  // open for writing is enough. kExisting neither creates nor empties, so the probe leaves the
  // contents as they were.
  for (const platform::Access access :
       {platform::Access::kReadWrite, platform::Access::kWrite}) {
    try {
      File file = OpenFileAt(path, FileKind::kBinary, access,
                             platform::Creation::kExisting);
      CloseFile(file);
      return;
    } catch (const RunError& error) {
      if (error.code() != ErrorCode::kPathFileAccessError) throw;
      refusal = error.reason();
    }
  }
  FailWith(ErrorCode::kPathFileAccessError, path, refusal);
}

File OpenBinaryReadOnly(const Directory& directory, std::string_view name) {
  return OpenFileAt(PathForReading(directory, name), FileKind::kBinaryReadOnly,
                    platform::Access::kRead, platform::Creation::kExisting);
}

void KeepOwnerAndMode(File& file, const Directory& directory,
                      std::string_view replaced) {
  const std::string on_disk = directory.NameOnDisk(replaced);
  if (on_disk.empty()) return;
  File::State& state = StateOfOpen(file);
  OnHandle(state, [&] {
    platform::KeepOwnerAndMode(state.handle, directory.PathOf(on_disk));
  });
}

void SyncFile(File& file) {
  File::State& state = StateOfOpen(file);
  if (state.in_memory) return;
  // The flush must come first, since Sync covers only what has already been written to the handle.
  state.Flush();
  OnHandle(state, [&] { platform::Sync(state.handle); });
}

void CloseFile(File& file) {
  // Closing a file that is not open does nothing.
  if (File::State* state = StateOf(file); state != nullptr && state->open) {
    state->Close();
  }
}

void WriteText(File& file, std::string_view text) {
  File::State& state = StateOfOpenText(file, FileKind::kTextOutput);
  // Output is held back in pieces of at most kWriteBuffer bytes; a longer
  // text goes to the disk at once.
  if (state.pending.size() + text.size() > kWriteBuffer) state.Flush();
  // With 8000 bytes pending, a text of 300 makes 8300, so the old bytes are flushed and the 300
  // are held. A text of 8192 or more skips the buffer; anything pending would have taken the sum
  // over the limit and been flushed above, so the order holds.
  if (text.size() >= kWriteBuffer) {
    WriteDirect(state, text.data(), text.size());
  } else {
    state.pending += text;
  }
}

void WriteLineEnd(File& file, LineEnd style) {
  WriteText(file, LineEndText(style));
}

std::string_view LineEndText(LineEnd style) {
  switch (style) {
    case LineEnd::kLf:
      return "\n";
    case LineEnd::kCr:
      return "\r";
    default:
      return "\r\n";
  }
}

bool AtEndOfFile(File& file) {
  File::State& state = StateOfOpen(file);
  if (state.kind == FileKind::kTextInput) return state.Peek() < 0;
  if (state.kind == FileKind::kTextOutput) return true;
  // A read that came up short answers without asking for the length. Otherwise the offset is
  // compared with the length as it is now, so an empty file is at its end from the start.
  return state.reached_end || state.offset >= OnHandle(state, [&] {
                                return platform::Length(state.handle);
                              });
}

std::vector<std::uint8_t> ReadBytes(File& file, std::optional<Position> at,
                                    std::size_t count) {
  File::State& state = StateOfOpenBytes(file, at);
  if (state.access == platform::Access::kWrite) {
    FailWith(ErrorCode::kPathFileAccessError, state.path,
             "opened for writing only");
  }
  // In a 10-byte file, reading 4 bytes at position 9 gets 2 and leaves 2 zeros. The offset still
  // advances by the full 4, from 8 to 12, and reached_end is set.
  std::vector<std::uint8_t> bytes(count, 0);
  const std::size_t got = OnHandle(state, [&] {
    return platform::ReadAt(state.handle, state.offset, bytes.data(), count);
  });
  state.reached_end = got < count;
  state.offset += static_cast<std::int64_t>(count);
  return bytes;
}

void WriteBytes(File& file, std::optional<Position> at,
                std::span<const std::uint8_t> bytes) {
  File::State& state = StateOfOpenBytes(file, at);
  if (state.access == platform::Access::kRead) {
    FailWith(ErrorCode::kPathFileAccessError, state.path,
             state.write_refusal.empty() ? "opened for reading only"
                                         : state.write_refusal);
  }
  WriteDirect(state, bytes.data(), bytes.size());
  // Forgets an earlier short read, so that AtEndOfFile compares the offset with the length again.
  state.reached_end = false;
}

void SetPosition(File& file, Position position) {
  StateOfOpenBytes(file, position);
}

Position NextPosition(File& file) {
  File::State& state = StateOfOpen(file);
  if (state.kind == FileKind::kTextOutput) {
    // Buffered text counts as written: offset 100 with 20 bytes pending gives 121.
    return state.offset + static_cast<Position>(state.pending.size()) + 1;
  }
  if (state.kind == FileKind::kTextInput) {
    // The offset is past everything read ahead, so the unread part is taken off: offset 4096 with
    // 4096 bytes ahead and `next` at 10 gives 11.
    return state.offset -
           static_cast<Position>(state.ahead.size() - state.next) + 1;
  }
  return state.offset + 1;
}

Position FileLength(File& file) {
  File::State& state = StateOfOpen(file);
  // Pending text is not in the handle's length yet, so it is added: 8192 bytes on disk and 100
  // pending give 8292.
  return OnHandle(state, [&] { return platform::Length(state.handle); }) +
         static_cast<Position>(state.pending.size());
}

}  // namespace lumafix
