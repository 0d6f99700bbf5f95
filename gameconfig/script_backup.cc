#include "gameconfig/script_backup.h"

#include "driver/directory.h"
#include "driver/run_error.h"
#include "gameconfig/line_filter.h"
#include "gameconfig/value_watch.h"
#include "gameconfig/script_files.h"
#include "gameconfig/setting_line.h"
#include "gameconfig/undo_record.h"

namespace lumafix {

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
