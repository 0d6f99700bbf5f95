/*
 * Reads a script line by line in bounded memory and fingerprints whole files. Next leaves each
 * line either complete in text_ or as a prefix with its start, length and digest; WriteTo and
 * SameBytes fetch the rest through BytesAt, on a second handle, so the reading place of file_ does
 * not move. The view from text() holds only until the next call of Next.
 */
#include "gameconfig/script_lines.h"

#include <algorithm>

#include "driver/directory.h"
#include "driver/text_input.h"

namespace lumafix {

namespace {

// FNV-1a, over a long line's bytes: two long lines are read again to be
// compared only where their digests agree.
constexpr std::uint64_t kDigestStart = 14695981039346656037ull;

// Takes the digest so far, so a line fed in pieces gives the same result as one fed at once. The
// cast keeps bytes above 127 from being sign-extended into the upper bits.
std::uint64_t Digest(std::uint64_t digest, std::string_view bytes) {
  for (const char c : bytes) {
    digest = (digest ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  }
  return digest;
}

}  // namespace

ScriptLines::ScriptLines(const Directory& directory, std::string_view name,
                         LineLimits limits)
    : directory_(directory),
      name_(name),
      limits_(limits),
      file_(OpenRawTextInput(directory, name)) {}

bool ScriptLines::Next() {
  // Where the line starts, for a long line read again: taken before its
  // first piece, which may bring its line end with it.
  const Position line_start = NextPosition(file_);
  std::string_view piece;
  bool ends = false;
  if (!NextLinePiece(file_, limits_.piece, piece, ends)) return false;
  if (ends && piece.size() <= limits_.whole) {
    // A short line whole at hand: no copy.
    if (limits_.words) scanner_.Feed(piece, true);
    text_ = piece;
    length_ = static_cast<std::int64_t>(piece.size());
  } else {
    // With pieces of 3 and whole at 6, a 10-byte line leaves 6 bytes in held_ and length_ at 10. A
    // short line split over pieces also comes this way, but ends up complete in held_.
    start_ = line_start;
    held_.clear();
    length_ = 0;
    digest_ = kDigestStart;
    for (;;) {
      if (limits_.words) scanner_.Feed(piece, ends);
      if (held_.size() < limits_.whole) {
        held_.append(piece.substr(
            0, std::min(piece.size(), limits_.whole - held_.size())));
      }
      digest_ = Digest(digest_, piece);
      length_ += static_cast<std::int64_t>(piece.size());
      if (ends) break;
      NextLinePiece(file_, limits_.piece, piece, ends);
    }
    text_ = held_;
  }
  end_ = LastLineEnd(file_);
  if (limits_.words) words_ = scanner_.Finish();
  return true;
}

// Relies on start_, which Next sets for every line that is not whole(); callers deal with whole
// lines first.
std::string ScriptLines::BytesAt(std::int64_t at, std::size_t count) {
  if (!bytes_) bytes_.emplace(OpenBinaryReadOnly(directory_, name_));
  const std::vector<std::uint8_t> bytes =
      ReadBytes(*bytes_, start_ + at, count);
  return std::string(bytes.begin(), bytes.end());
}

void ScriptLines::WriteTo(File& output) {
  WriteText(output, text_);
  if (whole()) return;
  // For that 10-byte line this reads 3 bytes at offset 6, then 1 at offset 9.
  for (auto at = static_cast<std::int64_t>(text_.size()); at < length_;) {
    const auto count = static_cast<std::size_t>(std::min<std::int64_t>(
        static_cast<std::int64_t>(limits_.piece), length_ - at));
    WriteText(output, BytesAt(at, count));
    at += static_cast<std::int64_t>(count);
  }
}

bool ScriptLines::SameBytes(ScriptLines& other) {
  if (length_ != other.length_) return false;
  // Must come before the digests are looked at: a line taken without a copy leaves digest_ from an
  // earlier line. Both readers need the same `whole` limit, so that equal lengths make both lines
  // whole or neither.
  if (whole() || other.whole()) return text_ == other.text_;
  if (digest_ != other.digest_ || text_ != other.text_) return false;
  for (auto at = static_cast<std::int64_t>(text_.size()); at < length_;) {
    const auto count = static_cast<std::size_t>(std::min<std::int64_t>(
        static_cast<std::int64_t>(limits_.piece), length_ - at));
    if (BytesAt(at, count) != other.BytesAt(at, count)) return false;
    at += static_cast<std::int64_t>(count);
  }
  return true;
}

void ScriptLines::Close() {
  CloseFile(file_);
  if (bytes_) CloseFile(*bytes_);
}

Fingerprint FingerprintOf(const Directory& directory, std::string_view name) {
  Fingerprint fingerprint;
  // A missing file keeps length -1, which sets it apart from an empty one with length 0.
  if (directory.NameOnDisk(name).empty()) return fingerprint;
  File file = OpenBinaryReadOnly(directory, name);
  fingerprint.length = FileLength(file);
  fingerprint.digest = kDigestStart;
  constexpr std::int64_t kChunk = 1 << 16;
  for (std::int64_t at = 0; at < fingerprint.length; at += kChunk) {
    // File positions count from 1, hence at + 1. A file of 70000 bytes is read as 65536 and then
    // 4464.
    const std::vector<std::uint8_t> bytes = ReadBytes(
        file, at + 1,
        static_cast<std::size_t>(std::min(kChunk, fingerprint.length - at)));
    fingerprint.digest =
        Digest(fingerprint.digest,
               std::string_view(reinterpret_cast<const char*>(bytes.data()),
                                bytes.size()));
  }
  CloseFile(file);
  return fingerprint;
}

}  // namespace lumafix
