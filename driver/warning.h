// Warnings: one line on standard error about something the program could
// not do and went on without, such as a mark of a player's file that the
// file system would not keep ("lumafix: warning: CONFIG.CFG: mode 444
// (read-only) not kept (Operation not permitted)"). A line is shown once,
// however often the program meets its cause.
#pragma once

#include <iosfwd>
#include <string_view>

namespace lumafix {

// Shows "warning: <text>" the way the program shows its lines on standard
// error: lumafix's through the console (ShowDiagnostic), a companion's on
// the stream its frame gives (WarningsTo).
void ShowWarning(std::string_view text);

// While it lives, warnings go to `err` as "<program>: warning: <text>", and
// the lines shown before it are forgotten: a companion program's frame.
class WarningsTo {
 public:
  WarningsTo(const char* program, std::ostream& err);
  ~WarningsTo();
  WarningsTo(const WarningsTo&) = delete;
  WarningsTo& operator=(const WarningsTo&) = delete;

 private:
  const char* previous_program_;
  std::ostream* previous_err_;
};

}  // namespace lumafix
