/*
 * Tells lumafix's script lines from the player's, by the filter's words where the folder has no
 * record, else by rebuilding each recorded value's line with ScriptLine and comparing.
 * LumafixLines rebuilds those lines once, when constructed, while IsRecordedRunLine does so on
 * each call and forgives blanks at the end.
 */
#include "gameconfig/lumafix_lines.h"

#include "gameconfig/line_filter.h"
#include "gameconfig/setting_line.h"
#include "gameconfig/undo_record.h"

namespace lumafix {

namespace {

// True when `line` is an engine's own write-back of a value a run wrote.
bool IsRecordedWriteBack(const UndoRecord& record, std::string_view line) {
  const auto setting = ReadSettingLine(line);
  if (!setting) return false;
  for (const Quake2Engine engine : record.Engines()) {
    const EngineFacts& facts = FactsOf(engine);
    if (!IsWriteBack(facts, *setting)) continue;
    const auto variable = VariableSetIn(facts, *setting);
    if (variable && record.Wrote(engine, *variable, setting->number)) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool SomeRunDrops(const ScriptLines& line) {
  // Whatever the settings: only some_run_drops is read.
  constexpr double kAnyModulate = 1;
  // Needs only the gathered words, so it also answers for a line that is not whole.
  return JudgeWords(line.words(), kAnyModulate).some_run_drops;
}

bool IsRecordedRunLine(const UndoRecord& record, std::string_view line) {
  // An editor may take the blanks off a line's end, the one that ends the
  // original's lines too: the line still holds lumafix's value.
  const auto trimmed = [](std::string_view text) {
    const std::size_t end = text.find_last_not_of(" \t");
    // "set vid_gamma 1 " has its last non-blank at index 14, so 15 characters stay; a line of
    // blanks only becomes empty.
    return text.substr(0, end == std::string_view::npos ? 0 : end + 1);
  };
  for (const RecordedValue& value : record.written) {
    const auto number = EngineNumber(value.value);
    if (number &&
        trimmed(ScriptLine(FactsOf(value.engine), {value.variable, *number})) ==
            trimmed(line)) {
      return true;
    }
  }
  return false;
}

bool HoldsValueLumafixWrote(const UndoRecord& record, Quake2Engine engine,
                            std::string_view variable, std::string_view line,
                            const SettingLine& setting) {
  // IsRecordedRunLine accepts a line of any recorded engine and variable; Wrote ties the value to
  // this one.
  return record.Wrote(engine, variable, setting.number) &&
         (IsRecordedRunLine(record, line) ||
          (IsWriteBack(FactsOf(engine), setting) && setting.name == variable));
}

// The record is kept by pointer and must outlive this object; values added to it later get no run
// line here.
LumafixLines::LumafixLines(const UndoRecord* record, std::string_view base)
    : record_(record), engine_rewrites_(base == "CONFIG") {
  if (record_ == nullptr) return;
  for (const RecordedValue& value : record_->written) {
    if (const auto number = EngineNumber(value.value)) {
      run_lines_.push_back(
          ScriptLine(FactsOf(value.engine), {value.variable, *number}));
    }
  }
}

bool LumafixLines::IsLumafixs(const ScriptLines& line) const {
  if (record_ == nullptr) return SomeRunDrops(line);
  if (!line.whole()) return false;
  for (const std::string& run_line : run_lines_) {
    // Exact match: a run's line that lost its end blank does not count here.
    if (line.text() == run_line) return true;
  }
  return engine_rewrites_ && IsRecordedWriteBack(*record_, line.text());
}

}  // namespace lumafix
