#include "gameconfig/line_filter.h"

#include <gtest/gtest.h>

namespace lumafix {
namespace {

// Yamagi's own name for gl_modulate is dropped only from the script its
// values go to, and only when a new value is given; every run would drop
// some such line.
TEST(LineFilterTest, AnEnginesOwnModulateName) {
  const struct {
    const char* line;
    bool kept_for_yamagi;  // gl_modulate 2, R_MODULATE
    bool kept;             // gl_modulate 2, no engine word
    bool kept_when_0;      // gl_modulate 0, R_MODULATE
    bool some_run_drops;
  } cases[] = {
      {"set r_modulate \"1\"", false, true, true, true},
      {"SET R_MODULATE 2", false, true, true, true},
      {"set gl_modulate 1", false, false, true, true},
      {"set gl1_intensity 2", false, false, false, true},
      {"set gl3_intensity 1.5", false, false, false, true},
      {"bind r r_modulate 2", true, true, true, false},
      {"// r_modulate", true, true, true, false},
      {"set r_mode 3", true, true, true, false},
      {"set sensitivity 3", true, true, true, false},
      {"", true, true, true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KeepsLine(c.line, 2, "R_MODULATE"), c.kept_for_yamagi) << c.line;
    EXPECT_EQ(KeepsLine(c.line, 2), c.kept) << c.line;
    EXPECT_EQ(KeepsLine(c.line, 0, "R_MODULATE"), c.kept_when_0) << c.line;
    EXPECT_EQ(JudgeLine(c.line, 0).some_run_drops, c.some_run_drops) << c.line;
    EXPECT_EQ(JudgeLine(c.line, 2, "R_MODULATE").some_run_drops,
              c.some_run_drops)
        << c.line;
  }
}

}  // namespace
}  // namespace lumafix
