// What a script's backup, the record and the empty backup of a script
// lumafix made mean, for a run and an undo alike.
//
// A backup holds the player's own script for as long as the script is the
// backup with only lumafix's changes: read side by side, every line of the
// script is the backup's next one, or is lumafix's own, and every backup
// line the script lacks is one some run drops (one that sets what lumafix
// sets). Lumafix's own lines are, where the folder has a record
// (undo_record.h), only those exactly as a recorded run wrote them and, in
// config.cfg, which the engine itself rewrites on quit, the engine's own
// write-back lines of a value a run wrote; any other line (one the filter
// drops included) is the player's edit. A folder changed by a version that
// kept no record is read as that version read it: every line some run
// drops is lumafix's, wherever it stands. Line ends are not compared.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gameconfig/lumafix_lines.h"
#include "gameconfig/script_lines.h"
#include "settings/quake2_engine.h"

namespace lumafix {

class Directory;
class ValueWatch;
struct ScriptFiles;
struct UndoRecord;

// Compares a script, given line by line as it is read, with its backup,
// read alongside it and no further than the first difference.
class BackupComparison {
 public:
  // Against the backup `backup` of `directory`, or, for "", against
  // nothing (a script lumafix made). A backup that cannot be read is never
  // the script's. Each backup line read goes to `watch` too, where given.
  BackupComparison(const Directory& directory, const std::string& backup,
                   const LumafixLines& lumafix, LineLimits limits = {},
                   ValueWatch* watch = nullptr);

  // The script's next line.
  void Take(ScriptLines& line);
  // After the script's last line: true when the script is the backup with
  // only lumafix's changes.
  bool Matches();

 private:
  // Moves to the backup's next line; false at its end.
  bool NextBackupLine();

  const LumafixLines& lumafix_;
  ValueWatch* watch_;
  std::optional<ScriptLines> backup_;
  bool have_line_ = false;
  bool matches_ = false;
};

// True when the script `script` of `directory` is its backup `backup` (""
// for a script lumafix made) with only lumafix's changes. Reads both.
bool BackupHoldsScript(const Directory& directory, const std::string& script,
                       const std::string& backup, const LumafixLines& lumafix,
                       LineLimits limits = {});

// True when lumafix made the script of `files` where the player had none:
// the record says so, or, without one, the backup is empty (as an older
// version left it beside a script it made).
bool IsMadeScript(const Directory& directory, const ScriptFiles& files,
                  std::string_view base, const UndoRecord* record);

// The file of `directory` that holds the player's own script of `base`,
// by `record`'s rule (nullptr for a folder without one): the backup where
// it holds the script, the script itself where the player has changed it
// since or it has no backup; nothing for a script lumafix made or one that
// is not there.
std::optional<std::string> PlayersScript(const Directory& directory,
                                         std::string_view base,
                                         const UndoRecord* record);

// True when the file `backup` of `directory` is empty.
bool IsEmptyBackup(const Directory& directory, const std::string& backup);

}  // namespace lumafix
