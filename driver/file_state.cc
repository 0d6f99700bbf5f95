/*
 * Moves text through two buffers: input is read in blocks into `ahead` and handed out by
 * character, and output gathers in `pending` until Flush. Peek serves plain characters itself and
 * leaves refills, NULs and Ctrl-Z to PeekSlowly. A File owns its State, and its destructor and
 * move assignment close an open one but swallow errors, so a failed last write is seen only by a
 * caller that uses CloseFile.
 */
#include "driver/file_state.h"

#include <algorithm>
#include <cstring>

namespace lumafix {

namespace {

constexpr std::size_t kReadAhead = 262144;

// The index of the first `byte` in `text` from `from` on, or npos.
std::size_t Find(const std::string& text, std::size_t from, char byte) {
  if (from >= text.size()) return std::string::npos;
  const void* found = std::memchr(text.data() + from, byte, text.size() - from);
  return found == nullptr ? std::string::npos
                          : static_cast<std::size_t>(
                                static_cast<const char*>(found) - text.data());
}

}  // namespace

std::size_t File::State::ScanPlain() {
  if (every_byte) {
    plain_until = ahead.size();
    ahead_scanned = true;
    return plain_until;
  }
  // The Ctrl-Z is searched for once per block, the NUL again only when `next` has passed the last
  // one found. With "ab", a NUL and "cd", the answer is 2 at first; once `next` is 3 no NUL is
  // left, npos loses to the size, and it is 5.
  if (!ahead_scanned) {
    ctrl_z_at = Find(ahead, 0, kCtrlZ);
    next_nul = Find(ahead, next, '\0');
    ahead_scanned = true;
  } else if (next_nul != std::string::npos && next_nul < next) {
    next_nul = Find(ahead, next, '\0');
  }
  plain_until = std::min({ctrl_z_at, next_nul, ahead.size()});
  return plain_until;
}

int File::State::PeekSlowly() {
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
      // From here `offset` stands at the end of the block, not at the next unread byte;
      // NextPosition allows for that.
      offset += static_cast<std::int64_t>(got);
      next = 0;
      // The stops found earlier are indices into the block just replaced.
      ahead_scanned = false;
      if (got == 0) {
        reached_end = true;
        return -1;
      }
    }
    const char c = ahead[next];
    if (every_byte) return static_cast<unsigned char>(c);
    if (c == kCtrlZ) {
      // `next` stays on the Ctrl-Z, and the flag keeps later calls from going past it.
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
  // Peek may refill here, so a CR LF split between two blocks is still one line end.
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
  // Cleared before anything can fail, so that the destructor does not try the close a second time.
  open = false;
  if (in_memory) return;
  try {
    Flush();
  } catch (...) {
    try {
      platform::CloseFile(handle);
    } catch (...) {
    }
    // The write error is the one passed on; a failure of the close after it is dropped.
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
