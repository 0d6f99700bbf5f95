#include "driver/files.h"

#include "driver/file_state.h"
#include "driver/files_platform.h"
#include "driver/number.h"
#include "driver/run_error.h"

namespace lumafix {

namespace {

constexpr std::size_t kReadAhead = 65536;
constexpr std::size_t kWriteBuffer = 8192;

NameCase created_name_case = NameCase::kUpper;

constexpr char kReadOnlyReason[] = "Permission denied";

std::string FindOnDisk(const DosName& parts) {
  return FindCaseBlind(parts.directory, parts.name);
}

// The file `dos_name` names on disk, or the path it is created under.
struct Target {
  std::string path;
  bool exists = false;
};

Target TargetFor(std::string_view dos_name,
                 Spelling spelling = Spelling::kDirectoryRule) {
  const DosName parts = SplitDosName(dos_name);
  std::string existing = FindOnDisk(parts);
  if (!existing.empty()) return {std::move(existing), true};
  return {JoinPath(parts, spelling == Spelling::kAsGiven
                              ? parts.name
                              : SpelledIn(parts.name, created_name_case)),
          false};
}

// The path for a file that may have to be created under `dos_name`. A name
// held by something other than a regular file (a FIFO, a device, a dangling
// link, a directory) is refused rather than opened or created over.
Target TargetForWriting(std::string_view dos_name, Spelling spelling) {
  Target target = TargetFor(dos_name, spelling);
  if (!target.exists && platform::EntryExists(target.path)) {
    FailWith(ErrorCode::kPathFileAccessError, target.path,
             "not a regular file");
  }
  return target;
}

std::string PathForReading(std::string_view dos_name) {
  const DosName parts = SplitDosName(dos_name);
  std::string existing = FindOnDisk(parts);
  if (existing.empty()) {
    FailWith(ErrorCode::kFileNotFound, JoinPath(parts, parts.name),
             "No such file");
  }
  return existing;
}

}  // namespace

int File::State::Peek() {
  for (;;) {
    if (reached_end) return -1;
    if (next == ahead.size()) {
      if (in_memory) {
        reached_end = true;
        return -1;
      }
      ahead.resize(kReadAhead);
      const std::size_t got = OnHandle(*this, [&] {
        return platform::ReadAt(handle, offset, ahead.data(), kReadAhead);
      });
      ahead.resize(got);
      offset += static_cast<std::int64_t>(got);
      next = 0;
      if (got == 0) {
        reached_end = true;
        return -1;
      }
    }
    const char c = ahead[next];
    if (c == kCtrlZ) {
      reached_end = true;
      return -1;
    }
    if (c != '\0') return static_cast<unsigned char>(c);
    ++next;
  }
}

LineEnd File::State::TakeLineEnd() {
  const int c = Peek();
  if (c == '\n') {
    Get();
    return LineEnd::kLf;
  }
  if (c != '\r') return LineEnd::kNone;
  Get();
  if (Peek() == '\n') {
    Get();
    return LineEnd::kCrLf;
  }
  return LineEnd::kCr;
}

void File::State::Flush() {
  if (pending.empty()) return;
  OnHandle(*this, [&] {
    platform::WriteAt(handle, offset, pending.data(), pending.size());
  });
  offset += static_cast<std::int64_t>(pending.size());
  pending.clear();
}

void File::State::Close() {
  if (!open) return;
  open = false;
  if (in_memory) return;
  try {
    Flush();
  } catch (...) {
    try {
      platform::CloseFile(handle);
    } catch (...) {
    }
    throw;
  }
  OnHandle(*this, [&] { platform::CloseFile(handle); });
}

File::File() = default;
File::File(File&&) noexcept = default;
File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (state_ && state_->open) {
      try {
        state_->Close();
      } catch (...) {
      }
    }
    state_ = std::move(other.state_);
  }
  return *this;
}
File::~File() {
  if (state_ && state_->open) {
    try {
      state_->Close();
    } catch (...) {
      // A failure here is already being reported, or is reported by the
      // CloseFile that the step makes.
    }
  }
}

