// Puts Quake 2's start-up scripts, and the configs the engines save their
// settings in, back as the player had them before lumafix.
//
// With the folder's record (undo_record.h): a script that is its backup
// with only lumafix's changes (script_backup.h) is replaced by its backup,
// a script the record names as one lumafix made ("made") is removed while
// it holds only lumafix's lines, and in every file the engines read their
// settings from (the scripts, the backup put back, each engine's own saved
// config, in the game folder or in the player's home folder) the lines
// that hold a value a run wrote are set back to the player's value, or
// removed where nothing set it (value_restore.h); a value the player chose
// since stays. A script the player changed since stays with its backup,
// only lumafix's values in it put back. A folder changed by a version that
// kept no record is put back as that version did it, by the files alone:
// there an empty backup tells a script lumafix made, which goes with it.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "driver/directory.h"
#include "gameconfig/script_lines.h"
#include "gameconfig/value_restore.h"

namespace lumafix {

class Transaction;
struct UndoRecord;
struct UserFolders;

struct ScriptUndo {
  enum class What {
    kNothing,          // nothing to do
    kRestore,          // the backup takes the script's name
    kRemove,           // lumafix made the script: it goes
    kDropEmptyBackup,  // the empty backup an older version left beside a
                       // script it made, which has gone: it goes
    kLeftChanged,      // changed since: it stays with its backup, only
                       // lumafix's values in it put back
    kEdit,             // a file with no backup: lumafix's values put back
    kLink,             // an engine's config that is a link, never written
                       // through: the values are named for the player to set
  };
  What what = What::kNothing;
  Directory* directory = nullptr;
  // Names on disk.
  std::string script;
  std::string backup;
  // The script has the empty backup an older version left beside a script
  // it made: it is removed with the script, or once lumafix's values in
  // such a script that has changed since are put back.
  bool empty_backup = false;
  // The name a copy is written under before it takes the file's.
  std::string temporary;
  // The engines that read their settings from it, and what the undo does
  // to its values (for a restore, those of the backup it puts back).
  std::vector<Quake2Engine> engines;
  // Those of them that write their settings into it when they quit.
  std::vector<Quake2Engine> savers;
  ValueRestore values;
  // Outside the game folder: in the player's home folder, where the game
  // may write it while the undo runs.
  bool outside = false;
  Fingerprint planned;
  // The name the reports give it: "config.cfg", "~/.yq2/baseq2/config.cfg".
  std::string shown;
  // Its commit found it changed since it was planned, and left it.
  bool skipped = false;
};

struct ScriptsUndoPlan {
  bool has_record = false;
  std::vector<ScriptUndo> files;
  // The home folders of the files outside the game folder.
  std::deque<Directory> folders;
  // Whether anything changes.
  bool Changes() const;
};

// What the undo does with each file, found by reading only: the game
// folder `here`'s scripts, and, with `record` (nullptr for none), every
// config the recorded engines save their settings in, in `folders`.
ScriptsUndoPlan PlanScriptsUndo(Directory& here, const UndoRecord* record,
                                const UserFolders& folders);

// Checks, before any change, every rename and delete the undo makes.
void CheckScriptsUndo(const Directory& here, const ScriptsUndoPlan& plan);

// The refusal's line when a file outside the game folder has changed since
// the plan read it (a game running, writing its config): nothing changes.
std::optional<std::string> ChangedSincePlanned(const ScriptsUndoPlan& plan);

// Removes the temporaries a killed run left and stages the undo's changes
// in `transaction`, tagged `step`, the game folder's first, then those
// outside it: each restore a rename of the backup over the script in one
// step, or where its values change or the marks (its mode and owner)
// differ a copy written in full under a temporary name and renamed over the
// script, then the backup's deletion; each removal the script's deletion,
// then its empty backup's; each edit a copy renamed over the file. A file
// outside the game folder that has changed by the time its rename comes is
// left, its `skipped` set.
void StageScriptsUndo(Transaction& transaction, Directory& here,
                      const UndoRecord* record, ScriptsUndoPlan& plan,
                      unsigned step);

// True when the commit left a file outside the game folder as the game
// wrote it.
bool AnySkipped(const ScriptsUndoPlan& plan);

// The report: "config.cfg restored from config.lmf.", "autoexec.cfg
// removed: lumafix had made it.", "~/.yq2/baseq2/config.cfg: vid_gamma
// 1.1, as before lumafix." on the console, and on standard error a line for
// a script changed since, a value the player chose since, a line of
// another kind that sets a recorded variable, a link, and a file left as
// the game wrote it.
void ReportScriptsUndo(const ScriptsUndoPlan& plan);

// Removes the temporaries a stopped undo left beside the configs the
// engines keep in the player's home folders.
void RemoveSavedConfigLeftovers(const UserFolders& folders);

}  // namespace lumafix
