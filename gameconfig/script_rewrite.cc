#include "gameconfig/script_rewrite.h"

#include <string>

#include "driver/console.h"
#include "driver/directory.h"
#include "driver/dos_name.h"
#include "driver/files.h"
#include "driver/number.h"
#include "driver/text_input.h"
#include "driver/transaction.h"
#include "gameconfig/script_backup.h"
#include "gameconfig/script_files.h"
#include "settings/settings.h"

namespace lumafix {

namespace {

// What one script's rewrite found.
struct Filtered {
  // What was written is the script byte for byte (a script a run with
  // these settings made already).
  bool unchanged = false;
  // The script is its backup with only lumafix's changes.
  bool backup_holds_script = false;
};

// Writes into `script`, gives it the mode and owner of the script it
// replaces, writes it through to the disk and closes it: the lines of
// `source` (none when it is empty) that the filter keeps (JudgeLine, for
// `gl_modulate` and `own_modulate_word`), then `appended`,
// each line with the line end of the script read. Compares the source with
// its backup `backup` ("" for none) on the way.
Filtered WriteFilteredScript(const Directory& directory,
                             const std::string& source,
                             const std::string& backup, File& script,
                             const std::vector<std::string>& appended,
                             double gl_modulate,
                             const char* own_modulate_word) {
  // Lines written keep the style of the script read: a script whose lines
  // end in LF alone, as the game writes it on Linux, stays that way.
  LineEnd style = LineEnd::kCrLf;
  // Whether the output is the script as it is, so far: every kept line with
  // the line end it had, and the dropped lines only at the end, where they
  // must be what is appended (`tail` holds them).
  bool same = !source.empty();
  std::string tail;
  constexpr std::size_t kMostTail = 4096;
  BackupComparison comparison(directory, source.empty() ? "" : backup);
  if (!source.empty()) {
    // Every byte of a kept line is written as it was read: the game reads
    // past a NUL or a Ctrl-Z, so they end nothing here.
    File old_script = OpenRawTextInput(directory, source);
    bool first_line = true;
    std::string_view line;
    std::string spill;
    // The kept lines go out in large blocks.
    constexpr std::size_t kBlock = 1 << 20;
    std::string block;
    block.reserve(kBlock + 256);
    while (NextLine(old_script, line, spill)) {
      const LineEnd end = LastLineEnd(old_script);
      if (first_line && end == LineEnd::kLf) style = LineEnd::kLf;
      first_line = false;
      const LineVerdict verdict =
          JudgeLine(line, gl_modulate, own_modulate_word);
      comparison.Take(line, verdict.some_run_drops);
      if (verdict.kept) {
        same = same && tail.empty() && end == style;
        block.append(line).append(LineEndText(style));
        if (block.size() >= kBlock) {
          WriteText(script, block);
          block.clear();
        }
      } else if (same) {
        tail.append(line).append(end == LineEnd::kNone ? "" : LineEndText(end));
        same = tail.size() <= kMostTail;
      }
    }
    WriteText(script, block);
    CloseFile(old_script);
  }
  std::string appended_text;
  for (const std::string& line : appended) {
    appended_text.append(line).append(LineEndText(style));
  }
  WriteText(script, appended_text);
  if (!source.empty()) KeepOwnerAndMode(script, directory, source);
  SyncFile(script);
  CloseFile(script);
  return {same && tail == appended_text, comparison.Matches()};
}

// q2pro on Windows reads and saves q2config.cfg in place of config.cfg.
constexpr bool kQ2proSavesToQ2config =
#ifdef _WIN32
    true;
#else
    false;
#endif

bool IsSettingsScript(const EngineFacts& engine, std::string_view base) {
  return base == engine.settings_script;
}

}  // namespace

ScriptReport RewriteConfigScripts(Transaction& transaction,
                                  Directory& directory,
                                  const Settings& settings,
                                  const EngineFacts& engine, unsigned step) {
  ScriptReport report;
  report.written = EngineSettings(engine, settings);
  std::vector<std::string> lines;
  for (const EngineSetting& setting : report.written) {
    lines.push_back(ScriptLine(engine, setting));
  }
  std::vector<StagedChange> backups;
  std::vector<StagedChange> scripts;
  for (const char* base : kScriptBases) {
    RemoveLeftovers(directory, base);
    const ScriptFiles files = FilesOf(directory, base);
    (std::string_view(base) == "CONFIG" ? report.config : report.autoexec) =
        files.script;
    const bool settings_script = IsSettingsScript(engine, base);
    if (settings_script) report.settings_script = files.script;
    // A missing script is not made, and its backup is left alone; only the
    // settings script gets one with the new values.
    if (!files.exists && !settings_script) continue;
    transaction.AddTemporary(directory, files.new_script);
    File output = OpenTextOutput(directory, files.new_script);
    const Filtered filtered = WriteFilteredScript(
        directory, files.exists ? files.script : "", files.backup, output,
        settings_script ? lines : std::vector<std::string>{},
        settings.gl_modulate,
        settings_script ? engine.own_modulate_word : nullptr);
    // The backup keeps the player's script from before lumafix's first
    // change for as long as the player has not changed the script since:
    // trying one setting after another, or a run stopped after the scripts
    // changed and run again, never backs up lumafix's own script.
    if (files.exists && !filtered.backup_holds_script) {
      // The backup is a copy of the script as it is now, a file of its own
      // on the disk before it replaces the old backup in one step; the
      // script is never away from its name.
      transaction.AddTemporary(directory, files.new_backup);
      CopyToNewFile(directory, files.script, files.new_backup);
      backups.push_back({&directory,
                         StagedChange::How::kReplace,
                         files.new_backup,
                         files.backup,
                         0,
                         {},
                         step});
    }
    if (!files.exists && !files.has_backup) {
      // The script is made where the player had none: an empty backup
      // says so, and an undo takes both away. (A backup already there is
      // an older one's, and stays as it is.)
      transaction.AddTemporary(directory, files.new_backup);
      File empty = OpenTextOutput(directory, files.new_backup);
      SyncFile(empty);
      CloseFile(empty);
      backups.push_back({&directory,
                         StagedChange::How::kInstall,
                         files.new_backup,
                         files.backup,
                         0,
                         {},
                         step});
    }
    if (filtered.unchanged) {
      DeleteOwnIfPresent(directory, files.new_script);
      continue;
    }
    report.changed.push_back(files.script);
    scripts.push_back({&directory,
                       files.exists ? StagedChange::How::kReplace
                                    : StagedChange::How::kInstall,
                       files.new_script,
                       files.script,
                       0,
                       {},
                       step});
  }
  // Both backups first, then both scripts: the scripts change as close
  // together as two renames can, and each only once its backup holds it.
  for (std::vector<StagedChange>* changes : {&backups, &scripts}) {
    for (StagedChange& change : *changes) transaction.Stage(std::move(change));
  }
  return report;
}

void ReportConfigScripts(const ScriptReport& report,
                         const EngineFacts& engine) {
  EndLine();
  std::string line = report.config + " and " + report.autoexec + " updated";
  if (IsPort(engine)) {
    // A port's player learns which of the files changed; the original's
    // run keeps its one line.
    if (report.changed.empty()) {
      line = report.settings_script + " holds these settings already";
    } else {
      line = report.changed.front();
      if (report.changed.size() > 1) line += " and " + report.changed.back();
      line += " updated";
    }
    line += std::string(" for ") + engine.name;
  }
  PrintText(line + ".");
  EndLine();
  EndLine();
}

void ReportEngineSettings(const ScriptReport& report,
                          const EngineFacts& engine) {
  if (!IsPort(engine)) return;
  std::string line = std::string(engine.name) + ":";
  for (std::size_t i = 0; i < report.written.size(); ++i) {
    line += (i == 0 ? " " : ", ") + report.written[i].name + " " +
            BareNumberText(report.written[i].number);
  }
  PrintText(line + " in " + report.settings_script);
  EndLine();
  if (engine.engine == Quake2Engine::kQ2pro && kQ2proSavesToQ2config) {
    PrintText("q2pro saves what it reads from " + report.settings_script +
              " in its own q2config.cfg.");
    EndLine();
  }
}

void CheckConfigScripts(const Directory& directory, const EngineFacts& engine) {
  for (const char* base : kScriptBases) {
    const ScriptFiles files = FilesOf(directory, base);
    if (!files.exists && !IsSettingsScript(engine, base)) continue;
    CheckLeftovers(directory, files);
    if (!files.exists) {
      CheckCreatable(directory, files.script);
      // and the empty backup that says it was made
      if (!files.has_backup) CheckCreatable(directory, files.backup);
      continue;
    }
    // The script is read, then replaced.
    File script = OpenTextInput(directory, files.script);
    CloseFile(script);
    CheckRenamable(directory, files.script);
    if (files.has_backup) {
      CheckRenamable(directory, files.backup);
    } else {
      // Something the search does not report (a hidden or system file, a
      // directory, a FIFO) holds the backup's name.
      CheckCreatable(directory, files.backup);
    }
  }
}

std::optional<std::string> ScriptRefusal(const Directory& directory) {
  const std::vector<std::string> names = {"CONFIG.CFG", "CONFIG.LMF",
                                          "AUTOEXEC.CFG", "AUTOEXEC.LMF"};
  if (auto refusal = SpellingsRefusal(directory, names)) return refusal;
  // A link replaced would be gone, and its backup would be the link.
  for (const std::string& name : names) {
    if (auto refusal = LinkRefusal(directory, name)) return refusal;
  }
  return std::nullopt;
}

}  // namespace lumafix