File MakeFile(std::unique_ptr<File::State> state) {
  File file;
  file.state_ = std::move(state);
  return file;
}

File::State* StateOf(File& file) { return file.state_.get(); }

File::State& Open(File& file) {
  if (!file.state_ || !file.state_->open) FailWith(ErrorCode::kBadFileName);
  return *file.state_;
}

File::State& OpenText(File& file, FileKind kind) {
  File::State& state = Open(file);
  if (state.kind != kind) FailWith(ErrorCode::kPathFileAccessError);
  return state;
}

namespace {

File OpenWith(const std::string& path, FileKind kind, platform::Access access,
              platform::Creation creation) {
  auto state = std::make_unique<File::State>();
  state->handle = platform::OpenFile(path, access, creation);
  state->path = path;
  state->open = true;
  state->kind = kind;
  state->access = access;
  return MakeFile(std::move(state));
}

// Writes at the current position; a full disk closes the file first.
void WriteDirect(File::State& state, const void* bytes, std::size_t count) {
  try {
    OnHandle(state, [&] {
      platform::WriteAt(state.handle, state.offset, bytes, count);
    });
  } catch (const RunError& error) {
    if (error.code() == ErrorCode::kDiskFull) state.Close();
    throw;
  }
  state.offset += static_cast<std::int64_t>(count);
}

File::State& OpenBytes(File& file, std::optional<Position> at) {
  File::State& state = Open(file);
  if (state.kind != FileKind::kBinary &&
      state.kind != FileKind::kBinaryReadOnly) {
    FailWith(ErrorCode::kPathFileAccessError);
  }
  if (at) {
    if (*at <= 0) FailWith(ErrorCode::kBadRecordNumber);
    state.offset = *at - 1;
  }
  return state;
}

}  // namespace

File OpenTextInput(std::string_view name) {
  return OpenWith(PathForReading(name), FileKind::kTextInput,
                  platform::Access::kRead, platform::Creation::kExisting);
}

File OpenTextOutput(std::string_view name, Spelling spelling) {
  const Target target = TargetForWriting(name, spelling);
  if (!target.exists) {
    return OpenWith(target.path, FileKind::kTextOutput,
                    platform::Access::kWrite, platform::Creation::kCreateNew);
  }
  if (platform::IsReadOnly(target.path)) {
    FailWith(ErrorCode::kPathFileAccessError, target.path, kReadOnlyReason);
  }
  return OpenWith(target.path, FileKind::kTextOutput, platform::Access::kWrite,
                  platform::Creation::kTruncateExisting);
}

File OpenBinary(std::string_view name) {
  const Target target = TargetForWriting(name, Spelling::kDirectoryRule);
  if (!target.exists) {
    return OpenWith(target.path, FileKind::kBinary,
                    platform::Access::kReadWrite,
                    platform::Creation::kCreateNew);
  }
  // The read-only mark is honoured here, so that the program behaves the
  // same for a user the system would let write anything.
  std::string refusal = kReadOnlyReason;
  if (!platform::IsReadOnly(target.path)) {
    for (const platform::Access access :
         {platform::Access::kReadWrite, platform::Access::kWrite}) {
      try {
        return OpenWith(target.path, FileKind::kBinary, access,
                        platform::Creation::kExisting);
      } catch (const RunError& error) {
        if (error.code() != ErrorCode::kPathFileAccessError) throw;
        refusal = error.reason();
      }
    }
  }
  File file = OpenWith(target.path, FileKind::kBinary, platform::Access::kRead,
                       platform::Creation::kExisting);
  StateOf(file)->write_refusal = refusal;
  return file;
}

File OpenBinaryReadOnly(std::string_view name) {
  return OpenWith(PathForReading(name), FileKind::kBinaryReadOnly,
                  platform::Access::kRead, platform::Creation::kExisting);
}

