/*
 * Folds, compares and matches DOS names byte by byte, changing ASCII letters alone, so results do
 * not depend on the locale. MatchesPattern cuts both the pattern and the name at the last dot and
 * matches the halves separately.
 */
#include "driver/dos_name.h"

#include <algorithm>
#include <utility>

namespace lumafix {

namespace {

// A "*" accepts the rest at once, so what follows it in the pattern is not looked at: "A*B"
// matches "AXC". Without one, both texts must run out together.
bool MatchPart(std::string_view pattern, std::string_view part) {
  std::size_t i = 0;
  for (; i < pattern.size(); ++i) {
    if (pattern[i] == '*') return true;
    if (i >= part.size()) return false;
    if (pattern[i] != '?' && UpperAscii(pattern[i]) != UpperAscii(part[i])) {
      return false;
    }
  }
  return i == part.size();
}

std::pair<std::string_view, std::string_view> SplitExtension(
    std::string_view name) {
  const std::size_t dot = name.rfind('.');
  // A leading dot starts no extension: ".hidden" is all name. "CONFIG." and "CONFIG" both give an
  // empty extension and so match each other.
  if (dot == std::string_view::npos || dot == 0) return {name, ""};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

}  // namespace

std::string UpperAscii(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = UpperAscii(c);
  return result;
}

std::string LowerAscii(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = LowerAscii(c);
  return result;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return UpperAscii(x) == UpperAscii(y);
         });
}

bool HasWildcard(std::string_view name) {
  return name.find_first_of("?*") != std::string_view::npos;
}

bool MatchesPattern(std::string_view pattern, std::string_view name) {
  const auto [pattern_name, pattern_extension] = SplitExtension(pattern);
  const auto [file_name, file_extension] = SplitExtension(name);
  return MatchPart(pattern_name, file_name) &&
         MatchPart(pattern_extension, file_extension);
}

std::string SpelledIn(std::string_view name, NameCase name_case) {
  return name_case == NameCase::kLower ? LowerAscii(name) : UpperAscii(name);
}

std::string WithEndingSpelledLike(std::string_view name,
                                  std::string_view ending) {
  std::string result(name);
  const std::size_t start =
      result.size() >= ending.size() ? result.size() - ending.size() : 0;
  // An ending longer than the name overwrites it from the start and loses its surplus: ("ab",
  // "LMF") gives "lm". A character without case, such as a digit, fails the second test below and
  // yields upper case.
  for (std::size_t i = 0; i < ending.size() && start + i < result.size(); ++i) {
    const char old = result[start + i];
    result[start + i] = old == LowerAscii(old) && old != UpperAscii(old)
                            ? LowerAscii(ending[i])
                            : UpperAscii(ending[i]);
  }
  return result;
}

}  // namespace lumafix
