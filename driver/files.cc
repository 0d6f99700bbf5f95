#include "driver/files.h"

#include <algorithm>
#include <cstring>

#include "driver/files_platform.h"
#include "driver/number.h"
#include "driver/run_error.h"

namespace lumafix {

namespace {

constexpr std::size_t kBufferSize = 65536;
constexpr std::size_t kWriteBuffer = 8192;
constexpr char kCtrlZ = 26;

enum class Kind { kTextInput, kTextOutput, kBinary, kBinaryReadOnly };

bool lower_case_names = false;
std::string command_line;

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

std::string UpperCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = Upper(c);
  return result;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char x, char y) { return Upper(x) == Upper(y); });
}

bool HasWildcard(std::string_view name) {
  return name.find_first_of("?*") != std::string_view::npos;
}

// A DOS name split into its directory, in the system's form ("" for the
// current one), and the file name itself.
struct NameParts {
  std::string directory;
  std::string name;
};

NameParts SplitName(std::string_view dos_name) {
  std::string path(dos_name);
  std::replace(path.begin(), path.end(), '\\', '/');
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  std::string directory = path.substr(0, slash);
  if (directory.empty()) directory.assign(1, '/');
  return {directory, path.substr(slash + 1)};
}

std::string JoinPath(const NameParts& parts, std::string_view name) {
  std::string path = parts.directory;
  if (!path.empty() && path != "/") path.append("/");
  path.append(name);
  return path;
}

// The path of the file on disk whose name matches without regard to case:
// the exact spelling first, else the first in directory order; "" if none.
std::string FindOnDisk(const NameParts& parts) {
  if (parts.name.empty()) return "";
  const std::string exact = JoinPath(parts, parts.name);
  if (platform::IsRegularFile(exact)) return exact;
  const std::vector<std::string> names =
      platform::ListRegularFiles(parts.directory);
  const std::string* match = nullptr;
  for (const std::string& candidate : names) {
    if (candidate == parts.name) return JoinPath(parts, candidate);
    if (match == nullptr && SameNameIgnoringCase(candidate, parts.name)) {
      match = &candidate;
    }
  }
  return match == nullptr ? "" : JoinPath(parts, *match);
}

// The path for a file that may have to be created under `dos_name`.
std::string PathForWriting(std::string_view dos_name) {
  const NameParts parts = SplitName(dos_name);
  const std::string existing = FindOnDisk(parts);
  if (!existing.empty()) return existing;
  std::string created = parts.name;
  if (lower_case_names) {
    for (char& c : created) c = Lower(c);
  }
  return JoinPath(parts, created);
}

std::string PathForReading(std::string_view dos_name) {
  const std::string existing = FindOnDisk(SplitName(dos_name));
  if (existing.empty()) FailWith(ErrorCode::kFileNotFound);
  return existing;
}

bool MatchPart(std::string_view pattern, std::string_view part) {
  std::size_t i = 0;
  for (; i < pattern.size(); ++i) {
    if (pattern[i] == '*') return true;
    if (i >= part.size()) return false;
    if (pattern[i] != '?' && Upper(pattern[i]) != Upper(part[i])) return false;
  }
  return i == part.size();
}

std::pair<std::string_view, std::string_view> SplitExtension(
    std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {name, ""};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

}  // namespace

struct File::State {
  platform::Handle handle = -1;
  bool open = false;
  Kind kind = Kind::kBinary;
  platform::Access access = platform::Access::kRead;
  // 0-based offset in the file of the next byte to read or write.
  std::int64_t offset = 0;
  // Text output not yet written.
  std::string pending;
  // Text input read ahead; `next` indexes the next unread byte.
  std::string ahead;
  std::size_t next = 0;
  bool reached_end = false;  // text: the file or a Ctrl-Z; bytes: short read
  LineEnd last_line_end = LineEnd::kNone;