void CloseFile(File& file) {
  // Closing a file that is not open does nothing.
  if (File::State* state = StateOf(file); state != nullptr && state->open) {
    state->Close();
  }
}

void WriteText(File& file, std::string_view text) {
  File::State& state = OpenText(file, FileKind::kTextOutput);
  // Output is held back in pieces of at most kWriteBuffer bytes; a longer
  // text goes to the disk at once.
  if (state.pending.size() + text.size() > kWriteBuffer) state.Flush();
  if (text.size() >= kWriteBuffer) {
    WriteDirect(state, text.data(), text.size());
  } else {
    state.pending += text;
  }
}

void WriteNumber(File& file, double value) {
  WriteText(file, NumberText(value) + " ");
}

void WriteLineEnd(File& file, LineEnd style) {
  switch (style) {
    case LineEnd::kLf:
      WriteText(file, "\n");
      break;
    case LineEnd::kCr:
      WriteText(file, "\r");
      break;
    default:
      WriteText(file, "\r\n");
      break;
  }
}

bool AtEndOfFile(File& file) {
  File::State& state = Open(file);
  if (state.kind == FileKind::kTextInput) return state.Peek() < 0;
  if (state.kind == FileKind::kTextOutput) return true;
  return state.reached_end || state.offset >= OnHandle(state, [&] {
                                return platform::Length(state.handle);
                              });
}

std::vector<std::uint8_t> ReadBytes(File& file, std::optional<Position> at,
                                    std::size_t count) {
  File::State& state = OpenBytes(file, at);
  if (state.access == platform::Access::kWrite) {
    FailWith(ErrorCode::kPathFileAccessError, state.path,
             "opened for writing only");
  }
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
  File::State& state = OpenBytes(file, at);
  if (state.access == platform::Access::kRead) {
    FailWith(ErrorCode::kPathFileAccessError, state.path,
             state.write_refusal.empty() ? "opened for reading only"
                                         : state.write_refusal);
  }
  WriteDirect(state, bytes.data(), bytes.size());
  state.reached_end = false;
}

void SetPosition(File& file, Position position) { OpenBytes(file, position); }

Position NextPosition(File& file) {
  File::State& state = Open(file);
  if (state.kind == FileKind::kTextOutput) {
    return state.offset + static_cast<Position>(state.pending.size()) + 1;
  }
  if (state.kind == FileKind::kTextInput) {
    return state.offset -
           static_cast<Position>(state.ahead.size() - state.next) + 1;
  }
  return state.offset + 1;
}

Position FileLength(File& file) {
  File::State& state = Open(file);
  return OnHandle(state, [&] { return platform::Length(state.handle); }) +
         static_cast<Position>(state.pending.size());
}

std::string FindFile(std::string_view pattern) {
  DosName parts = SplitDosName(pattern);
  if (parts.name.empty() || parts.name.back() == ':') parts.name = "*.*";
  std::vector<std::string> names;
  try {
    names = platform::ListRegularFiles(parts.directory);
  } catch (const RunError& error) {
    // A search in a directory that is not there finds nothing.
    if (error.code() != ErrorCode::kPathNotFound &&
        error.code() != ErrorCode::kFileNotFound) {
      throw;
    }
  }
  for (const std::string& name : names) {
    if (MatchesPattern(parts.name, name)) return UpperAscii(name);
  }
  return "";
}

void RenameFile(std::string_view old_name, std::string_view new_name,
                Spelling spelling) {
  if (HasWildcard(old_name) || HasWildcard(new_name)) {
    FailWith(ErrorCode::kBadFileName);
  }
  const std::string old_path = PathForReading(old_name);
  const Target target = TargetFor(new_name, spelling);
  if (target.exists) {
    FailWith(ErrorCode::kFileAlreadyExists, target.path, "File exists");
  }
  // Anything else of the new name (a hidden file, a FIFO) makes the rename
  // fail with "File already exists" too: nothing is ever replaced.
  platform::Rename(old_path, target.path);
}

