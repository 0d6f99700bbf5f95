// The lines of Quake 2's start-up scripts as a run sees them: the filter
// that drops the lines which set what lumafix sets (intensity, vid_gamma,
// gl_modulate when a new value is given, and each engine's own names of
// them, FilterWords). A line's verdict is gathered as it is read, in
// pieces of any size, so that no line is held whole to be judged.
#pragma once

#include <cstdint>
#include <string>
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

// What the filter needs to know of a line.
struct LineWords {
  // The line has no characters at all.
  bool empty = true;
  // Its test form (the line without leading and trailing spaces; tabs stay)
  // begins with BIND in any letter case, or with "//": it is always kept.
  bool always_kept = false;
  // The filter's words found anywhere in it, in any letter case, a bit
  // each in the order of FilterWords.
  std::uint32_t found = 0;
};

// Gathers a line's LineWords from its pieces, in their order: a word or
// the BIND at its start may stand across pieces.
class LineScanner {
 public:
  // The next piece; `line_ends` when no piece of the line follows it.
  void Feed(std::string_view piece, bool line_ends);
  // The line's words; the scanner is then ready for the next line.
  LineWords Finish();

 private:
  void FindWords(std::string_view text, std::size_t starts);

  LineWords words_;
  // A word found that drops the line in every run: the rest need not be
  // looked at.
  bool decided_ = false;
  // The test form's first characters, until they tell whether it begins
  // with BIND or "//".
  std::string first_;
  bool start_known_ = false;
  // The end of the text fed so far, where a word may begin that the next
  // piece completes.
  std::string carry_;
};

// The filter for a run: empty lines, bind lines and comment lines are
// always kept; otherwise a line with one of the filter's words (in any
// letter case, anywhere, leading and trailing spaces aside) is dropped, a
// word of a gl_modulate only when gl_modulate is not 0.
LineVerdict JudgeWords(const LineWords& words, double gl_modulate);

// The same for a line at hand.
LineVerdict JudgeLine(std::string_view line, double gl_modulate);

}  // namespace lumafix
