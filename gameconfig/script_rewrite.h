// Quake 2's start-up scripts CONFIG.CFG and AUTOEXEC.CFG are made to agree
// with the settings: each existing script is kept as its .LMF backup and
// rewritten without the lines that set intensity, vid_gamma or (when a new
// value is given) gl_modulate; CONFIG.CFG then gets the new values. The new
// script is written in full as .LM$, the backup made as .LM~ (a second name
// of the script) and each takes its name in one step, so that the script
// is in place at every instant and a killed run leaves only temporaries.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumafix {

class Directory;
struct Settings;

// Whether the line filter keeps `line`. Empty lines, bind lines and comment
// lines are always kept; otherwise a line mentioning INTENSITY or VID_GAMMA,
// or GL_MODULATE when gl_modulate is not 0, is dropped (case-blind, leading
// and trailing spaces ignored).
bool KeepsLine(std::string_view line, double gl_modulate);

// Rewrites the script base + ".CFG" and makes the script as it was its
// backup base + ".LMF"; for "CONFIG" appends "set vid_gamma" and "set
// gl_modulate", creating the script if it is missing. A missing AUTOEXEC.CFG
// is not made, and a missing script's backup is left alone. Temporaries
// left by a killed run go first.
void RewriteScript(Directory& directory, std::string_view base,
                   const Settings& settings);

// Checks, before the run changes anything, what RewriteConfigScripts will
// do to each file: the scripts and backups renamed over, the temporaries
// made. Raises the error the rewrite would meet ("File already exists" for
// a backup's name held by something the search does not report).
void CheckConfigScripts(const Directory& directory);

// The refusal's line when a script or its backup exists in more than one
// spelling ("CONFIG.CFG and config.cfg both exist: keep one of them, then
// run lumafix again"): a rewrite would keep one and lose the other.
std::optional<std::string> TwoSpellingsOfAScript(const Directory& directory);

// RewriteScript for CONFIG and AUTOEXEC, then the report
// "CONFIG.CFG and AUTOEXEC.CFG updated." between two empty lines.
void RewriteConfigScripts(Directory& directory, const Settings& settings);

}  // namespace lumafix
