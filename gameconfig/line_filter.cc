#include "gameconfig/line_filter.h"

#include <array>
#include <cstdint>
#include <string>

#include "driver/dos_name.h"
#include "driver/number.h"
#include "settings/quake2_engine.h"

namespace lumafix {

namespace {

// The line as the filter sees it: without leading and trailing spaces (tabs
// stay); its words are compared in upper case.
std::string_view TestForm(std::string_view line) {
  std::size_t first = 0;
  std::size_t end = line.size();
  while (first < end && line[first] == ' ') ++first;
  while (end > first && line[end - 1] == ' ') --end;
  return line.substr(first, end - first);
}

// True when `text` begins with `word` (upper case) without regard to the
// letter case of a to z.
bool StartsWithWord(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (UpperAscii(text[i]) != word[i]) return false;
  }
  return true;
}

// The words that drop a line, by the first letter they start with in
// either case: 1 INTENSITY, 2 VID_GAMMA, 3 GL_MODULATE, 4 R_MODULATE, the
// one engine's own name for gl_modulate that lumafix writes (Yamagi's).
constexpr std::array<std::uint8_t, 256> kWordStarts = [] {
  std::array<std::uint8_t, 256> starts{};
  starts['I'] = starts['i'] = 1;
  starts['V'] = starts['v'] = 2;
  starts['G'] = starts['g'] = 3;
  starts['R'] = starts['r'] = 4;
  return starts;
}();

}  // namespace

LineVerdict JudgeLine(std::string_view line, double gl_modulate,
                      const char* own_modulate_word) {
  if (line.empty()) return {};
  const std::string_view form = TestForm(line);
  if (StartsWithWord(form, "BIND")) return {};
  if (form.starts_with("//")) return {};
  // One pass over the line: a word is tried only where its first letter
  // stands, and the pass ends once this run drops the line.
  const bool modulate = gl_modulate != 0;
  const std::string_view own_word =
      own_modulate_word == nullptr ? "" : own_modulate_word;
  LineVerdict verdict;
  const auto* bytes = reinterpret_cast<const unsigned char*>(form.data());
  for (std::size_t i = 0; i < form.size(); ++i) {
    const std::string_view rest = form.substr(i);
    switch (kWordStarts[bytes[i]]) {
      case 0:
        break;
      case 1:
        if (StartsWithWord(rest, "INTENSITY")) return {false, true};
        break;
      case 2:
        if (StartsWithWord(rest, "VID_GAMMA")) return {false, true};
        break;
      case 3:
        if (StartsWithWord(rest, "GL_MODULATE")) {
          if (modulate) return {false, true};
          verdict.some_run_drops = true;
        }
        break;
      default:
        if (StartsWithWord(rest, "R_MODULATE")) {
          if (modulate && own_word == "R_MODULATE") return {false, true};
          verdict.some_run_drops = true;
        }
        break;
    }
  }
  return verdict;
}

bool KeepsLine(std::string_view line, double gl_modulate,
               const char* own_modulate_word) {
  return JudgeLine(line, gl_modulate, own_modulate_word).kept;
}

bool IsLumafixLine(std::string_view line) {
  if (!line.starts_with("set ")) return false;
  for (const Quake2Engine engine : kEnginesInTellingOrder) {
    const EngineFacts& facts = FactsOf(engine);
    for (const EngineVariable& variable : facts.variables) {
      const std::string_view name = variable.name;
      const std::string_view rest = line.substr(4);
      if (!rest.starts_with(name)) continue;
      const std::string_view value = rest.substr(name.size());
      if (value.empty() || (value[0] != ' ' && value[0] != '-')) continue;
      const ParsedNumber number = ParseNumberPrefix(value);
      if (!number.has_digits || number.overflow) continue;
      // The number as this engine's line would write it.
      const EngineSetting setting{std::string(name), number.value};
      if (std::string_view(ScriptLine(facts, setting)).substr(4) == rest) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace lumafix
