// DOS file names: a name of up to eight characters with an optional dot and
// extension. Names match without regard to letter case; "?" matches one
// character and "*" the rest of the name or of the extension. Nothing here
// touches the disk.
#pragma once

#include <string>
#include <string_view>

namespace lumafix {

// a to z in upper case (A to Z in lower case); every other byte unchanged.
constexpr char UpperAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
std::string UpperAscii(std::string_view text);
std::string LowerAscii(std::string_view text);

// True when the two names are the same without regard to letter case.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

bool HasWildcard(std::string_view name);

// True when `name` matches the DOS `pattern`, without regard to case.
bool MatchesPattern(std::string_view pattern, std::string_view name);

// How the names of files the program creates are spelled.
enum class NameCase { kUpper, kLower };

// `name` spelled in `name_case`.
std::string SpelledIn(std::string_view name, NameCase name_case);

// `name` with its last characters replaced by `ending`, each in the letter
// case of the character it replaces: ("config.cfg", "LMF") is "config.lmf".
std::string WithEndingSpelledLike(std::string_view name,
                                  std::string_view ending);

}  // namespace lumafix
