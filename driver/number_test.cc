/*
 * Checks the number text, the number syntax and the arithmetic rules against fixed examples. The
 * larger sets are tables run in a loop, with the row's text or value added to the failure message
 * so that the failing row can be found. Errors are checked by the message they carry, not by their
 * code.
 */
#include "driver/number.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "driver/run_error.h"
#include "tests/test_helpers.h"

namespace lumafix {
namespace {

// The rows around 1e15 and 1e-15 pin down where the plain form gives way to the D form, on both
// sides: 123456789012345 stays plain and 1e15 does not.
TEST(NumberTextTest, ExamplesTable) {
  const volatile double three = 3;  // keep 1/3 a run-time double
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {0.8, " .8"},
      {1, " 1"},
      {1.1, " 1.1"},
      {1.5, " 1.5"},
      {2.5, " 2.5"},
      {0.95, " .95"},
      {10, " 10"},
      {0, " 0"},
      {-0.0, " 0"},
      {-1, "-1"},
      {-0.8, "-.8"},
      {1 / three, " .333333333333333"},
      {2 / three, " .666666666666667"},
      {0.1 + 0.2, " .3"},
      {123456789012345, " 123456789012345"},
      {1234567890123456, " 1.23456789012346D+15"},
      {1e15, " 1D+15"},
      {1e-15, " .000000000000001"},
      {1.5e-15, " 1.5D-15"},
      // Two roundings: first to 16 digits, then to 15 by the 16th alone.
      {9.999999999999998, " 10"},
      {0.1, " .1"},
      {100, " 100"},
      {1e100, " 1D+100"},
      {-2.5e-120, "-2.5D-120"},
      {1234567890123456.5, " 1.23456789012346D+15"},
      {12.5, " 12.5"},
      {0.05, " .05"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NumberText(c.value), c.text) << c.text;
  }
}

TEST(NumberTextTest, BareLeavesOutOnlyTheBlankOfThePositiveSign) {
  // The first element names std::pair so that the element type can be deduced; the plain braces
  // after it then convert to that type.
  for (const auto& [value, text] : {std::pair{1.5, "1.5"},
                                    {0.95, ".95"},
                                    {0.0, "0"},
                                    {-2.0, "-2"},
                                    {-0.8, "-.8"},
                                    {1e15, "1D+15"}}) {
    EXPECT_EQ(BareNumberText(value), text) << value;
  }
}

TEST(NumberTextTest, SixteenthDigitDecidesTheRounding) {
  // 0.1234567890123445 is held as ...344499..., so its 16-digit form ends in
  // 5 only after the first rounding; the second one then rounds up.
  EXPECT_EQ(NumberText(0.12345678901234449), " .123456789012345");
  // Here the 17th digit is below 5, so the 16 digits are 1234567890123445 without rounding up;
  // their final 5 then lifts the 15th digit from 4 to 5.
  EXPECT_EQ(NumberText(0.12345678901234451), " .123456789012345");
  // The 16 digits end in 55, so the last one rounds the 15th digit from 5 to 6.
  EXPECT_EQ(NumberText(0.12345678901234550), " .123456789012346");
}

// The has_digits column separates a real zero from no number at all: "abc" and the empty text both
// give the value 0 with has_digits false. Blanks inside a number are dropped, so "1 2" reads as
// 12.
TEST(NumberSyntaxTest, Values) {
  struct Case {
    const char* text;
    double value;
    bool has_digits;
  } cases[] = {
      {"2.5", 2.5, true},     {"  2.5  ", 2.5, true}, {"2 .5", 2.5, true},
      {".8", 0.8, true},      {"5.", 5, true},        {"-1", -1, true},
      {"+3", 3, true},        {"1E3", 1000, true},    {"1d3", 1000, true},
      {"2.5e-1", 0.25, true}, {"1.5D+2", 150, true},  {"7#", 7, true},
      {"7!", 7, true},        {"&HFF", 255, true},    {"&h10", 16, true},
      {"&O17", 15, true},     {"&17", 15, true},      {"1.5abc", 1.5, true},
      {"abc", 0, false},      {"", 0, false},         {"1 2", 12, true},
      {"\t3\r\n", 3, true},   {"-.5", -0.5, true},    {"1e", 1, true},
  };
  for (const Case& c : cases) {
    const ParsedNumber parsed = ParseNumberPrefix(c.text);
    // An exact comparison is right here, as the parsed text and the literal should give the same
    // double.
    EXPECT_EQ(parsed.value, c.value) << c.text;
    EXPECT_EQ(parsed.has_digits, c.has_digits) << c.text;
    EXPECT_FALSE(parsed.overflow) << c.text;
  }
}

TEST(NumberSyntaxTest, LengthStopsAtTheFirstCharacterThatCannotContinue) {
  EXPECT_EQ(ParseNumberPrefix("1.5abc").length, 3u);
  EXPECT_EQ(ParseNumberPrefix("1,2").length, 1u);
  // The leading blank and the one before the point count, the trailing one does not: 5 of the 6
  // characters.
  EXPECT_EQ(ParseNumberPrefix(" 2 .5 ").length, 5u);
  // The # is part of the number's length, so a caller that continues after it starts at the x.
  EXPECT_EQ(ParseNumberPrefix("3#x").length, 2u);
  EXPECT_EQ(ParseNumberPrefix("1e5x").length, 3u);
}

TEST(NumberSyntaxTest, TooLargeForADoubleIsOverflow) {
  EXPECT_TRUE(ParseNumberPrefix("1e400").overflow);
  // A negative number that is too large sets the same flag, and the D exponent has to reach strtod
  // for it to do so.
  EXPECT_TRUE(ParseNumberPrefix("-1D999").overflow);
  EXPECT_FALSE(ParseNumberPrefix("1e-400").overflow);  // underflow is no error
  try {
    NumberFromText("1e400");
    // Reached only when NumberFromText returns, so a missing exception fails the test instead of
    // passing unnoticed.
    FAIL() << "no error";
  } catch (const RunError& error) {
    EXPECT_STREQ(error.what(), "Overflow");
  }
}

TEST(ArithmeticTest, RoundingIsHalfToEven) {
  EXPECT_EQ(RoundHalfEven(2.5), 2);
  EXPECT_EQ(RoundHalfEven(3.5), 4);
  // The result is negative zero, which compares equal to 0.
  EXPECT_EQ(RoundHalfEven(-0.5), 0);
  EXPECT_EQ(RoundHalfEven(126.5), 126);
  EXPECT_EQ(RoundHalfEven(127.5), 128);
  EXPECT_EQ(ToInt16(32767.4), 32767);
  // The lowest value is written as a subtraction because 2147483648 does not fit an int, so
  // negating that literal would not give an int.
  EXPECT_EQ(ToInt32(-2147483648.0), -2147483647 - 1);
}

TEST(ArithmeticTest, ErrorsCarryTheirMessages) {
  // ErrorOf runs the operation and gives back the error's message, or "no error" when nothing was
  // thrown, as the last check here expects.
  auto message = [](auto&& operation) { return testing::ErrorOf(operation); };
  EXPECT_EQ(message([] { Divide(1, 0); }), "Division by zero");
  EXPECT_EQ(message([] { Divide(0, 0); }), "Overflow");
  // The argument is 32768.5, a tie that goes to the even 32768, just one past the largest 16-bit
  // value.
  EXPECT_EQ(message([] { ToInt16(32767.5 + 1); }), "Overflow");
  EXPECT_EQ(message([] { ToInt16(-32769); }), "Overflow");
  EXPECT_EQ(message([] { ToInt32(3e9); }), "Overflow");
  // The cast comes before the doubling so that the product is worked out in Wide; it is the return
  // to double that has to be refused.
  EXPECT_EQ(message([] { Store(static_cast<Wide>(DBL_MAX) * 2); }), "Overflow");
  EXPECT_EQ(message([] { Store(0.5L); }), "no error");
}

}  // namespace
}  // namespace lumafix
