// Quake 2's start-up scripts CONFIG.CFG and AUTOEXEC.CFG are made to agree
// with the settings: each existing script is kept as its .LMF backup and
// copied back without the lines that set intensity, vid_gamma or (when a new
// value is given) gl_modulate; CONFIG.CFG then gets the new values.
#pragma once

#include <string_view>

namespace lumafix {

class Directory;
struct Settings;

// Whether the line filter keeps `line`. Empty lines, bind lines and comment
// lines are always kept; otherwise a line mentioning INTENSITY or VID_GAMMA,
// or GL_MODULATE when gl_modulate is not 0, is dropped (case-blind, leading
// and trailing spaces ignored).
bool KeepsLine(std::string_view line, double gl_modulate);

// Rewrites the script base + ".CFG" through its backup base + ".LMF"; for
// "CONFIG" appends "set vid_gamma" and "set gl_modulate", creating the script
// if it is missing. The old text is always in the script or in the backup;
// a backup without its script (left by a run that was killed) is first put
// back as the script.
void RewriteScript(Directory& directory, std::string_view base,
                   const Settings& settings);

// RewriteScript for CONFIG and AUTOEXEC, then the report
// "CONFIG.CFG and AUTOEXEC.CFG updated." between two empty lines.
void RewriteConfigScripts(Directory& directory, const Settings& settings);

}  // namespace lumafix
