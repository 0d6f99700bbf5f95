#include "driver/file_state.h"

namespace lumafix {

namespace {

constexpr std::size_t kReadAhead = 65536;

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

File OpenFileAt(const std::string& path, FileKind kind, platform::Access access,
                platform::Creation creation) {
  auto state = std::make_unique<File::State>();
  state->handle = platform::OpenFile(path, access, creation);
  state->path = path;
  state->open = true;
  state->kind = kind;
  state->access = access;
  return MakeFile(std::move(state));
}

File::State& StateOfOpen(File& file) {
  File::State* state = StateOf(file);
  if (state == nullptr || !state->open) FailWith(ErrorCode::kBadFileName);
  return *state;
}

File::State& StateOfOpenText(File& file, FileKind kind) {
  File::State& state = StateOfOpen(file);
  if (state.kind != kind) FailWith(ErrorCode::kPathFileAccessError);
  return state;
}

}  // namespace lumafix
