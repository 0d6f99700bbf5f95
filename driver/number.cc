/*
 * Turns doubles into text and text into doubles, and holds the rounding and range checks for
 * stored and integer values. Formatting starts from a value's exact decimal digits, rounds them as
 * a string, then picks the plain or the D form. BareNumberText and DecimalOf work on that text, so
 * they see the same fifteen digits that are shown. Parsing reports overflow as a flag in
 * ParsedNumber, which NumberFromText turns into an error; Store, Divide and the integer
 * conversions raise theirs directly through FailWith.
 */
#include "driver/number.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "driver/run_error.h"

namespace lumafix {

namespace {

// Adds one to the decimal digit string, carrying leftwards. Returns false
// when every digit was 9 (the string is then all zeros).
bool IncrementDigits(std::string& digits) {
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return true;
    }
    digits[i] = '0';
  }
  return false;
}

// Keeps the first `count` digits, rounding up when the next one is 5 or more.
void RoundDigits(std::string& digits, int& exponent, std::size_t count) {
  if (digits.size() <= count) return;
  const bool up = digits[count] >= '5';
  digits.resize(count);
  // When all the kept digits were 9 they are now zeros, so the number becomes a single 1 one place
  // higher: "9996" cut to three digits with exponent 0 turns into "1" with exponent 1, that is
  // 0.9996 into 1.
  if (up && !IncrementDigits(digits)) {
    digits.assign(1, '1');
    ++exponent;
  }
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int DigitValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // Larger than either base, so the digit loop in ParseBased stops at this character.
  return 99;
}

// The &H and &O forms; `pos` stands after the ampersand.
ParsedNumber ParseBased(std::string_view text, std::size_t pos, bool negative) {
  int base = 8;
  if (pos < text.size() && (text[pos] == 'H' || text[pos] == 'h')) {
    base = 16;
    ++pos;
  } else if (pos < text.size() && (text[pos] == 'O' || text[pos] == 'o')) {
    ++pos;
  }
  ParsedNumber result;
  Wide value = 0;
  while (pos < text.size() && DigitValue(text[pos]) < base) {
    value = value * base + DigitValue(text[pos]);
    result.has_digits = true;
    ++pos;
  }
  if (value > DBL_MAX) {
    result.overflow = true;
  } else {
    result.value = static_cast<double>(negative ? -value : value);
  }
  result.length = pos;
  return result;
}

}  // namespace

std::string NumberText(double value) {
  if (value == 0 || std::isnan(value)) return " 0";
  std::string text = value < 0 ? "-" : " ";
  if (std::isinf(value)) return text.append("1.79769313486232D+308");

  // Every finite double has an exact decimal expansion of at most 767
  // significant digits, which printf gives in full; the two roundings below
  // then work on the exact value rather than on printf's own rounding.
  char buffer[1100];
  std::snprintf(buffer, sizeof buffer, "%.1000e", std::fabs(value));
  std::string digits;
  const char* p = buffer;
  for (; *p != 'e'; ++p) {
    if (IsDigit(*p)) digits.push_back(*p);
  }
  // printf puts one digit before the point and this form none, hence the added one: 1.5 becomes
  // digits "15" with exponent 1.
  int exponent = std::atoi(p + 1) + 1;  // value = 0.d1d2... * 10^exponent

  // Rounding to 16 digits first can change the fifteenth: with "46" after it, the 16th digit
  // becomes 5 and then rounds the fifteenth up, where a single rounding would have seen the 4 and
  // left it.
  RoundDigits(digits, exponent, 16);
  RoundDigits(digits, exponent, 15);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  const int n = static_cast<int>(digits.size());
  // The value is the digits read as an integer times 10^k, so k is the place of the last digit. A
  // small number with many digits can thus need the D form: .001 has k = -3 and stays plain, while
  // 0.0123456789012345 has k = -16 and becomes 1.23456789012345D-02. At the upper end 1E14 has
  // exponent 15 and is written out, and 1E15 becomes 1D+15.
  const int k = exponent - n;
  if (k >= -15 && k <= 15 && exponent <= 15) {
    if (exponent <= 0) {
      text += '.';
      text.append(static_cast<std::size_t>(-exponent), '0');
      text += digits;
    } else if (exponent < n) {
      text += digits.substr(0, static_cast<std::size_t>(exponent));
      text += '.';
      text += digits.substr(static_cast<std::size_t>(exponent));
    } else {
      text += digits;
      // Puts back the zeros stripped after rounding: 1500 has digits "15" and exponent 4, so two
      // are added.
      text.append(static_cast<std::size_t>(exponent - n), '0');
    }
    return text;
  }
  text += digits[0];
  if (n > 1) {
    text += '.';
    text += digits.substr(1);
  }
  const int shown = exponent - 1;
  text += 'D';
  text += shown >= 0 ? '+' : '-';
  char power[16];
  std::snprintf(power, sizeof power, "%02d", std::abs(shown));
  text += power;
  return text;
}

