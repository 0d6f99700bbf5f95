#include "driver/console.h"

#include <gtest/gtest.h>

#include "driver/process.h"
#include "driver/run_error.h"
#include "tests/test_helpers.h"

namespace lumafix {
namespace {

using testing::ScriptedConsole;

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

// Whether a program's console closes with it: decided from the count of
// processes on the console, which wine always gives as 1.
TEST(ConsoleTest, AConsoleOfTheProgramsOwnIsHeldOpen) {
  struct Case {
    unsigned processes;
    bool under_wine;
    bool closes;
  } cases[] = {
      {1, false, true},                     // started from Explorer
      {2, false, false},                    // started from a Command Prompt
      {3, false, false}, {1, true, false},  // wine's console is the terminal
      {0, false, false},                    // no console at all
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConsoleClosesWithTheProgram(c.processes, c.under_wine), c.closes)
        << c.processes << " " << c.under_wine;
  }
}

}  // namespace
}  // namespace lumafix
