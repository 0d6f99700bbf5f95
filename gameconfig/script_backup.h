// Whether a script's backup still holds the player's own script: the
// script is the backup with only lumafix's changes when, leaving out the
// lines that some run drops or appends (those that set vid_gamma,
// gl_modulate or an intensity, for any engine and any settings, wherever
// they stand, as the game itself writes them back on quit), its lines are
// the backup's, in their order. Line ends are not compared. Such a backup
// is kept over any number of runs; one the player has changed since (a line
// added, removed or edited among the others) is replaced by the script as
// it is.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "driver/files.h"

namespace lumafix {

class Directory;

// Compares a script, given line by line as it is read, with its backup,
// read alongside it and no further than the first difference.
class BackupComparison {
 public:
  // Against the backup `backup` of `directory` ("" for none). A backup
  // that is missing or cannot be read is never the script's.
  BackupComparison(const Directory& directory, const std::string& backup);

  // The script's next line, and whether some run drops it (JudgeLine).
  void Take(std::string_view line, bool some_run_drops);
  // After the script's last line: true when the script is the backup with
  // only lumafix's changes.
  bool Matches();

 private:
  // The backup's next line that no run drops, or false at its end.
  bool NextKeptLine(std::string_view& line);

  std::optional<File> backup_;
  std::string spill_;
  bool matches_ = false;
};

// True when the backup of `script` in `directory` (`backup`, "" for none)
// holds the script with only lumafix's changes. Reads both.
bool BackupHoldsScript(const Directory& directory, const std::string& script,
                       const std::string& backup);

// Tells, line by line, whether a script is one lumafix made where the
// player had none: it holds lumafix's lines alone (IsLumafixLine), the
// vid_gamma line that every run writes among them. A script of the
// player's that sets nothing else (a lone "set intensity 2") is not taken
// for one.
class MadeByLumafix {
 public:
  void Take(std::string_view line);
  bool Holds() const { return only_lumafix_lines_ && has_gamma_line_; }

 private:
  bool only_lumafix_lines_ = true;
  bool has_gamma_line_ = false;
};

// MadeByLumafix for the script `script` of `directory`.
bool HoldsOnlyLumafixLines(const Directory& directory,
                           const std::string& script);

}  // namespace lumafix
