// A script line that sets one variable, as the Quake 2 engines read it: one
// command alone on its line, "set NAME VALUE", q2pro's "seta NAME VALUE" or
// the original's bare "NAME VALUE", the value quoted or not, blanks (spaces
// and tabs) around the words. A line holding anything more (a ";", a "//"
// after the command, an alias, a fourth word) sets nothing here: what it
// does is the engine's to tell, and lumafix leaves it as it is.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "settings/quake2_engine.h"

namespace lumafix {

struct SettingLine {
  SettingCommand command = SettingCommand::kSet;
  // The name as written (the engines match it exactly).
  std::string_view name;
  // The value's characters, without its quotes, and where they stand in
  // the line.
  std::string_view value;
  std::size_t value_at = 0;
  bool quoted = false;
  // The number the engines read it as.
  double number = 0;
};

// Values are read as the engines read them, as numbers: ".8", "0.8" and
// "0.800000" are one value. A text longer than this is no value.
inline constexpr std::size_t kMostValueText = 64;

// The line as a setting line, in any engine's form; nothing when it is not
// one, or its value is not a number alone.
std::optional<SettingLine> ReadSettingLine(std::string_view line);

// The number `text` is, as the engines read a value (a decimal with an
// optional sign, point and exponent, nothing else, at most kMostValueText
// characters); nothing otherwise.
std::optional<double> EngineNumber(std::string_view text);

// The variable `setting` sets in `engine`, by its own name (through its
// renames), where the engine takes the line's command; nothing otherwise.
std::optional<std::string_view> VariableSetIn(const EngineFacts& engine,
                                              const SettingLine& setting);

// Whether `setting` is in the form `engine` writes its archived variables
// back in when it quits (`set NAME "VALUE"`, q2pro's `seta`).
bool IsWriteBack(const EngineFacts& engine, const SettingLine& setting);

// `line` with the value of `setting` (read from it) replaced by `value`,
// everything else as it stands.
std::string WithValue(std::string_view line, const SettingLine& setting,
                      std::string_view value);

// True when `name` stands in `line` as a word of its own (not inside a
// longer name), exactly as spelled.
bool MentionsName(std::string_view line, std::string_view name);

}  // namespace lumafix
