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

// A text cut to a number of characters: never inside one, each byte that is
// not UTF-8 one character.
TEST(Utf8Test, BytesOfTheFirstCharacters) {
  struct Case {
    std::string text;
    std::size_t characters;
    std::size_t bytes;
  } cases[] = {
      {"abc", 2, 2},
      {"abc", 3, 3},
      {"abc", 9, 3},
      {"abc", 0, 0},
      {"", 4, 0},
      {"a\xd0\x96\xd0\x96", 2, 3},
      {"a\xd0\x96\xd0\x96", 1, 1},
      {"\xf0\x9f\x98\x80!", 1, 4},
      // Old code page bytes and a sequence cut short: one byte each.
      {"\xe9\xe9z", 2, 2},
      {"\xe2\x82z", 2, 2},
      {"\xe2\x82z", 3, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BytesOfCharacters(c.text, c.characters), c.bytes)
        << c.text << " " << c.characters;
  }
}

// Whether a typed sequence can still be completed by the bytes that follow.
TEST(Utf8Test, IncompleteSequences) {
  struct Case {
    std::string text;
    bool incomplete;
  } cases[] = {
      {"\xd0", true},          {"\xd0\x96", false},
      {"\xe2", true},          {"\xe2\x82", true},
      {"\xe2\x82\xac", false}, {"\xe2\x82z", false},
      {"\xf0\x9f\x98", true},  {"\xf0\x9f\x98\x80", false},
      {"\xe9z", false},        {"a", false},
      {"\x80", false},         {"\xc1", false},
      {"\xff", false},         {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsIncompleteSequence(c.text), c.incomplete) << c.text;
  }
}

}  // namespace
}  // namespace lumafix