std::string NameOnDisk(std::string_view dos_name) {
  const DosName parts = SplitDosName(dos_name);
  const std::string path = FindOnDisk(parts);
  return path.empty() ? "" : SplitDosName(path).name;
}

void DeleteFiles(std::string_view pattern) {
  const DosName parts = SplitDosName(pattern);
  bool any = false;
  for (const std::string& name : platform::ListRegularFiles(parts.directory)) {
    if (!MatchesPattern(parts.name, name)) continue;
    any = true;
    const std::string path = JoinPath(parts, name);
    if (platform::IsReadOnly(path)) {
      FailWith(ErrorCode::kPathFileAccessError, path, kReadOnlyReason);
    }
    platform::Remove(path);
  }
  if (!any) FailWith(ErrorCode::kFileNotFound);
}

void MakeWritable(std::string_view name) {
  platform::MakeWritable(PathForReading(name));
}

std::string FindCaseBlind(std::string_view directory, std::string_view name) {
  if (name.empty()) return "";
  const DosName parts{std::string(directory), std::string(name)};
  const std::string exact = JoinPath(parts, name);
  if (platform::IsRegularFileSpelledSo(exact)) return exact;
  for (const std::string& candidate :
       platform::ListRegularFiles(parts.directory)) {
    if (SameNameIgnoringCase(candidate, name)) {
      return JoinPath(parts, candidate);
    }
  }
  return "";
}

TemporaryFile::~TemporaryFile() {
  if (released_) return;
  try {
    DeleteIfPresent(name_);
  } catch (const RunError&) {
    // The next run removes it.
  }
}

void DeleteIfPresent(std::string_view name) {
  if (!FindFile(name).empty()) DeleteFiles(name);
}

std::optional<DirectoryLock> DirectoryLock::TryTake() {
  const platform::Handle handle = platform::TryLockDirectory();
  if (handle == -1) return std::nullopt;
  return DirectoryLock(handle);
}

DirectoryLock::~DirectoryLock() {
  if (handle_ >= 0) platform::Unlock(handle_);
}

PathKind KindOfPath(const std::string& path) {
  if (!platform::EntryExists(path)) return PathKind::kMissing;
  if (platform::EntryIsLink(path)) return PathKind::kLink;
  return platform::IsRegularFile(path) ? PathKind::kRegular : PathKind::kOther;
}

File OpenPathReadOnly(const std::string& path) {
  return OpenWith(path, FileKind::kBinaryReadOnly, platform::Access::kRead,
                  platform::Creation::kExisting);
}

File CreatePath(const std::string& path) {
  return OpenWith(path, FileKind::kBinary, platform::Access::kReadWrite,
                  platform::Creation::kCreateNew);
}

std::optional<std::string> WhyNotReplaceable(const std::string& path) {
  switch (KindOfPath(path)) {
    case PathKind::kMissing:
      return std::nullopt;
    case PathKind::kLink:
      return "a link, which is not written through";
    case PathKind::kOther:
      return "not a regular file";
    case PathKind::kRegular:
      break;
  }
  if (platform::IsReadOnly(path)) return "read-only";
  return std::nullopt;
}

void ReplaceWholeFile(const std::string& path, std::string_view bytes) {
  const std::string temporary = path + ".new";
  // A link there is removed, never written through.
  const PathKind kind = KindOfPath(temporary);
  if (kind == PathKind::kRegular || kind == PathKind::kLink) {
    platform::Remove(temporary);
  }
  File file = CreatePath(temporary);
  try {
    WriteBytes(file, 1,
               std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                         bytes.size()));
    CloseFile(file);
    platform::Replace(temporary, path);
  } catch (const RunError&) {
    try {
      CloseFile(file);
      platform::Remove(temporary);
    } catch (const RunError&) {
    }
    throw;
  }
}

NameCase DecideCreatedNameCase() {
  return CreatedNameCase(platform::ListRegularFiles(""));
}

void SetCreatedNameCase(NameCase name_case) { created_name_case = name_case; }

}  // namespace lumafix
