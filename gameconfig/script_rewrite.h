// Quake 2's start-up scripts CONFIG.CFG and AUTOEXEC.CFG are made to agree
// with the settings: each existing script is kept as its .LMF backup and
// rewritten without the lines that set intensity, vid_gamma or (when a new
// value is given) gl_modulate; CONFIG.CFG then gets the new values. The new
// script is written in full as .LM$ and the backup made as .LM~ (a second
// name of the script) while the run stages its changes; each takes its name
// in one step when it commits, so that the script is in place at every
// instant and a killed run leaves only temporaries.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumafix {

class Directory;
class Transaction;
struct Settings;

// Whether the line filter keeps `line`. Empty lines, bind lines and comment
// lines are always kept; otherwise a line mentioning INTENSITY or VID_GAMMA,
// or GL_MODULATE when gl_modulate is not 0, is dropped (case-blind, leading
// and trailing spaces ignored).
bool KeepsLine(std::string_view line, double gl_modulate);

// Checks, before the run changes anything, what the rewrite will do to
// each file: the scripts and backups renamed over, the temporaries made.
// Raises the error the rewrite would meet ("File already exists" for a
// backup's name held by something the search does not report).
void CheckConfigScripts(const Directory& directory);

// The refusal's line when the scripts cannot be rewritten without losing
// one of the player's files: a script or its backup in more than one
// spelling ("CONFIG.CFG and config.cfg both exist: keep one of them, then
// run lumafix again"), or one that is a symbolic link ("CONFIG.CFG is a
// link: lumafix replaces only plain files").
std::optional<std::string> ScriptRefusal(const Directory& directory);

// Stages the rewrite of CONFIG.CFG and AUTOEXEC.CFG in `transaction`, each
// change tagged `step`: the temporaries a killed run left go first; each
// existing script is written filtered, in full, under base + ".LM$" with
// its own mode and owner (CONFIG with "set vid_gamma" and "set
// gl_modulate", and made when it is missing; a missing AUTOEXEC.CFG is not
// made, and a missing script's backup is left alone), and gets the second
// name base + ".LM~". The commit then puts both backups in place, then both
// scripts. A script that the rewrite leaves byte for byte as it is (one a
// run with these settings made), and that has a backup, is left alone
// with its backup.
void RewriteConfigScripts(Transaction& transaction, Directory& directory,
                          const Settings& settings, unsigned step);

// The report of the rewrite: "CONFIG.CFG and AUTOEXEC.CFG updated." between
// two empty lines.
void ReportConfigScripts();

}  // namespace lumafix
