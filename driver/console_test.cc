#include "driver/console.h"

#include <gtest/gtest.h>

#include <functional>

#include "driver/line_input.h"
#include "driver/process.h"
#include "driver/run_error.h"
#include "tests/test_helpers.h"
#include "tests/virtual_terminal.h"

namespace lumafix {
namespace {

using testing::ScriptedConsole;
using testing::VirtualTerminal;

std::string Repeat(std::string_view text, std::size_t times) {
  std::string repeated;
  for (std::size_t i = 0; i < times; ++i) repeated += text;
  return repeated;
}

const std::string kZhe = "\xd0\x96";  // a Cyrillic letter: two bytes
const std::string kOldE = "\xe9";     // é in an old code page: not UTF-8

TEST(ConsoleTest, NumbersPrintWithSignPositionAndTrailingBlank) {
  ScriptedConsole console;
  PrintText("Game =");
  PrintNumber(2);
  PrintText("(Quake 2)");
  EndLine();
  PrintNumber(0.8);
  PrintNumber(-1);
  EXPECT_EQ(console.output(), "Game = 2 (Quake 2)\r\n .8 -1 ");
}

TEST(ConsoleTest, AnItemThatDoesNotFitStartsANewLine) {
  ScriptedConsole console;
  PrintText(std::string(75, 'a'));
  PrintText("123456");  // 6 > 5 left
  PrintText("xx");
  EXPECT_EQ(console.output(), std::string(75, 'a') + "\r\n123456xx");
}

TEST(ConsoleTest, LongTextRunsOnWithoutALineEndWhenRedirected) {
  ScriptedConsole console;
  PrintText(std::string(85, 'b'));  // the line is empty: no line end first
  PrintText("c");
  PrintText(std::string(75, 'd'));  // 5 + 1 + 75 > 80
  EXPECT_EQ(console.output(),
            std::string(85, 'b') + "c\r\n" + std::string(75, 'd'));
}

// A column holds a character, however many bytes it takes, and a byte that
// is not UTF-8 is a character of its own; the wrap never cuts a character.
TEST(ConsoleTest, TheWrapOnATerminalCountsCharacters) {
  struct Case {
    std::vector<std::string> items;
    std::string screen;
  } cases[] = {
      {{"[" + std::string(78, 'a') + Repeat(kZhe, 3)},
       "[" + std::string(78, 'a') + kZhe + "\r\n" + Repeat(kZhe, 2)},
      {{Repeat(kZhe, 100)}, Repeat(kZhe, 80) + "\r\n" + Repeat(kZhe, 20)},
      {{Repeat(kZhe, 170)},
       Repeat(kZhe, 80) + "\r\n" + Repeat(kZhe, 80) + "\r\n" +
           Repeat(kZhe, 10)},
      {{Repeat(kOldE, 40) + Repeat(kZhe, 45)},
       Repeat(kOldE, 40) + Repeat(kZhe, 40) + "\r\n" + Repeat(kZhe, 5)},
      // A sequence cut short: two characters.
      {{"\xe2\x82" + std::string(78, 'a') + "b"},
       "\xe2\x82" + std::string(78, 'a') + "\r\nb"},
      // A line filled exactly: the next item starts the next line.
      {{Repeat(kZhe, 80), "x"}, Repeat(kZhe, 80) + "\r\nx"},
      {{Repeat(kOldE, 80), "x"}, Repeat(kOldE, 80) + "\r\nx"},
  };
  for (const Case& c : cases) {
    ScriptedConsole console;
    console.set_terminal(true);
    for (const std::string& item : c.items) PrintText(item);
    EXPECT_EQ(console.output(), c.screen) << c.items[0];
  }
}

// Whether an item fits in what is left of the line is a count of
// characters, on a terminal and in a redirection alike.
TEST(ConsoleTest, AnItemFitsByItsCharacters) {
  const std::string line = std::string(70, 'a');  // 10 columns left
  struct Case {
    std::string item;
    bool fits;
  } cases[] = {
      {Repeat(kZhe, 10), true},
      {Repeat(kZhe, 11), false},
      {Repeat(kOldE, 5) + Repeat(kZhe, 5), true},
      {Repeat(kOldE, 10), true},
      {Repeat(kOldE, 11), false},
      {"\xe2\x82" + Repeat(kZhe, 8), true},
      {"\xe2\x82" + Repeat(kZhe, 9), false},
  };
  for (const bool terminal : {false, true}) {
    for (const Case& c : cases) {
      ScriptedConsole console;
      console.set_terminal(terminal);
      PrintText(line);
      PrintText(c.item);
      EXPECT_EQ(console.output(), line + (c.fits ? "" : "\r\n") + c.item)
          << c.item << " " << terminal;
    }
  }
}

TEST(ConsoleTest, AskNumberAcceptsOneNumberWithBlanksAround) {
  struct Case {
    const char* answer;
    double value;
  } cases[] = {{"", 0},    {"   ", 0},   {" 2.5 ", 2.5}, {"2 .5", 2.5},
               {"-3", -3}, {"1e2", 100}, {"&H10", 16},   {"7#", 7}};
  for (const Case& c : cases) {
    ScriptedConsole console({c.answer});
    EXPECT_EQ(AskNumber(), c.value) << c.answer;
    EXPECT_EQ(console.output(), std::string("? ") + c.answer + "\r\n")
        << c.answer;
  }
}

TEST(ConsoleTest, AskNumberRedoesAMalformedAnswer) {
  for (const char* bad : {"abc", "1.5x", "1,2", "."}) {
    ScriptedConsole console({bad, "4"});
    PrintText("Intensity");
    PrintNumber(1);
    EXPECT_EQ(AskNumber(), 4) << bad;
    EXPECT_EQ(console.output(), std::string("Intensity 1 ? ") + bad +
                                    "\r\n\r\nRedo from start\r\n? 4\r\n")
        << bad;
  }
}

TEST(ConsoleTest, AskNumberReportsOverflowBeforeRedo) {
  ScriptedConsole console({"1e999", ""});
  EXPECT_EQ(AskNumber(), 0);
  EXPECT_EQ(console.output(),
            "? 1e999\r\n\r\nOverflow\r\nRedo from start\r\n? \r\n");
}

TEST(ConsoleTest, AskTextAnswers) {
  struct Case {
    const char* answer;
    const char* text;
  } cases[] = {{"  yes  ", "yes"},         {"", ""},
               {"\"a,b\"", "a,b"},         {"  \"quoted\"  ", "quoted"},
               {"\"open", "open"},         {"\tn", "n"},
               {"two words ", "two words"}};
  for (const Case& c : cases) {
    ScriptedConsole console({c.answer});
    EXPECT_EQ(AskText(), c.text) << c.answer;
  }
}

TEST(ConsoleTest, AskTextRedoesACommaOrTextAfterAQuote) {
  for (const char* bad : {"y,n", "\"a\" b"}) {
    ScriptedConsole console({bad, "ok"});
    EXPECT_EQ(AskText(), "ok") << bad;
    EXPECT_EQ(console.output(),
              std::string("? ") + bad + "\r\n\r\nRedo from start\r\n? ok\r\n");
  }
}

TEST(ConsoleTest, AnswersAreCutAt255Characters) {
  ScriptedConsole console({std::string(300, 'x')});
  EXPECT_EQ(AskText(), std::string(255, 'x'));
}

TEST(ConsoleTest, EndOfInputIsInputPastEndOfFile) {
  ScriptedConsole console;
  try {
    AskNumber();
    FAIL() << "no error";
  } catch (const RunError& error) {
    EXPECT_EQ(error.code(), ErrorCode::kInputPastEndOfFile);
    EXPECT_STREQ(error.what(), "Input past end of file");
  }
}

TEST(ConsoleTest, CtrlCPrintsBreakAfterTheTypedText) {
  ScriptedConsole console({"12"});
  console.BreakAfter(0);
  EXPECT_THROW(AskNumber(), BreakKey);
  EXPECT_EQ(console.output(), "? 12*Break*\r\n");
}

// The console on a terminal of 80 columns, its answers typed key by key
// into the line editor.
class KeyedTerminal : public ConsoleDevice {
 public:
  KeyedTerminal(std::vector<Key> keys, bool wraps_late)
      : terminal_(80, wraps_late),
        wraps_late_(wraps_late),
        keys_(std::move(keys)) {
    SetConsoleDevice(this);
  }
  ~KeyedTerminal() override { SetConsoleDevice(nullptr); }
  void Write(std::string_view text) override { terminal_.Write(text); }
  void SetColour(int, int) override {}
  void Clear() override {}
  TypedLine ReadLine(std::size_t max_bytes, std::size_t start_column) override {
    EditScreen screen;
    screen.write = [&](std::string_view text) { terminal_.Write(text); };
    screen.move = [&](int rows, std::size_t column) {
      terminal_.MoveTo(rows, column);
    };
    screen.start_column = start_column;
    screen.width = 80;
    screen.wraps_late = wraps_late_;
    return EditLine(
        [&] {
          return next_ < keys_.size() ? keys_[next_++]
                                      : Key(Key::Kind::kEndOfInput);
        },
        screen, max_bytes);
  }
  bool IsTerminal() const override { return true; }
  bool WrappedAtRowEnd() const override { return terminal_.column() == 0; }
  bool IsInteractive() const override { return false; }
  void WaitForKey() override {}
  void Finish() override {}
  void WriteDiagnostic(std::string_view) override {}
  const VirtualTerminal& terminal() const { return terminal_; }

