// Quake 2's start-up scripts CONFIG.CFG and AUTOEXEC.CFG are made to agree
// with the settings, for the engine the player runs: each existing script
// is kept as its .LMF backup and rewritten without the lines that set what
// lumafix sets (line_filter.h); the engine's settings script (CONFIG.CFG
// for the original, AUTOEXEC.CFG for the ports, which rewrite their config
// on quit) then gets the new values at its end, and is made when missing.
// The new script is written in full as .LM$ and its backup as .LM~, a
// flushed copy of its own, while the run stages its changes; each takes
// its name in one step when it commits, so that the script is in place at
// every instant, a killed run leaves only temporaries, and a write to the
// script in place (the game's, on quit) never reaches the backup.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "gameconfig/line_filter.h"
#include "gameconfig/script_lines.h"
#include "settings/quake2_engine.h"

namespace lumafix {

class Directory;
class ScriptWatches;
class Transaction;
struct Settings;
struct UndoRecord;

// Checks, before the run changes anything, what the rewrite will do to
// each file: the scripts and backups renamed over, the temporaries made.
// Raises the error the rewrite would meet ("File already exists" for a
// backup's name held by something the search does not report).
void CheckConfigScripts(const Directory& directory, const EngineFacts& engine);

// The refusal's line when the scripts cannot be rewritten without losing
// one of the player's files: a script or its backup in more than one
// spelling ("CONFIG.CFG and config.cfg both exist: keep one of them, then
// run lumafix again"), or one that is a symbolic link ("CONFIG.CFG is a
// link: lumafix replaces only plain files").
std::optional<std::string> ScriptRefusal(const Directory& directory);

// What a rewrite did, for its report: both scripts' names as they stand
// once it is committed, the names of those it changes (CONFIG.CFG first),
// and the values written into the engine's settings script.
struct ScriptReport {
  std::string config;
  std::string autoexec;
  std::string settings_script;
  std::vector<std::string> changed;
  std::vector<EngineSetting> written;
};

// Stages the rewrite of CONFIG.CFG and AUTOEXEC.CFG for `engine` in
// `transaction`, each change tagged `step`: the temporaries a killed run
// left go first; each existing script is written filtered, in full, under
// base + ".LM$" with its own mode and owner (the settings script with the
// engine's lines, and made when it is missing; the other one, when
// missing, is not made and its backup is left alone). A script that the
// rewrite leaves byte for byte as it is stays as it is.
//
// The backup: where the script is its backup with only lumafix's changes
// (script_backup.h, by the rule of `old_record`, the folder's record before
// this run, nullptr for none), the backup still holds the player's script
// and is kept; otherwise the script as it is now becomes the backup, copied
// to base + ".LM~". A script made where the player had none is noted in
// `record` (the record this run commits), and one the player has changed
// since is no longer noted so. The commit puts both backups in place, then
// both scripts. The lines read go to `watches` too, where given, with what
// the rewrite found of each script.
ScriptReport RewriteConfigScripts(Transaction& transaction,
                                  Directory& directory,
                                  const Settings& settings,
                                  const EngineFacts& engine, unsigned step,
                                  const UndoRecord* old_record,
                                  UndoRecord& record, LineLimits limits = {},
                                  ScriptWatches* watches = nullptr);

// The report of the rewrite between two empty lines, the names as they
// stand on disk: for the original engine "CONFIG.CFG and AUTOEXEC.CFG
// updated." whatever changed; for a port the scripts it changed alone
// ("autoexec.cfg updated for q2pro.", "config.cfg and autoexec.cfg updated
// for Yamagi Quake II."), or that its settings script holds the settings
// already.
void ReportConfigScripts(const ScriptReport& report, const EngineFacts& engine);

// For a port, the line that names what was written and where ("Yamagi
// Quake II: vid_gamma 1.25, gl1_intensity 1 in autoexec.cfg"), and for q2pro
// on Windows, which reads and saves its own q2config.cfg and never
// config.cfg, one that says where what it reads from autoexec.cfg is saved;
// nothing for the original engine.
void ReportEngineSettings(const ScriptReport& report,
                          const EngineFacts& engine);

}  // namespace lumafix
