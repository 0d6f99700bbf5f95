#include "driver/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace lumafix {
namespace {

TEST(Utf8Test, CharactersAndRuns) {
  struct Case {
    std::string text;
    std::size_t characters;
    std::vector<std::pair<std::string, bool>> runs;
  } cases[] = {
      {"abc", 3, {{"abc", true}}},
      {"caf\xc3\xa9", 4, {{"caf\xc3\xa9", true}}},
      {"\xd0\x9a\xd0\xb2", 2, {{"\xd0\x9a\xd0\xb2", true}}},
      {"\xf0\x9f\x98\x80!", 2, {{"\xf0\x9f\x98\x80!", true}}},
      // A caption saved in an old code page: é as one byte.
      {"n\xe9"
       "e",
       3,
       {{"n", true}, {"\xe9", false}, {"e", true}}},
      // A sequence cut short, and a stray continuation byte.
      {"\xc3", 1, {{"\xc3", false}}},
      {"a\x80\x80z", 4, {{"a", true}, {"\x80\x80", false}, {"z", true}}},
      {"", 0, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CharacterCount(c.text), c.characters) << c.text;
    std::vector<std::pair<std::string, bool>> runs;
    for (const TextRun& run : Utf8Runs(c.text)) {
      runs.emplace_back(std::string(run.bytes), run.utf8);
    }
    EXPECT_EQ(runs, c.runs) << c.text;
  }
  EXPECT_EQ(CharacterLength("\xe2\x82\xac"), 3u);
  EXPECT_EQ(CharacterLength("\xe2\x82"), 1u);
}

}  // namespace
}  // namespace lumafix
