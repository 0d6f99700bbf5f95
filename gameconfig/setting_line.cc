/*
 * Recognises script lines that set one variable to a number, and edits such a number in place.
 * ReadSettingLine moves one cursor along the line, each helper leaving it just past what it took,
 * and gives up at the first thing that does not fit. Its result holds views into that line, so the
 * line must outlive it, and WithValue needs the same line again. Values are compared as
 * EngineNumber reads them, not as text.
 */
#include "gameconfig/setting_line.h"

#include <charconv>

#include "driver/dos_name.h"

namespace lumafix {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A word of a setting line: what the engines' tokenizer takes as one word,
// and no more (a quote or a ";" make the line another kind).
bool IsWordCharacter(char c) {
  // Without the cast, bytes above 127 would be negative where char is signed and would end the
  // word. A CR ends a word but is no blank, so ReadSettingLine refuses a line that still carries
  // one.
  return static_cast<unsigned char>(c) > ' ' && c != '"' && c != ';';
}

// The characters a variable name may hold next to it in a line: a name
// stands as a word of its own where neither neighbour is one.
bool IsNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') || c == '_';
}

void SkipBlanks(std::string_view line, std::size_t& at) {
  while (at < line.size() && IsBlank(line[at])) ++at;
}

std::string_view TakeWord(std::string_view line, std::size_t& at) {
  const std::size_t start = at;
  while (at < line.size() && IsWordCharacter(line[at])) ++at;
  return line.substr(start, at - start);
}

}  // namespace

std::optional<double> EngineNumber(std::string_view text) {
  if (text.empty() || text.size() > kMostValueText) return std::nullopt;
  // The form is checked by hand first, as from_chars alone would also take "inf" and "nan". Here
  // "5." and ".5" pass, while "." and "1e" do not.
  std::size_t at = 0;
  if (text[at] == '+' || text[at] == '-') ++at;
  std::size_t digits = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    ++at;
    ++digits;
  }
  if (at < text.size() && text[at] == '.') {
    ++at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      ++at;
      ++digits;
    }
  }
  if (digits == 0) return std::nullopt;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    std::size_t exponent_digits = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      ++at;
      ++exponent_digits;
    }
    if (exponent_digits == 0) return std::nullopt;
  }
  if (at != text.size()) return std::nullopt;
  // from_chars takes no plus sign.
  const std::size_t first = text[0] == '+' ? 1 : 0;
  double number = 0;
  const auto [end, error] =
      std::from_chars(text.data() + first, text.data() + text.size(), number);
  // Good form does not mean in range: "1e999" passes the checks above and is refused here.
  if (error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return number;
}

std::optional<SettingLine> ReadSettingLine(std::string_view line) {
  SettingLine setting;
  std::size_t at = 0;
  SkipBlanks(line, at);
  const std::string_view first = TakeWord(line, at);
  if (first.empty() || first.starts_with("//")) return std::nullopt;
  const auto is = [&](std::string_view word) {
    if (first.size() != word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
      if (UpperAscii(first[i]) != word[i]) return false;
    }
    return true;
  };
  if (is("SET") || is("SETA")) {
    setting.command =
        first.size() == 3 ? SettingCommand::kSet : SettingCommand::kSeta;
    if (at == line.size() || !IsBlank(line[at])) return std::nullopt;
    SkipBlanks(line, at);
    setting.name = TakeWord(line, at);
  } else {
    setting.command = SettingCommand::kBare;
    setting.name = first;
  }
  if (setting.name.empty() || setting.name.find("//") != std::string::npos) {
    return std::nullopt;
  }
  if (at == line.size() || !IsBlank(line[at])) return std::nullopt;
  SkipBlanks(line, at);
  // In set gamma "0.8" the opening quote is at 10 and the closing one at 14, so value_at is 11,
  // the value has 14 - 10 - 1 = 3 characters, and the cursor goes on at 15.
  if (at < line.size() && line[at] == '"') {
    setting.quoted = true;
    const std::size_t close = line.find('"', at + 1);
    if (close == std::string_view::npos) return std::nullopt;
    setting.value_at = at + 1;
    setting.value = line.substr(at + 1, close - at - 1);
    at = close + 1;
  } else {
    setting.value_at = at;
    setting.value = TakeWord(line, at);
  }
  SkipBlanks(line, at);
  // TakeWord stops at a quote or a ";", so one that follows the value is still ahead of the cursor
  // and refuses the line, as a further word does.
  if (at != line.size()) return std::nullopt;
  const auto number = EngineNumber(setting.value);
  if (!number) return std::nullopt;
  setting.number = *number;
  return setting;
}

std::optional<std::string_view> VariableSetIn(const EngineFacts& engine,
                                              const SettingLine& setting) {
  if (!TakesCommand(engine, setting.command)) return std::nullopt;
  return OwnVariableName(engine, setting.name);
}

bool IsWriteBack(const EngineFacts& engine, const SettingLine& setting) {
  return setting.quoted && setting.command == engine.write_back_command;
}

std::string WithValue(std::string_view line, const SettingLine& setting,
                      std::string_view value) {
  // The cut is made at the value's own characters, so quotes and spacing around it survive. The
  // new value goes in unchecked.
  std::string edited(line.substr(0, setting.value_at));
  edited.append(value);
  edited.append(line.substr(setting.value_at + setting.value.size()));
  return edited;
}

bool MentionsName(std::string_view line, std::string_view name) {
  if (name.empty()) return false;
  for (std::size_t at = line.find(name); at != std::string_view::npos;
       at = line.find(name, at + 1)) {
    // For "gamma" in "vid_gamma gamma", the hit at 4 has "_" before it and is passed over; the
    // search resumes at 5 and accepts the hit at 10.
    const bool before = at > 0 && IsNameCharacter(line[at - 1]);
    const std::size_t end = at + name.size();
    const bool after = end < line.size() && IsNameCharacter(line[end]);
    if (!before && !after) return true;
  }
  return false;
}

}  // namespace lumafix