 private:
  VirtualTerminal terminal_;
  bool wraps_late_;
  std::vector<Key> keys_;
  std::size_t next_ = 0;
};

// A long answer of letters that take two bytes, or of bytes that are not
// UTF-8, then Ctrl-C: "*Break*" follows the echo on the row it ends on.
TEST(ConsoleTest, BreakStaysOnTheRowOfALongAnswer) {
  const std::string prompt = "Intensity 1 ? ";  // 14 columns
  struct Case {
    std::string character;
    std::size_t count;
    std::vector<std::string> rows;
  } cases[] = {
      {kZhe, 70, {prompt + Repeat(kZhe, 66), Repeat(kZhe, 4) + "*Break*"}},
      {kOldE, 70, {prompt + Repeat(kOldE, 66), Repeat(kOldE, 4) + "*Break*"}},
      // The echo fills its row exactly.
      {kZhe, 66, {prompt + Repeat(kZhe, 66), "*Break*"}},
      {kZhe, 20, {prompt + Repeat(kZhe, 20) + "*Break*"}},
  };
  for (const bool wraps_late : {true, false}) {
    for (const Case& c : cases) {
      std::vector<Key> keys(c.count, Key(Key::Kind::kCharacter, c.character));
      keys.emplace_back(Key::Kind::kBreak);
      KeyedTerminal console(keys, wraps_late);
      PrintText("Intensity");
      PrintNumber(1);
      EXPECT_THROW(AskNumber(), BreakKey);
      EXPECT_EQ(console.terminal().Rows(), c.rows)
          << c.character << " " << c.count << " " << wraps_late;
      // The line is ended after "*Break*".
      EXPECT_EQ(console.terminal().row(), c.rows.size());
      EXPECT_EQ(console.terminal().column(), 0u);
    }
  }
}

// A full row, of the program's text or of a typed answer, is followed by
// the next line's text and by no empty row, whether the console goes on to
// the next row at once (the Windows console) or at the next character (a
// terminal). An empty line after it is one empty row.
TEST(ConsoleTest, AFullRowGetsNoEmptyRowAfterIt) {
  const std::string caption =
      "[" + std::string(78, 'a') + Repeat(kZhe, 3) + "]";
  const std::string full = "[" + std::string(78, 'a') + kZhe;
  const std::string prompt = "Intensity 1 ? ";  // 14 columns
  struct Case {
    const char* what;
    std::function<void()> print;
    std::vector<std::string> rows;
  } cases[] = {
      {"a caption of 83 characters",
       [&] {
         PrintText(caption);
         EndLine();
         PrintText("next");
       },
       {full, Repeat(kZhe, 2) + "]", "next"}},
      {"a row of 80 and a line end",
       [&] {
         PrintText(full);
         EndLine();
         PrintText("next");
       },
       {full, "next"}},
      {"a row of 80 and an empty line",
       [&] {
         PrintText(full);
         EndLine();
         EndLine();
         PrintText("next");
       },
       {full, "", "next"}},
      {"a row of 80 run on",
       [&] {
         PrintText(std::string(40, 'b'));
         PrintText(std::string(40, 'c'));
         PrintText("next");
       },
       {std::string(40, 'b') + std::string(40, 'c'), "next"}},
      {"an answer that fills its row",
       [&] {
         PrintText("Intensity");
         PrintNumber(1);
         AskNumber();
         PrintText("next");
       },
       {prompt + std::string(66, '7'), "next"}},
  };
  for (const bool wraps_late : {true, false}) {
    for (const Case& c : cases) {
      std::vector<Key> keys(66, Key(Key::Kind::kCharacter, "7"));
      keys.emplace_back(Key::Kind::kEnter);
      KeyedTerminal console(keys, wraps_late);
      c.print();
      EXPECT_EQ(console.terminal().Rows(), c.rows)
          << c.what << " " << wraps_late;
    }
  }
}

TEST(ConsoleTest, ErrorReportFormat) {
  ScriptedConsole console;
  PrintText("partial");
  ShowErrorReport("File not found", 2, 53);
  EXPECT_EQ(console.output(),
            "partial\r\nFile not found in module LUMAFIX  at address "
            "0002:0035\r\n");
}

TEST(ConsoleTest, ColourSequencesMapThePcPalette) {
  EXPECT_EQ(ColourSequence(15, 1), "\x1b[0;97;44m");
  EXPECT_EQ(ColourSequence(14, 1), "\x1b[0;93;44m");
  EXPECT_EQ(ColourSequence(7, 0), "\x1b[0;37;40m");
  EXPECT_EQ(ColourSequence(4, 6), "\x1b[0;31;43m");
}

TEST(ConsoleTest, TerminalsThatTakeEscapes) {
  struct Case {
    const char* term;
    const char* no_color;
    bool takes;
  } cases[] = {
      {"xterm", nullptr, true}, {"dumb", nullptr, false},
      {nullptr, nullptr, true}, {"xterm", "1", false},
      {"xterm", "", true},      {"dumb-ish", nullptr, true},
      {"linux", "yes", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TerminalTakesEscapes(c.term, c.no_color), c.takes)
        << (c.term ? c.term : "(no TERM)") << " "
        << (c.no_color ? c.no_color : "(no NO_COLOR)");
  }
}

// At the end the console's own colours go back from the cursor to the end
// of the screen buffer, and only when the program coloured it.
TEST(ConsoleTest, TheCellsAfterTheCursorGetTheConsolesColoursBack) {
  struct Case {
    bool coloured;
    std::size_t width, height, column, row;
    std::size_t first, count;
  } cases[] = {
      {true, 100, 30, 0, 15, 1500, 1500},
      {true, 100, 30, 7, 15, 1507, 1493},
      {true, 100, 30, 0, 0, 0, 3000},
      {true, 100, 30, 99, 29, 2999, 1},  // the last cell
      {true, 80, 9001, 0, 24, 1920, 718160},
      {false, 100, 30, 0, 15, 0, 0},  // colours never changed
      {true, 100, 30, 0, 30, 0, 0},   // a cursor outside the buffer
      {true, 100, 30, 100, 5, 0, 0},
      {true, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const CellRange cells = CellsGivenBackTheirColours(
        c.coloured, c.width, c.height, c.column, c.row);
    EXPECT_EQ(cells.first, c.first)
        << c.width << "x" << c.height << " at " << c.column << "," << c.row;
    EXPECT_EQ(cells.count, c.count)
        << c.width << "x" << c.height << " at " << c.column << "," << c.row;
  }
}

// Whether a program's console closes with it: decided from the count of
// processes on the console and whether its window is shown, on Windows and
// under wine alike.
TEST(ConsoleTest, AConsoleOfTheProgramsOwnIsHeldOpen) {
  struct Case {
    unsigned processes;
    bool window_shown;
    bool closes;
  } cases[] = {
      {1, true, true},    // started from Explorer, or by "start /wait"
      {2, true, false},   // started from a Command Prompt
      {3, true, false},   // and from "wine cmd" or "wineconsole cmd"
      {1, false, false},  // a hidden console, or a Unix terminal under wine
      {0, false, false},  // no console at all
      {0, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConsoleClosesWithTheProgram(c.processes, c.window_shown),
              c.closes)
        << c.processes << " " << c.window_shown;
  }
}

}  // namespace
}  // namespace lumafix

namespace lumafix {
namespace {

// Lines broken at the terminal's width, at each edge: a line as wide as
// the terminal, one character wider, a word wider than a line, a command
// wider than a line, the blanks at a break, an indented line, characters
// of two bytes, several lines, and output that is no terminal.
TEST(BreakLinesTest, Cases) {
  const std::string command = Unbroken("lumafix-mkdat --quake2 <its folder>");
  const struct {
    std::string text;
    std::size_t columns;
    std::string shown;
  } cases[] = {
      {"one two three", 13, "one two three"},
      {"one two three", 12, "one two\nthree"},
      {"one two three", 7, "one two\nthree"},
      {"one two three", 6, "one\ntwo\nthree"},
      {"a ../some/long/path/to/ref_gl.dll b", 10,
       "a\n../some/long/path/to/ref_gl.dll\nb"},
      {"../some/long/path/to/ref_gl.dll", 10,
       "../some/long/path/to/ref_gl.dll"},
      {"build it with " + command + " here", 20,
       "build it with\nlumafix-mkdat --quake2 <its folder>\nhere"},
      {"build it with " + command, 60,
       "build it with lumafix-mkdat --quake2 <its folder>"},
      {"one   two", 5, "one\ntwo"},
      {"one   two", 9, "one   two"},
      {"  indented words", 10, "  indented\nwords"},
      {"trailing   ", 9, "trailing"},
      {"trailing   ", 0, "trailing   "},
      {"a \u00B7 b \u00B7 c", 5, "a \u00B7 b\n\u00B7 c"},
      {"\xD0\x96\xD0\x96\xD0\x96 \xD0\x96", 5,
       "\xD0\x96\xD0\x96\xD0\x96 \xD0\x96"},
      {"first line here\nsecond line here\n", 11,
       "first line\nhere\nsecond line\nhere\n"},
      {"\n\n", 4, "\n\n"},
      {"one two three " + command, 0,
       "one two three lumafix-mkdat --quake2 <its folder>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BreakLines(c.text, c.columns), c.shown)
        << "\"" << c.text << "\" at " << c.columns;
  }
  EXPECT_EQ(Unbroken("a b"), std::string("a") + kUnbrokenBlank + "b");
}

TEST(AsciiStandInTest, Cases) {
  const struct {
    const char* character;
    const char* stand_in;
  } cases[] = {
      {"\u00B7", "."}, {"\u00D7", "x"},   {"\u00A0", " "},  {"\u2013", "-"},
      {"\u2014", "-"}, {"\u2019", "'"},   {"\u201C", "\""}, {"\u2026", "..."},
      {"\u4E2D", "?"}, {"\xD0\x96", "?"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AsciiStandIn(c.character), c.stand_in) << c.character;
  }
}

// A note on standard error is broken at the width of the terminal that
// standard error shows on, and is one line where it is redirected.
TEST(ConsoleTest, ANoteIsBrokenAtItsTerminalsWidth) {
  class NoteTerminal : public ScriptedConsole {
   public:
    explicit NoteTerminal(std::size_t columns) : columns_(columns) {}
    void WriteDiagnostic(std::string_view lines) override {
      notes_ += std::string(lines) + "|";
    }
    std::size_t DiagnosticColumns() const override { return columns_; }
    const std::string& notes() const { return notes_; }

   private:
    std::size_t columns_;
    std::string notes_;
  };
  const std::string note = "../ref_gl.dll: its default intensity is now 1.5; " +
                           Unbroken("lumafix --undo") +
                           " puts the old one back";
  const struct {
    std::size_t columns;
    const char* shown;
  } cases[] = {
      {0,
       "lumafix: ../ref_gl.dll: its default intensity is now 1.5; lumafix "
       "--undo puts the old one back|"},
      {40,
       "lumafix: ../ref_gl.dll: its default\nintensity is now 1.5; lumafix "
       "--undo\nputs the old one back|"},
      {17,
       "lumafix:\n../ref_gl.dll:\nits default\nintensity is now\n1.5;\n"
       "lumafix --undo\nputs the old one\nback|"},
  };
  for (const auto& c : cases) {
    NoteTerminal terminal(c.columns);
    ShowDiagnostic(note);
    EXPECT_EQ(terminal.notes(), c.shown) << c.columns;
  }
}

}  // namespace
}  // namespace lumafix
