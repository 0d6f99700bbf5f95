#include "driver/line_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/virtual_terminal.h"

namespace lumafix {
namespace {

using testing::VirtualTerminal;

Key Char(char c) { return {Key::Kind::kCharacter, std::string(1, c)}; }
Key Is(Key::Kind kind) { return {kind}; }

struct Edited {
  TypedLine line;
  std::string screen;
};

Edited Edit(std::vector<Key> keys, std::size_t max_chars = 255) {
  std::size_t next = 0;
  Edited edited;
  EditScreen screen;
  screen.write = [&](std::string_view text) { edited.screen += text; };
  edited.line = EditLine(
      [&] {
        return next < keys.size() ? keys[next++] : Is(Key::Kind::kEndOfInput);
      },
      screen, max_chars);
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

// The keys typed at a question on a terminal of `width` columns; the
// screen's rows afterwards.
struct Typed {
  std::string text;
  std::vector<std::string> rows;
  std::size_t row = 0, column = 0;
};
Typed TypeAt(const std::string& prompt, const std::vector<Key>& keys,
             std::size_t width, bool moves, bool wraps_late) {
  VirtualTerminal terminal(width, wraps_late);
  terminal.Write(prompt);
  EditScreen screen;
  screen.write = [&](std::string_view text) { terminal.Write(text); };
  if (moves) {
    screen.move = [&](int rows, std::size_t column) {
      terminal.MoveTo(rows, column);
    };
  }
  screen.start_column = prompt.size() % width;
  screen.width = width;
  screen.wraps_late = wraps_late;
  std::size_t next = 0;
  Typed typed;
  typed.text = EditLine(
                   [&] {
                     return next < keys.size() ? keys[next++]
                                               : Is(Key::Kind::kEndOfInput);
                   },
                   screen, 255)
                   .text;
  typed.rows = terminal.Rows();
  typed.row = terminal.row();
  typed.column = terminal.column();
  return typed;
}

// y and 60 x at "Use these Values? (Y/N)? ", then 61 Backspaces and n, on a
// terminal that wraps the line twice: the screen shows the prompt and n,
// nothing of what was deleted, the cursor after the n.
TEST(LineEditorTest, BackspacesOverTheRowsOfAWrappedLine) {
  const std::string prompt = "Use these Values? (Y/N)? ";
  std::vector<Key> keys = {Char('y')};
  keys.insert(keys.end(), 60, Char('x'));
  keys.insert(keys.end(), 61, Is(Key::Kind::kBackspace));
  keys.push_back(Char('n'));
  keys.push_back(Is(Key::Kind::kEnter));
  for (const bool wraps_late : {true, false}) {
    const Typed typed = TypeAt(prompt, keys, 40, true, wraps_late);
    EXPECT_EQ(typed.text, "n") << wraps_late;
    EXPECT_EQ(typed.rows, std::vector<std::string>{prompt + "n"}) << wraps_late;
    EXPECT_EQ(typed.row, 0u) << wraps_late;
    EXPECT_EQ(typed.column, prompt.size() + 1) << wraps_late;
  }
  // Without cursor moves the line is printed again where it cannot be
  // reached: its last row shows what was typed.
  const Typed plain = TypeAt(prompt, keys, 40, false, true);
  EXPECT_EQ(plain.text, "n");
  EXPECT_EQ(plain.rows.back(), "n");
}

// Home and End, Left and Right across the rows, and an edit in the middle
// of the first row, with characters of more than one byte.
TEST(LineEditorTest, MovesAcrossRowsByCharacter) {
  const std::string prompt = "Game 1 ? ";  // 9 columns
  std::vector<Key> keys;
  for (int i = 0; i < 20; ++i) keys.push_back(Char(static_cast<char>('a' + i)));
  keys.push_back(Is(Key::Kind::kHome));
  keys.push_back(Is(Key::Kind::kRight));
  keys.push_back({Key::Kind::kCharacter, "\xc3\xa9"});  // é over the b
  keys.push_back(Is(Key::Kind::kEnd));
  keys.push_back(Is(Key::Kind::kLeft));
  keys.push_back(Is(Key::Kind::kBackspace));  // the s goes
  keys.push_back(Is(Key::Kind::kEnter));
  for (const bool wraps_late : {true, false}) {
    const Typed typed = TypeAt(prompt, keys, 12, true, wraps_late);
    EXPECT_EQ(typed.text,
              "a\xc3\xa9"
              "cdefghijklmnopqrt")
        << wraps_late;
    EXPECT_EQ(typed.rows, (std::vector<std::string>{"Game 1 ? a\xc3\xa9"
                                                    "c",
                                                    "defghijklmno", "pqrt"}))
        << wraps_late;
    EXPECT_EQ(typed.row, 2u);
    EXPECT_EQ(typed.column, 4u);
  }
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
