#include "driver/line_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumafix {
namespace {

Key Char(char c) { return {Key::Kind::kCharacter, c}; }
Key Is(Key::Kind kind) { return {kind}; }

struct Edited {
  TypedLine line;
  std::string screen;
};

Edited Edit(std::vector<Key> keys, std::size_t max_chars = 255) {
  std::size_t next = 0;
  Edited edited;
  edited.line = EditLine(
      [&] {
        return next < keys.size() ? keys[next++] : Is(Key::Kind::kEndOfInput);
      },
      [&](std::string_view text) { edited.screen += text; }, max_chars);
  return edited;
}

TEST(LineEditorTest, EditingKeys) {
  using K = Key::Kind;
  struct Case {
    std::vector<Key> keys;
    std::string text;
    std::string screen;
  } cases[] = {
      // Home goes back, typing overwrites, Backspace deletes before.
      {{Char('x'), Char('3'), Is(K::kHome), Char('2'), Is(K::kEnd),
        Is(K::kBackspace), Is(K::kEnter)},
       "2",
       "x3\b\b23\b \b"},
      {{Char('1'), Char('9'), Is(K::kLeft), Char('.'), Is(K::kRight), Char('9'),
        Is(K::kBackspace), Is(K::kEnter)},
       "1.",
       "19\b.9\b \b"},
      // Backspace in the middle closes the gap; Enter shows the rest.
      {{Char('a'), Char('b'), Char('c'), Is(K::kLeft), Is(K::kBackspace),
        Is(K::kEnter)},
       "ac",
       "abc\b\bc \b\bc"},
      // Control characters and keys at the edges change nothing.
      {{Is(K::kBackspace), Is(K::kLeft), Char('\t'), Is(K::kOther), Char('z'),
        Is(K::kRight), Is(K::kEnter)},
       "z",
       "z"},
  };
  for (const Case& c : cases) {
    const Edited edited = Edit(c.keys);
    EXPECT_EQ(edited.line.status, TypedLine::Status::kLine) << c.text;
    EXPECT_EQ(edited.line.text, c.text);
    EXPECT_EQ(edited.screen, c.screen) << c.text;
  }
}

TEST(LineEditorTest, LimitBreakAndEnd) {
  const Edited full =
      Edit({Char('a'), Char('b'), Char('c'), Is(Key::Kind::kEnter)}, 2);
  EXPECT_EQ(full.line.text, "ab");
  const Edited broken =
      Edit({Char('1'), Char('2'), Is(Key::Kind::kHome), Is(Key::Kind::kBreak)});
  EXPECT_EQ(broken.line.status, TypedLine::Status::kBreak);
  EXPECT_EQ(broken.line.text, "12");
  EXPECT_EQ(broken.screen, "12\b\b12");  // the cursor ends after the text
  EXPECT_EQ(Edit({Char('1')}).line.status, TypedLine::Status::kEndOfInput);
}

TEST(RedirectedLineTest, LineEndsAndTheLimit) {
  struct Case {
    std::string input;
    std::size_t max_chars;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\r\nb\nc", 255, {"a", "b", "c"}},
      {"\n\r\n", 255, {"", ""}},
      {"abcdef\n", 4, {"abcd"}},
      {"abcd\r\n", 4, {"abcd"}},      // the CR just past the limit still goes
      {"abc\rd\n", 255, {"abc\rd"}},  // a CR inside stays
  };
  for (const Case& c : cases) {
    std::size_t next = 0;
    std::string echo;
    std::vector<std::string> lines;
    for (;;) {
      const TypedLine line = ReadRedirectedLine(
          [&](char& byte) {
            if (next == c.input.size()) return false;
            byte = c.input[next++];
            return true;
          },
          [&](std::string_view text) { echo += text; }, c.max_chars);
      if (line.status == TypedLine::Status::kEndOfInput) break;
      lines.push_back(line.text);
    }
    EXPECT_EQ(lines, c.lines) << c.input;
  }
}

}  // namespace
}  // namespace lumafix
