// Puts Quake 2's start-up scripts back as the player had them before
// lumafix: a script that is its backup with only lumafix's changes
// (script_backup.h) is replaced by its backup, whose name then goes; a
// script lumafix made (nothing in it but lumafix's lines, which a run never
// backs up) is removed; a script the player has changed since is left as it is, with
// its backup.
#pragma once

#include <string>
#include <vector>

namespace lumafix {

class Directory;
class Transaction;

struct ScriptUndo {
  enum class What {
    kNothing,      // no backup, and the script is the player's or absent
    kRestore,      // the backup takes the script's name
    kRemove,       // lumafix made the script
    kLeftChanged,  // changed since: the script and its backup stay
  };
  What what = What::kNothing;
  std::string script;  // names on disk
  std::string backup;
};

// What the undo does with each script, found by reading only.
std::vector<ScriptUndo> PlanScriptsUndo(const Directory& directory);

// Checks, before any change, every rename and delete the undo makes.
void CheckScriptsUndo(const Directory& directory,
                      const std::vector<ScriptUndo>& plan);

// Removes the temporaries a killed run left and stages the undo's changes
// in `transaction`, tagged `step`: each restore a rename of the backup over
// the script in one step, each removal a delete.
void StageScriptsUndo(Transaction& transaction, Directory& directory,
                      const std::vector<ScriptUndo>& plan, unsigned step);

// The report: "config.cfg restored from config.lmf.", "autoexec.cfg
// removed." on the console, and for a script changed since one line on
// standard error.
void ReportScriptsUndo(const std::vector<ScriptUndo>& plan);

}  // namespace lumafix
