/*
 * Checks ListedWords against a table of lists from no words to four, with both " or " and " and "
 * as the last join.
 */
#include "driver/word_list.h"

#include <gtest/gtest.h>

namespace lumafix {
namespace {

TEST(WordListTest, CommasThenTheLastJoin) {
  struct Case {
    std::vector<std::string> words;
    const char* last_join;
    const char* listed;
  };
  // Lists of none and one use no separator, and two words use last_join without a comma.
  const Case cases[] = {
      {{}, " or ", ""},
      {{"gl3"}, " or ", "gl3"},
      {{"a", "b"}, " and ", "a and b"},
      {{"original", "yamagi", "q2pro"}, " or ", "original, yamagi or q2pro"},
      {{"a", "b", "c", "d"}, " and ", "a, b, c and d"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ListedWords(c.words, c.last_join), c.listed) << c.listed;
  }
}

}  // namespace
}  // namespace lumafix
