// The lines of Quake 2's start-up scripts as a run sees them: the filter
// that drops the lines which set what lumafix sets (intensity, vid_gamma,
// gl_modulate when a new value is given, and an engine's own name for
// gl_modulate), and the lines lumafix itself appends for each engine.
#pragma once

#include <string_view>

namespace lumafix {

// What the filter makes of one line, for one run and for every run.
struct LineVerdict {
  // This run keeps the line.
  bool kept = true;
  // Some run, of any engine and settings, drops it: the line sets what
  // lumafix sets.
  bool some_run_drops = false;
};

// The filter for a run: empty lines, bind lines and comment lines are
// always kept; otherwise a line mentioning INTENSITY or VID_GAMMA, or
// GL_MODULATE (and `own_modulate_word`, upper case, where not nullptr)
// when gl_modulate is not 0, is dropped. Words are found anywhere, in any
// letter case, leading and trailing spaces ignored.
LineVerdict JudgeLine(std::string_view line, double gl_modulate,
                      const char* own_modulate_word = nullptr);

// Whether this run's filter keeps `line`.
bool KeepsLine(std::string_view line, double gl_modulate,
               const char* own_modulate_word = nullptr);

// True for a line exactly as some run of lumafix appends it, for any
// engine and value: "set vid_gamma .8 ", "set gl_modulate 2 ", "set
// vid_gamma 1.25", "set gl1_intensity 1".
bool IsLumafixLine(std::string_view line);

}  // namespace lumafix
