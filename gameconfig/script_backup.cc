#include "gameconfig/script_backup.h"

#include "driver/directory.h"
#include "driver/run_error.h"
#include "driver/text_input.h"
#include "gameconfig/line_filter.h"

namespace lumafix {

namespace {

// Whatever the settings: only some_run_drops is read.
constexpr double kAnyModulate = 1;

}  // namespace

BackupComparison::BackupComparison(const Directory& directory,
                                   const std::string& backup) {
  if (backup.empty() || directory.NameOnDisk(backup).empty()) return;
  try {
    backup_.emplace(OpenRawTextInput(directory, backup));
    matches_ = true;
  } catch (const RunError&) {
    // An unreadable backup (another user's, say) is replaced as one that
    // differs would be; the rename over it is checked before any change.
  }
}

bool BackupComparison::NextKeptLine(std::string_view& line) {
  while (NextLine(*backup_, line, spill_)) {
    if (!JudgeLine(line, kAnyModulate).some_run_drops) return true;
  }
  return false;
}

void BackupComparison::Take(std::string_view line, bool some_run_drops) {
  if (!matches_ || some_run_drops) return;
  std::string_view kept;
  matches_ = NextKeptLine(kept) && kept == line;
}

bool BackupComparison::Matches() {
  if (!matches_) return false;
  std::string_view rest;
  matches_ = !NextKeptLine(rest);
  CloseFile(*backup_);
  return matches_;
}

bool BackupHoldsScript(const Directory& directory, const std::string& script,
                       const std::string& backup) {
  BackupComparison comparison(directory, backup);
  File file = OpenRawTextInput(directory, script);
  std::string_view line;
  std::string spill;
  while (NextLine(file, line, spill)) {
    comparison.Take(line, JudgeLine(line, kAnyModulate).some_run_drops);
  }
  CloseFile(file);
  return comparison.Matches();
}

void MadeByLumafix::Take(std::string_view line) {
  if (!only_lumafix_lines_) return;
  only_lumafix_lines_ = IsLumafixLine(line);
  has_gamma_line_ = has_gamma_line_ || line.starts_with("set vid_gamma");
}

bool HoldsOnlyLumafixLines(const Directory& directory,
                           const std::string& script) {
  File file = OpenRawTextInput(directory, script);
  std::string_view line;
  std::string spill;
  MadeByLumafix made;
  while (NextLine(file, line, spill)) made.Take(line);
  CloseFile(file);
  return made.Holds();
}

}  // namespace lumafix