std::string BareNumberText(double value) {
  std::string text = NumberText(value);
  if (text.front() == ' ') text.erase(0, 1);
  return text;
}

ParsedNumber ParseNumberPrefix(std::string_view text) {
  std::size_t pos = 0;
  auto skip_blanks = [&] {
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
  };
  skip_blanks();
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
    skip_blanks();
  }
  if (pos < text.size() && text[pos] == '&') {
    return ParseBased(text, pos + 1, negative);
  }

  ParsedNumber result;
  // Collects the number without its blanks, since strtod would stop at the first one inside: "1
  // 2.5" is read as 12.5.
  std::string clean = negative ? "-" : "";
  bool seen_point = false;
  std::size_t end = pos;  // just after the last character of the number
  while (pos < text.size()) {
    const char c = text[pos];
    if (IsDigit(c)) {
      clean += c;
      result.has_digits = true;
    } else if (c == '.' && !seen_point) {
      clean += c;
      seen_point = true;
    } else if (!IsBlank(c)) {
      break;
    }
    ++pos;
    // Blanks are passed over but counted only once a later character of the number follows, so "12
    // " has length 2.
    if (!IsBlank(c)) end = pos;
  }
  if (result.has_digits && pos < text.size() &&
      (text[pos] == 'E' || text[pos] == 'e' || text[pos] == 'D' ||
       text[pos] == 'd')) {
    ++pos;
    end = pos;
    // strtod knows no D exponent, so both letters are handed on as e.
    std::string power = "e";
    skip_blanks();
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
      power += text[pos];
      ++pos;
      end = pos;
    }
    bool exponent_digits = false;
    while (pos < text.size() && (IsDigit(text[pos]) || IsBlank(text[pos]))) {
      if (IsDigit(text[pos])) {
        power += text[pos];
        exponent_digits = true;
        end = pos + 1;
      }
      ++pos;
    }
    // An exponent without digits is dropped from the value though its characters stay taken: "5D+"
    // gives 5 with length 3.
    if (exponent_digits) clean += power;
  }
  // Going back over trailing blanks means a type mark counts only directly after the number: "5#"
  // has length 2, "5 #" has length 1.
  pos = end;
  if (result.has_digits && pos < text.size() &&
      (text[pos] == '#' || text[pos] == '!')) {
    ++pos;
  }
  result.length = result.has_digits ? pos : 0;
  if (!result.has_digits) return result;

  errno = 0;
  const double value = std::strtod(clean.c_str(), nullptr);
  if (std::isinf(value)) {
    result.overflow = true;
  } else {
    result.value = value;
  }
  return result;
}

double NumberFromText(std::string_view text) {
  const ParsedNumber parsed = ParseNumberPrefix(text);
  if (parsed.overflow) FailWith(ErrorCode::kOverflow);
  return parsed.value;
}

Decimal DecimalOf(double value) {
  const std::string text = BareNumberText(value);
  Decimal decimal;
  bool fraction = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '-') {
      decimal.negative = true;
    } else if (c == '.') {
      fraction = true;
    } else if (c >= '0' && c <= '9') {
      decimal.digits = decimal.digits * 10 + (c - '0');
      // Testing after the digit is added skips leading zeros but counts later ones: ".05" gives
      // digits 5, exponent -2, count 1.
      if (decimal.digits != 0) ++decimal.count;
      if (fraction) --decimal.exponent;
    } else if (c == 'D') {
      // Adds to the places already counted after the point: "1.5D+20" gives 15 with exponent -1 +
      // 20 = 19.
      decimal.exponent += std::stoi(text.substr(i + 1));
      break;
    }
  }
  return decimal;
}

double Store(Wide value) {
  const double stored = static_cast<double>(value);
  if (!std::isfinite(stored)) FailWith(ErrorCode::kOverflow);
  return stored;
}

Wide Divide(Wide a, Wide b) {
  if (b == 0) {
    FailWith(a == 0 ? ErrorCode::kOverflow : ErrorCode::kDivisionByZero);
  }
  return a / b;
}

// nearbyint follows the current floating-point rounding mode; ties go to even only while that is
// the default, round to nearest.
double RoundHalfEven(double value) { return std::nearbyint(value); }

std::int16_t ToInt16(double value) {
  const double rounded = RoundHalfEven(value);
  // Checked after rounding, so 32767.5 becomes 32768 and fails while -32768.5 becomes -32768 and
  // passes. The negated form also catches NaN, which fails every comparison; the cast below would
  // be undefined for such values.
  if (!(rounded >= -32768 && rounded <= 32767)) FailWith(ErrorCode::kOverflow);
  return static_cast<std::int16_t>(rounded);
}

std::int32_t ToInt32(double value) {
  const double rounded = RoundHalfEven(value);
  if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) {
    FailWith(ErrorCode::kOverflow);
  }
  return static_cast<std::int32_t>(rounded);
}

}  // namespace lumafix
