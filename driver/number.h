// The program's number conventions: the number text form that numbers are
// printed and written in, the number syntax that typed answers, INI files and
// fixed texts are read with, and the arithmetic rules (extended precision
// inside an expression, a double when stored, ties to even for integers).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lumafix {

// Extended precision (a 64-bit mantissa on x86) for the inside of expressions.
using Wide = long double;

// The number text form: a sign position (" " or "-"), then at most 15
// significant digits with no zero before the decimal point, or the "D"
// exponent form for very large and very small values. No trailing blank.
std::string NumberText(double value);
// The number text form without the blank of the sign position, for a number
// among words: "1.5", ".95", "-2".
std::string BareNumberText(double value);

// A number read in the number syntax from the start of a text.
struct ParsedNumber {
  double value = 0;
  // Characters taken from the text, blanks inside the number included.
  std::size_t length = 0;
  // False when the text held no digit at all; the value is then 0.
  bool has_digits = false;
  // True when the value is too large for a double.
  bool overflow = false;
};

// Reads the longest number at the start of `text` (blanks are skipped
// anywhere in it, except inside the &H and &O forms). Never throws.
ParsedNumber ParseNumberPrefix(std::string_view text);

// The value of a fixed number text such as ".8"; throws RunError(kOverflow)
// when it is too large for a double.
double NumberFromText(std::string_view text);

// The decimal that a value's number text reads: +-digits x 10^exponent,
// at most 15 digits, for work on the number a player reads rather than on
// the double (1.9 is 19 x 10^-1, not the double just below it).
struct Decimal {
  bool negative = false;
  std::int64_t digits = 0;
  int exponent = 0;
  int count = 0;  // of the digits, leading zeros left out
};
Decimal DecimalOf(double value);

// Rounds an expression's value to a double; throws RunError(kOverflow) for
// an infinite or invalid result.
double Store(Wide value);

// a / b, raising "Division by zero" for a non-zero a over 0 and "Overflow"
// for 0 over 0.
Wide Divide(Wide a, Wide b);

// Nearest integer, a half to the even neighbour (2.5 -> 2, 3.5 -> 4).
double RoundHalfEven(double value);

// Rounded conversions; a value out of range raises "Overflow".
std::int16_t ToInt16(double value);
std::int32_t ToInt32(double value);

}  // namespace lumafix