  // Text input: the next character, skipping NUL bytes; -1 at the end.
  int Peek() {
    for (;;) {
      if (reached_end) return -1;
      if (next == ahead.size()) {
        ahead.resize(kBufferSize);
        const std::size_t got =
            platform::ReadAt(handle, offset, ahead.data(), kBufferSize);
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
  int Get() {
    const int c = Peek();
    if (c >= 0) ++next;
    return c;
  }
  // Consumes one line end (CR LF, CR or LF) if one comes next.
  LineEnd TakeLineEnd() {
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
  void SkipSpaces() {
    while (Peek() == ' ') Get();
  }

  void Flush() {
    if (pending.empty()) return;
    platform::WriteAt(handle, offset, pending.data(), pending.size());
    offset += static_cast<std::int64_t>(pending.size());
    pending.clear();
  }

  // Closes the file; a failure to write out what is pending is reported
  // after the handle is closed.
  void Close() {
    if (!open) return;
    open = false;
    UnregisterOpen(this);
    try {
      Flush();
    } catch (...) {
      try {
        platform::CloseFile(handle);
      } catch (...) {
      }
      throw;
    }
    platform::CloseFile(handle);
  }

  static std::vector<State*>& OpenFiles() {
    static std::vector<State*> files;
    return files;
  }
  static void UnregisterOpen(State* state) {
    auto& files = OpenFiles();
    files.erase(std::remove(files.begin(), files.end(), state), files.end());
  }
};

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
  File::State::OpenFiles().push_back(file.state_.get());
  return file;
}

File::State* StateOf(File& file) { return file.state_.get(); }

File::State& Open(File& file) {
  if (!file.state_ || !file.state_->open) FailWith(ErrorCode::kBadFileName);
  return *file.state_;
}

namespace {

File OpenWith(const std::string& path, Kind kind, platform::Access access,
              platform::Creation creation) {
  auto state = std::make_unique<File::State>();
  state->handle = platform::OpenFile(path, access, creation);
  state->open = true;
  state->kind = kind;
  state->access = access;
  return MakeFile(std::move(state));
}

// Writes at the current position; a full disk closes the file first.
void WriteDirect(File::State& state, const void* bytes, std::size_t count) {
  try {
    platform::WriteAt(state.handle, state.offset, bytes, count);
  } catch (const RunError& error) {
    if (error.code() == ErrorCode::kDiskFull) state.Close();
    throw;
  }
  state.offset += static_cast<std::int64_t>(count);
}

File::State& OpenText(File& file, Kind kind) {
  File::State& state = Open(file);
  if (state.kind != kind) FailWith(ErrorCode::kPathFileAccessError);
  return state;
}

File::State& OpenBytes(File& file, std::optional<Position> at) {
  File::State& state = Open(file);
  if (state.kind != Kind::kBinary && state.kind != Kind::kBinaryReadOnly) {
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
  return OpenWith(PathForReading(name), Kind::kTextInput,
                  platform::Access::kRead, platform::Creation::kMustExist);
}

File OpenTextOutput(std::string_view name) {
  const std::string path = PathForWriting(name);
  if (platform::IsReadOnly(path)) FailWith(ErrorCode::kPathFileAccessError);
  return OpenWith(path, Kind::kTextOutput, platform::Access::kWrite,
                  platform::Creation::kTruncate);
}

File OpenBinary(std::string_view name) {
  const std::string path = PathForWriting(name);
  // The read-only mark is honoured here, so that the program behaves the
  // same for a user the system would let write anything.
  if (!platform::IsReadOnly(path)) {
    try {
      return OpenWith(path, Kind::kBinary, platform::Access::kReadWrite,
                      platform::Creation::kCreateIfMissing);
    } catch (const RunError& error) {
      if (error.code() != ErrorCode::kPathFileAccessError) throw;
    }
    try {
      return OpenWith(path, Kind::kBinary, platform::Access::kWrite,
                      platform::Creation::kCreateIfMissing);
    } catch (const RunError& error) {
      if (error.code() != ErrorCode::kPathFileAccessError) throw;
    }
  }
  return OpenWith(path, Kind::kBinary, platform::Access::kRead,
                  platform::Creation::kMustExist);
}

File OpenBinaryReadOnly(std::string_view name) {
  return OpenWith(PathForReading(name), Kind::kBinaryReadOnly,
                  platform::Access::kRead, platform::Creation::kMustExist);
}

void CloseFile(File& file) {
  // Closing a file that is not open does nothing.
  if (File::State* state = StateOf(file); state != nullptr && state->open) {
    state->Close();
  }
}

void CloseAllFiles() {
  while (!File::State::OpenFiles().empty()) {
    File::State::OpenFiles().back()->Close();
  }
}

void WriteText(File& file, std::string_view text) {
  File::State& state = OpenText(file, Kind::kTextOutput);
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

std::string ReadLine(File& file) {
  std::string line;
  ReadLine(file, line);
  return line;
}

void ReadLine(File& file, std::string& line) {
  File::State& state = OpenText(file, Kind::kTextInput);
  if (state.Peek() < 0) FailWith(ErrorCode::kInputPastEndOfFile);
  line.clear();
  // Whole runs of ordinary characters are taken from the buffer at once;
  // Peek refills it, drops NULs and stops at a Ctrl-Z.
  while (state.Peek() >= 0) {
    const char* begin = state.ahead.data() + state.next;
    const char* end = state.ahead.data() + state.ahead.size();
    const char* stop = begin;
    while (stop != end && *stop != '\r' && *stop != '\n' && *stop != '\0' &&
           *stop != kCtrlZ) {
      ++stop;
    }
    line.append(begin, stop);
    state.next += static_cast<std::size_t>(stop - begin);
    if (stop != end && (*stop == '\r' || *stop == '\n')) break;
  }
  state.last_line_end = state.TakeLineEnd();
}

LineEnd LastLineEnd(File& file) { return Open(file).last_line_end; }

bool AtEndOfFile(File& file) {
  File::State& state = Open(file);
  if (state.kind == Kind::kTextInput) return state.Peek() < 0;
  if (state.kind == Kind::kTextOutput) return true;
  return state.reached_end || state.offset >= platform::Length(state.handle);
}

std::string ReadTextItem(File& file) {
  File::State& state = OpenText(file, Kind::kTextInput);
  state.SkipSpaces();
  if (state.Peek() < 0) FailWith(ErrorCode::kInputPastEndOfFile);
  std::string item;
  if (state.Peek() == '"') {
    state.Get();
    for (int c = state.Get(); c >= 0 && c != '"'; c = state.Get()) {
      item.push_back(static_cast<char>(c));
    }
    state.SkipSpaces();
    if (state.Peek() == ',') {
      state.Get();
    } else {
      state.TakeLineEnd();
    }
    return item;
  }
  for (int c = state.Peek(); c >= 0 && c != ',' && c != '\r' && c != '\n';
       c = state.Peek()) {
    item.push_back(static_cast<char>(state.Get()));
  }
  while (!item.empty() && item.back() == ' ') item.pop_back();
  if (state.Peek() == ',') {
    state.Get();
  } else {
    state.TakeLineEnd();
  }
  return item;
}

double ReadNumberItem(File& file) {
  File::State& state = OpenText(file, Kind::kTextInput);
  state.SkipSpaces();
  if (state.Peek() < 0) FailWith(ErrorCode::kInputPastEndOfFile);
  std::string item;
  for (int c = state.Peek();
       c >= 0 && c != ',' && c != ' ' && c != '\r' && c != '\n';
       c = state.Peek()) {
    item.push_back(static_cast<char>(state.Get()));
  }
  state.SkipSpaces();
  if (state.Peek() == ',') {
    state.Get();
  } else {
    state.TakeLineEnd();
  }
  return NumberFromText(item);
}

std::vector<std::uint8_t> ReadBytes(File& file, std::optional<Position> at,
                                    std::size_t count) {
  File::State& state = OpenBytes(file, at);
  if (state.access == platform::Access::kWrite) {
    FailWith(ErrorCode::kPathFileAccessError);
  }
  std::vector<std::uint8_t> bytes(count, 0);
  const std::size_t got =
      platform::ReadAt(state.handle, state.offset, bytes.data(), count);
  state.reached_end = got < count;
  state.offset += static_cast<std::int64_t>(count);
  return bytes;
}

void WriteBytes(File& file, std::optional<Position> at,
                std::span<const std::uint8_t> bytes) {
  File::State& state = OpenBytes(file, at);
  if (state.access == platform::Access::kRead) {
    FailWith(ErrorCode::kPathFileAccessError);
  }
  WriteDirect(state, bytes.data(), bytes.size());
  state.reached_end = false;
}

void SetPosition(File& file, Position position) { OpenBytes(file, position); }

Position NextPosition(File& file) {
  File::State& state = Open(file);
  if (state.kind == Kind::kTextOutput) {
    return state.offset + static_cast<Position>(state.pending.size()) + 1;
  }
  if (state.kind == Kind::kTextInput) {
    return state.offset -
           static_cast<Position>(state.ahead.size() - state.next) + 1;
  }
  return state.offset + 1;
}

Position FileLength(File& file) {
  File::State& state = Open(file);
  return platform::Length(state.handle) +
         static_cast<Position>(state.pending.size());
}

bool MatchesPattern(std::string_view pattern, std::string_view name) {
  const auto [pattern_name, pattern_extension] = SplitExtension(pattern);
  const auto [file_name, file_extension] = SplitExtension(name);
  return MatchPart(pattern_name, file_name) &&
         MatchPart(pattern_extension, file_extension);
}

std::string FindFile(std::string_view pattern) {
  NameParts parts = SplitName(pattern);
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
    if (MatchesPattern(parts.name, name)) return UpperCase(name);
  }
  return "";
}

void RenameFile(std::string_view old_name, std::string_view new_name) {
  if (HasWildcard(old_name) || HasWildcard(new_name)) {
    FailWith(ErrorCode::kBadFileName);
  }
  const std::string old_path = PathForReading(old_name);
  const NameParts target = SplitName(new_name);
  if (!FindOnDisk(target).empty()) FailWith(ErrorCode::kFileAlreadyExists);
  platform::Rename(old_path, PathForWriting(new_name));
}

void DeleteFiles(std::string_view pattern) {
  const NameParts parts = SplitName(pattern);
  bool any = false;
  for (const std::string& name : platform::ListRegularFiles(parts.directory)) {
    if (!MatchesPattern(parts.name, name)) continue;
    any = true;
    const std::string path = JoinPath(parts, name);
    if (platform::IsReadOnly(path)) FailWith(ErrorCode::kPathFileAccessError);
    platform::Remove(path);
  }
  if (!any) FailWith(ErrorCode::kFileNotFound);
}

void MakeWritable(std::string_view name) {
  platform::MakeWritable(PathForReading(name));
}

bool IsReadOnly(std::string_view name) {
  const std::string path = FindOnDisk(SplitName(name));
  return !path.empty() && platform::IsReadOnly(path);
}

void RunCommand(std::string_view command) {
  if (command.size() > 124) FailWith(ErrorCode::kIllegalFunctionCall);
  platform::RunInterpreter(std::string(command));
}

std::string CommandLineText() { return command_line; }

void SetCommandLine(const std::vector<std::string>& arguments) {
  std::string joined;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) joined += ' ';
    joined += arguments[i];
  }
  const std::size_t start = joined.find_first_not_of(' ');
  command_line =
      start == std::string::npos ? "" : UpperCase(joined.substr(start));
}

void DecideCreatedNameCase() {
  bool any = false;
  bool all_lower = true;
  for (const std::string& name : platform::ListRegularFiles("")) {
    if (!MatchesPattern("PAK?.PAK", name) &&
        !MatchesPattern("CONFIG.CFG", name)) {
      continue;
    }
    any = true;
    if (std::any_of(name.begin(), name.end(),
                    [](char c) { return c >= 'A' && c <= 'Z'; })) {
      all_lower = false;
    }
  }
  lower_case_names = any && all_lower;
}

}  // namespace lumafix
