// A Quake 2 script read a line at a time with little memory, whatever the
// length of its lines: each line comes in pieces from the file, is held
// whole where it is short (nearly every line is), and otherwise by its
// first bytes, its place in the file and a digest, from which it is copied
// and compared a piece at a time. Every byte is text (a NUL or a Ctrl-Z is
// kept, as the game reads it), and nothing of a line is ever cut.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "driver/files.h"
#include "gameconfig/line_filter.h"

namespace lumafix {

class Directory;

// How a script is read.
struct LineLimits {
  // Bytes taken from the file at a time.
  std::size_t piece = 1 << 16;
  // A line of at most this many bytes is held whole.
  std::size_t whole = 1 << 16;
  // Whether the filter's words are gathered (words()); a reader that looks
  // for names of its own leaves them out.
  bool words = true;
};

class ScriptLines {
 public:
  // Opens the file `name` of `directory` ("File not found").
  ScriptLines(const Directory& directory, std::string_view name,
              LineLimits limits = {});
  ScriptLines(const ScriptLines&) = delete;
  ScriptLines& operator=(const ScriptLines&) = delete;

  // Reads the next line; false when none is left.
  bool Next();

  // The current line: all of it where whole(), else its first bytes.
  std::string_view text() const { return text_; }
  bool whole() const {
    return length_ <= static_cast<std::int64_t>(limits_.whole);
  }
  std::int64_t length() const { return length_; }
  // How it ended (kNone for a last line without a line end).
  LineEnd end() const { return end_; }
  // What the filter needs of it.
  const LineWords& words() const { return words_; }

  // Writes the current line's bytes, all of them, without its line end.
  void WriteTo(File& output);
  // True when the current lines of this and `other` hold the same bytes.
  bool SameBytes(ScriptLines& other);

  // Closes the file, reporting a failure.
  void Close();

 private:
  // The bytes of the current line from its `at`th on (0-based), at most
  // `count`, read again from the file.
  std::string BytesAt(std::int64_t at, std::size_t count);

  const Directory& directory_;
  std::string name_;
  LineLimits limits_;
  File file_;
  // The same file for byte access, opened for the first long line.
  std::optional<File> bytes_;
  LineScanner scanner_;
  std::string held_;
  std::string_view text_;
  Position start_ = 1;
  std::int64_t length_ = 0;
  LineEnd end_ = LineEnd::kNone;
  LineWords words_;
  std::uint64_t digest_ = 0;
};

// A file's length and a digest of its bytes: what tells that another
// program (a game, on quit) wrote it since it was read.
struct Fingerprint {
  std::int64_t length = -1;  // -1 for a file that is not there
  std::uint64_t digest = 0;
  bool operator==(const Fingerprint&) const = default;
};
Fingerprint FingerprintOf(const Directory& directory, std::string_view name);

}  // namespace lumafix
