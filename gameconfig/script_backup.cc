#include "gameconfig/script_backup.h"

#include "driver/directory.h"
#include "driver/run_error.h"
#include "gameconfig/line_filter.h"
#include "gameconfig/player_values.h"
#include "gameconfig/script_files.h"
#include "gameconfig/setting_line.h"
#include "gameconfig/undo_record.h"

namespace lumafix {

namespace {

// Whatever the settings: only some_run_drops is read.
constexpr double kAnyModulate = 1;

bool SomeRunDrops(const ScriptLines& line) {
  return JudgeWords(line.words(), kAnyModulate).some_run_drops;
}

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

bool IsRecordedRunLine(const UndoRecord& record, std::string_view line) {
  // An editor may take the blanks off a line's end, the one that ends the
  // original's lines too: the line still holds lumafix's value.
  const auto trimmed = [](std::string_view text) {
    const std::size_t end = text.find_last_not_of(" \t");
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
  return record.Wrote(engine, variable, setting.number) &&
         (IsRecordedRunLine(record, line) ||
          (IsWriteBack(FactsOf(engine), setting) && setting.name == variable));
}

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
    if (line.text() == run_line) return true;
  }
  return engine_rewrites_ && IsRecordedWriteBack(*record_, line.text());
}

BackupComparison::BackupComparison(const Directory& directory,
                                   const std::string& backup,
                                   const LumafixLines& lumafix,
                                   LineLimits limits, ValueWatch* watch)
    : lumafix_(lumafix), watch_(watch) {
  matches_ = true;
  if (backup.empty()) return;
  matches_ = false;
  if (directory.NameOnDisk(backup).empty()) return;
  try {
    backup_.emplace(directory, backup, limits);
    matches_ = true;
    NextBackupLine();
  } catch (const RunError&) {
    // An unreadable backup (another user's, say) is replaced as one that
    // differs would be; the rename over it is checked before any change.
  }
}

bool BackupComparison::NextBackupLine() {
  have_line_ = backup_->Next();
  // Only a line with one of the filter's words sets what lumafix sets.
  if (have_line_ && watch_ != nullptr && backup_->whole() &&
      backup_->words().found != 0) {
    watch_->Take(backup_->text(), backup_->words().found);
  }
  return have_line_;
}

void BackupComparison::Take(ScriptLines& line) {
  if (!matches_) return;
  // The backup's own line first, then a line of lumafix's in the script,
  // then one of the backup's the script lacks that a run drops.
  for (;;) {
    if (have_line_ && line.SameBytes(*backup_)) {
      NextBackupLine();
      return;
    }
    if (lumafix_.IsLumafixs(line)) return;
    if (!have_line_ || !SomeRunDrops(*backup_)) break;
    NextBackupLine();
  }
  matches_ = false;
}

bool BackupComparison::Matches() {
  if (!matches_) return false;
  while (have_line_) {
    if (!SomeRunDrops(*backup_)) {
      matches_ = false;
      break;
    }
    NextBackupLine();
  }
  if (backup_) backup_->Close();
  return matches_;
}

bool BackupHoldsScript(const Directory& directory, const std::string& script,
                       const std::string& backup, const LumafixLines& lumafix,
                       LineLimits limits) {
  BackupComparison comparison(directory, backup, lumafix, limits);
  ScriptLines lines(directory, script, limits);
  while (lines.Next()) comparison.Take(lines);
  lines.Close();
  return comparison.Matches();
}

bool IsMadeScript(const Directory& directory, const ScriptFiles& files,
                  std::string_view base, const UndoRecord* record) {
  if (record != nullptr) return record->Made(base);
  return files.has_backup && IsEmptyBackup(directory, files.backup);
}

std::optional<std::string> PlayersScript(const Directory& directory,
                                         std::string_view base,
                                         const UndoRecord* record) {
  const ScriptFiles files = FilesOf(directory, base);
  if (!files.exists || IsMadeScript(directory, files, base, record)) {
    return std::nullopt;
  }
  if (files.has_backup &&
      BackupHoldsScript(directory, files.script, files.backup,
                        LumafixLines(record, base))) {
    return files.backup;
  }
  return files.script;
}

bool IsEmptyBackup(const Directory& directory, const std::string& backup) {
  File file = OpenBinaryReadOnly(directory, backup);
  const bool empty = FileLength(file) == 0;
  CloseFile(file);
  return empty;
}

}  // namespace lumafix
