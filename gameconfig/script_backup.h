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
  void Take(std::string_view line, bool some_run_drops) {
    if (matches_ && !some_run_drops) Compare(line);
  }
  // After the script's last line: true when the script is the backup with
  // only lumafix's changes.
  bool Matches();

 private:
  // Compares `line`, which no run drops, with the backup's next such line.
  void Compare(std::string_view line);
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

// Where lumafix makes a script the player did not have, it makes an empty
// backup beside it: the backup says that there was no script, and an undo
// removes both. A script that is an empty backup's with only lumafix's
// changes holds nothing of the player's.
bool IsEmptyBackup(const Directory& directory, const std::string& backup);

}  // namespace lumafix
