#include "gameconfig/line_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/quake2_engine.h"

namespace lumafix {
namespace {

// The filter's words are INTENSITY, VID_GAMMA and GL_MODULATE and every
// engine's own names of what lumafix writes (Yamagi's r_modulate): each
// drops a line under the condition of its setting, a word of a gl_modulate
// only when a new value is given, in every run, for any engine.
TEST(LineFilterTest, EveryEnginesOwnNames) {
  const struct {
    const char* line;
    bool kept;         // gl_modulate 2
    bool kept_when_0;  // gl_modulate 0
    bool some_run_drops;
  } cases[] = {
      {"set r_modulate \"1\"", false, true, true},
      {"SET R_MODULATE 2", false, true, true},
      {"set gl_modulate 1", false, true, true},
      {"set gl1_intensity 2", false, false, true},
      {"set gl3_intensity 1.5", false, false, true},
      {"set vid_gamma 1", false, false, true},
      {"bind r r_modulate 2", true, true, false},
      {"// r_modulate", true, true, false},
      {"set r_mode 3", true, true, false},
      {"set sensitivity 3", true, true, false},
      {"", true, true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JudgeLine(c.line, 2).kept, c.kept) << c.line;
    EXPECT_EQ(JudgeLine(c.line, 0).kept, c.kept_when_0) << c.line;
    EXPECT_EQ(JudgeLine(c.line, 0).some_run_drops, c.some_run_drops) << c.line;
    EXPECT_EQ(JudgeLine(c.line, 2).some_run_drops, c.some_run_drops) << c.line;
  }
}

// The words come from the engine table, a name that holds another word as
// strong left out.
TEST(LineFilterTest, TheWordsOfTheTable) {
  std::vector<std::string> words;
  for (const FilterWord& word : FilterWords()) {
    words.push_back(word.upper + (word.with_modulate ? " (gl_modulate)" : ""));
  }
  EXPECT_EQ(words, (std::vector<std::string>{"INTENSITY", "VID_GAMMA",
                                             "GL_MODULATE (gl_modulate)",
                                             "R_MODULATE (gl_modulate)"}));
}

}  // namespace
}  // namespace lumafix
