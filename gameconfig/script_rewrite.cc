#include "gameconfig/script_rewrite.h"

#include <string>

#include "driver/console.h"
#include "driver/directory.h"
#include "driver/dos_name.h"
#include "driver/files.h"
#include "driver/number.h"
#include "driver/text_input.h"
#include "driver/transaction.h"
#include "driver/user_folders.h"
#include "gameconfig/script_backup.h"
#include "gameconfig/script_files.h"
#include "gameconfig/undo_record.h"
#include "gameconfig/value_watch.h"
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
// `source` (none when it is empty) that the filter keeps (JudgeWords, for
// `gl_modulate`), each with the line end it had,
// then `appended` with the line end of the script's first line. Compares
// the source on the way with its backup `backup` ("" for a script lumafix
// made; nothing where there is none to compare with), by `lumafix`'s rule.
Filtered WriteFilteredScript(const Directory& directory,
                             const std::string& source,
                             const std::optional<std::string>& backup,
                             File& script,
                             const std::vector<std::string>& appended,
                             double gl_modulate, const LumafixLines& lumafix,
                             const LineLimits& limits, ValueWatch* script_watch,
                             ValueWatch* backup_watch) {
  // Lines written keep the style of the script read: a script whose lines
  // end in LF alone, as the game writes it on Linux, stays that way.
  LineEnd style = LineEnd::kCrLf;
  // Whether the output is the script as it is, so far: every kept line with
  // the line end it had, and the dropped lines only at the end, where they
  // must be what is appended (`tail` holds them).
  bool same = !source.empty();
  std::string tail;
  constexpr std::size_t kMostTail = 4096;
  bool compared = false;
  if (!source.empty()) {
    std::optional<BackupComparison> comparison;
    if (backup) {
      comparison.emplace(directory, *backup, lumafix, limits, backup_watch);
    }
    // Every byte of a kept line is written as it was read: the game reads
    // past a NUL or a Ctrl-Z, so they end nothing here.
    ScriptLines lines(directory, source, limits);
    bool first_line = true;
    // The kept lines go out in large blocks.
    constexpr std::size_t kBlock = 1 << 20;
    std::string block;
    while (lines.Next()) {
      const LineEnd end = lines.end();
      if (first_line && end == LineEnd::kLf) style = LineEnd::kLf;
      first_line = false;
      const LineVerdict verdict = JudgeWords(lines.words(), gl_modulate);
      if (comparison) comparison->Take(lines);
      if (script_watch != nullptr && lines.whole() &&
          lines.words().found != 0) {
        script_watch->Take(lines.text(), lines.words().found);
      }
      // A last line without a line end is given one.
      const std::string_view end_text =
          LineEndText(end == LineEnd::kNone ? style : end);
      if (verdict.kept) {
        same = same && tail.empty() && end != LineEnd::kNone;
        if (lines.whole()) {
          block.append(lines.text()).append(end_text);
        } else {
          WriteText(script, block);
          block.clear();
          lines.WriteTo(script);
          block.append(end_text);
        }
        if (block.size() >= kBlock) {
          WriteText(script, block);
          block.clear();
        }
      } else if (same) {
        same = lines.whole();
        tail.append(lines.text())
            .append(end == LineEnd::kNone ? "" : LineEndText(end));
        same = same && tail.size() <= kMostTail;
      }
    }
    WriteText(script, block);
    lines.Close();
    compared = comparison && comparison->Matches();
  }
  std::string appended_text;
  for (const std::string& line : appended) {
    appended_text.append(line).append(LineEndText(style));
  }
  WriteText(script, appended_text);
  if (!source.empty()) KeepOwnerAndMode(script, directory, source);
  SyncFile(script);
  CloseFile(script);
  return {same && tail == appended_text, compared};
}

bool IsSettingsScript(const EngineFacts& engine, std::string_view base) {
  return base == engine.settings_script;
}

}  // namespace

ScriptReport RewriteConfigScripts(
    Transaction& transaction, Directory& directory, const Settings& settings,
    const EngineFacts& engine, unsigned step, const UndoRecord* old_record,
    UndoRecord& record, LineLimits limits, ScriptWatches* watches) {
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
    // A script lumafix made is compared with nothing: it holds only
    // lumafix's lines for as long as the player has not changed it.
    const bool made =
        !files.exists || IsMadeScript(directory, files, base, old_record);
    transaction.AddTemporary(directory, files.new_script, files.script);
    File output = OpenTextOutput(directory, files.new_script);
    const Filtered filtered = WriteFilteredScript(
        directory, files.exists ? files.script : "",
        made               ? std::optional<std::string>("")
        : files.has_backup ? std::optional<std::string>(files.backup)
                           : std::nullopt,
        output, settings_script ? lines : std::vector<std::string>{},
        settings.gl_modulate, LumafixLines(old_record, base), limits,
        watches != nullptr ? &watches->Script(base) : nullptr,
        watches != nullptr ? &watches->Backup(base) : nullptr);
    if (watches != nullptr && files.exists) {
      watches->Found(base, made, filtered.backup_holds_script);
    }
    if (made) {
      record.AddMade(base);
    }
    // The backup keeps the player's script from before lumafix's first
    // change for as long as the player has not changed the script since:
    // trying one setting after another, or a run stopped after the scripts
    // changed and run again, never backs up lumafix's own script.
    if (files.exists && !filtered.backup_holds_script) {
      // The player's script now: no longer one lumafix made. Backed up
      // after an earlier run wrote to the folder, it holds the values the
      // player chose since where it holds no run's.
      record.RemoveMade(base);
      if (!record.written.empty()) {
        record.AddBacked(base);
      } else {
        record.RemoveBacked(base);
      }
      // The backup is a copy of the script as it is now, a file of its own
      // on the disk before it replaces the old backup in one step; the
      // script is never away from its name.
      transaction.AddTemporary(directory, files.new_backup, files.script);
      CopyToNewFile(directory, files.script, files.new_backup);
      backups.push_back({&directory,
                         files.has_backup ? StagedChange::How::kReplace
                                          : StagedChange::How::kInstall,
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
  // together as two renames can, and each only once its backup holds it,
  // on the disk too (a power cut may keep a later rename and lose an
  // earlier one).
  for (std::vector<StagedChange>* changes : {&backups, &scripts}) {
    for (StagedChange& change : *changes) transaction.Stage(std::move(change));
    if (changes == &backups) transaction.StageSyncPoint();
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
  PrintLine(line + ".");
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
  PrintLine(line + " in " + report.settings_script);
  // An engine that saves its settings in a config of its own in the game
  // folder, which lumafix does not rewrite (q2pro on Windows, its
  // q2config.cfg).
  const SavedConfig saves = SavedConfigs(engine, ReadUserFolders()).front();
  if (saves.folder.empty() &&
      !SameNameIgnoringCase(saves.name, report.config) &&
      !SameNameIgnoringCase(saves.name, report.autoexec)) {
    PrintText(std::string(engine.name) + " saves what it reads from " +
              report.settings_script + " in its own " + saves.name + ".");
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
  const std::vector<std::string> names = {
      "CONFIG.CFG", "CONFIG.LMF", "AUTOEXEC.CFG", "AUTOEXEC.LMF", kRecordName};
  if (auto refusal = SpellingsRefusal(directory, names)) return refusal;
  // A link replaced would be gone, and its backup would be the link.
  for (const std::string& name : names) {
    if (auto refusal = LinkRefusal(directory, name)) return refusal;
  }
  return std::nullopt;
}

}  // namespace lumafix
