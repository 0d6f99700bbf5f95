#include "gameconfig/script_undo.h"

#include <algorithm>

#include "driver/console.h"
#include "driver/directory.h"
#include "driver/dos_name.h"
#include "driver/files.h"
#include "driver/printable_name.h"
#include "driver/run_error.h"
#include "driver/system_paths.h"
#include "driver/transaction.h"
#include "driver/user_folders.h"
#include "driver/word_list.h"
#include "gameconfig/script_backup.h"
#include "gameconfig/script_files.h"
#include "gameconfig/undo_record.h"
#include "settings/quake2_engine.h"

namespace lumafix {

namespace {

// The undo of the game folder's script `files`, which does nothing yet.
ScriptUndo UndoOfScript(Directory& here, const ScriptFiles& files) {
  ScriptUndo undo;
  undo.directory = &here;
  undo.script = files.script;
  undo.backup = files.backup;
  undo.shown = files.script;
  undo.temporary = files.new_script;
  return undo;
}

// The game folder's script of `base`, as a file a version without a record
// put back by its files alone.
ScriptUndo PlanWithoutRecord(Directory& here, const char* base) {
  const ScriptFiles files = FilesOf(here, base);
  ScriptUndo undo = UndoOfScript(here, files);
  const LumafixLines lumafix(nullptr, base);
  if (!files.exists) {
    // A backup without its script is the player's to keep (a run never
    // takes a script away), but for the empty one of a script lumafix
    // made, whose removal an undo stopped half-way.
    if (files.has_backup && IsEmptyBackup(here, files.backup)) {
      undo.what = ScriptUndo::What::kDropEmptyBackup;
    }
  } else if (files.has_backup &&
             BackupHoldsScript(here, files.script, files.backup, lumafix)) {
    if (IsEmptyBackup(here, files.backup)) {
      undo.what = ScriptUndo::What::kRemove;
      undo.empty_backup = true;
    } else {
      undo.what = ScriptUndo::What::kRestore;
    }
  } else if (files.has_backup) {
    undo.what = ScriptUndo::What::kLeftChanged;
  }
  return undo;
}

// The recorded engines that save their settings into the game folder's
// file `name` when they quit.
std::vector<Quake2Engine> SaversOf(std::string_view name,
                                   const UndoRecord& record,
                                   const UserFolders& folders) {
  std::vector<Quake2Engine> savers;
  for (const Quake2Engine engine : record.Engines()) {
    const SavedConfig saves = SavedConfigs(FactsOf(engine), folders).front();
    if (saves.folder.empty() && SameNameIgnoringCase(saves.name, name)) {
      savers.push_back(engine);
    }
  }
  return savers;
}

ScriptUndo PlanWithRecord(Directory& here, const char* base,
                          const UndoRecord& record,
                          const UserFolders& folders) {
  const ScriptFiles files = FilesOf(here, base);
  ScriptUndo undo = UndoOfScript(here, files);
  // Every engine recorded reads the game folder's scripts. In a config an
  // engine saves its settings in, that engine's values come first: a value
  // it writes back there is its own, whoever's line it took it from.
  const std::vector<Quake2Engine> savers =
      SaversOf(files.script, record, folders);
  undo.engines = savers;
  for (const Quake2Engine engine : record.Engines()) {
    if (std::find(undo.engines.begin(), undo.engines.end(), engine) ==
        undo.engines.end()) {
      undo.engines.push_back(engine);
    }
  }
  const LumafixLines lumafix(&record, base);
  const bool made = record.Made(base);
  const bool empty_backup =
      files.has_backup && IsEmptyBackup(here, files.backup);
  if (!files.exists) {
    if (made && empty_backup) undo.what = ScriptUndo::What::kDropEmptyBackup;
    return undo;
  }
  if (made && BackupHoldsScript(here, files.script, "", lumafix)) {
    undo.what = ScriptUndo::What::kRemove;
    undo.empty_backup = empty_backup;
    return undo;
  }
  if (!made && files.has_backup &&
      BackupHoldsScript(here, files.script, files.backup, lumafix)) {
    // The backup's lines are the player's own. Made before lumafix's first
    // change, it is put back as it is: a value there that a run wrote too
    // is the player's all the same. Made after a run, its values that a
    // run wrote are set back, and every other value there of a recorded
    // variable is one the player chose since.
    undo.what = ScriptUndo::What::kRestore;
    if (!record.Backed(base)) {
      undo.engines.clear();
      return undo;
    }
    undo.savers = undo.engines;
    undo.values = RestoreValues(here, files.backup, undo.engines, undo.savers,
                                record, nullptr);
    return undo;
  }
  undo.savers = savers;
  undo.values = RestoreValues(here, files.script, undo.engines, undo.savers,
                              record, nullptr);
  if (files.has_backup && !(made && empty_backup)) {
    undo.what = ScriptUndo::What::kLeftChanged;
  } else if (made) {
    // An older version's empty backup goes with the record, which replaces
    // it as the mark: left alone, it would mark the player's script as one
    // lumafix made to the next undo.
    undo.what = ScriptUndo::What::kLeftChanged;
    undo.empty_backup = empty_backup;
    if (!empty_backup) undo.backup.clear();
  } else if (undo.values.changes()) {
    undo.what = ScriptUndo::What::kEdit;
  }
  return undo;
}

// The configs the recorded engines save their settings in, but for the
// game folder's scripts.
void PlanSavedConfigs(Directory& here, const UndoRecord& record,
                      const UserFolders& folders, ScriptsUndoPlan& plan) {
  std::vector<std::string> seen;
  for (const Quake2Engine engine : record.Engines()) {
    const std::vector<SavedConfig> configs =
        SavedConfigs(FactsOf(engine), folders);
    for (const SavedConfig& config : configs) {
      ScriptUndo undo;
      undo.engines = {engine};
      // It writes into the first of its places that applies.
      if (config.folder == configs.front().folder) undo.savers = {engine};
      if (config.folder.empty()) {
        if (ScriptBaseOf(config.name)) continue;
        const std::string name = here.NameOnDisk(config.name);
        if (name.empty() ||
            std::find(seen.begin(), seen.end(), name) != seen.end()) {
          continue;
        }
        seen.push_back(name);
        undo.directory = &here;
        undo.script = name;
        undo.shown = name;
        undo.temporary = WithEndingSpelledLike(name, "LM$");
      } else {
        const std::string path = JoinPath(config.folder, config.name);
        if (std::find(seen.begin(), seen.end(), path) != seen.end()) continue;
        seen.push_back(path);
        undo.shown = ShownUserPath(path, folders);
        undo.outside = true;
        const PathKind kind = KindOfPath(path);
        if (kind == PathKind::kLink ? !IsRegularFilePath(path)
                                    : kind != PathKind::kRegular) {
          continue;
        }
        if (kind == PathKind::kLink) undo.what = ScriptUndo::What::kLink;
        plan.folders.push_back(Directory::Read(config.folder));
        undo.directory = &plan.folders.back();
        // The engines write and find only the lower-case name.
        undo.script = config.name;
        undo.temporary = LowerAscii(WithEndingSpelledLike(config.name, "LM$"));
        undo.planned = FingerprintOf(*undo.directory, undo.script);
      }
      // A link is read, never written through.
      undo.values = RestoreValues(*undo.directory, undo.script, undo.engines,
                                  undo.savers, record, nullptr);
      if (undo.what != ScriptUndo::What::kLink && undo.values.changes()) {
        undo.what = ScriptUndo::What::kEdit;
      }
      if (undo.what == ScriptUndo::What::kLink && !undo.values.changes()) {
        undo.what = ScriptUndo::What::kNothing;
      }
      plan.files.push_back(std::move(undo));
    }
  }
}

// "vid_gamma 1.1, gl1_intensity 2.5" and "r_modulate": the values set back
// and the variables removed.
struct ValueWords {
  std::string set;
  std::string removed;
};

ValueWords WordsOf(const std::vector<RecordedValue>& values) {
  std::vector<std::string> set;
  std::vector<std::string> removed;
  for (const RecordedValue& value : values) {
    if (value.value.empty()) {
      removed.push_back(value.variable);
    } else {
      set.push_back(value.variable + " " + PrintableName(value.value));
    }
  }
  return {ListedWords(set, ", "), ListedWords(removed, " and ")};
}

// The values of `undo` for the player to set by hand.
std::string ByHand(const ScriptUndo& undo) {
  const ValueWords words = WordsOf(undo.values.put_back);
  std::string text;
  if (!words.set.empty()) text = "set " + words.set;
  if (!words.removed.empty()) {
    text +=
        (text.empty() ? "" : ", and ") + std::string("remove ") + words.removed;
  }
  return text;
}

void ReportValues(const ScriptUndo& undo) {
  const ValueWords words = WordsOf(undo.values.put_back);
  if (!words.set.empty()) {
    PrintLine(undo.shown + ": " + words.set + ", as before lumafix.");
  }
  if (!words.removed.empty()) {
    PrintLine(undo.shown + ": " + words.removed +
              " removed (not set before lumafix).");
  }
}

// What the undo keeps of `undo`'s values, and why.
void ReportKept(const ScriptUndo& undo) {
  for (const ValueRestore::Kept& kept : undo.values.kept) {
    ShowDiagnostic(undo.shown + ": " + kept.variable + " " +
                   PrintableName(kept.value) +
                   " is kept, a value set since lumafix (it was " +
                   (kept.before.empty() ? std::string("not set")
                                        : PrintableName(kept.before)) +
                   " before lumafix)");
  }
  // A backup put back holds the player's own lines, as the player had them.
  if (undo.what == ScriptUndo::What::kRestore) return;
  for (const std::string& variable : undo.values.other_lines) {
    ShowDiagnostic(undo.shown + ": a line that sets " + variable +
                   " among other words (an alias, a bind, a \";\") is left "
                   "as it is");
  }
}

}  // namespace

bool ScriptsUndoPlan::Changes() const {
  for (const ScriptUndo& undo : files) {
    switch (undo.what) {
      case ScriptUndo::What::kRestore:
      case ScriptUndo::What::kRemove:
      case ScriptUndo::What::kEdit:
        return true;
      case ScriptUndo::What::kLeftChanged:
        if (undo.values.changes() || undo.empty_backup) return true;
        break;
      case ScriptUndo::What::kNothing:
      case ScriptUndo::What::kDropEmptyBackup:
      case ScriptUndo::What::kLink:
        break;
    }
  }
  return false;
}

ScriptsUndoPlan PlanScriptsUndo(Directory& here, const UndoRecord* record,
                                const UserFolders& folders) {
  ScriptsUndoPlan plan;
  plan.has_record = record != nullptr;
  for (const char* base : kScriptBases) {
    plan.files.push_back(record == nullptr
                             ? PlanWithoutRecord(here, base)
                             : PlanWithRecord(here, base, *record, folders));
  }
  if (record != nullptr) PlanSavedConfigs(here, *record, folders, plan);
  return plan;
}

void CheckScriptsUndo(const Directory& here, const ScriptsUndoPlan& plan) {
  for (const char* base : kScriptBases) {
    const ScriptFiles files = FilesOf(here, base);
    CheckLeftovers(here, files);
    // A directory or a FIFO at the backup's name, which the search does not
    // report, would leave the script with lumafix's lines, unsaid.
    if (!files.has_backup) CheckCreatable(here, files.backup);
  }
  for (const ScriptUndo& undo : plan.files) {
    const Directory& directory = *undo.directory;
    const bool copies =
        undo.what == ScriptUndo::What::kEdit ||
        (undo.what == ScriptUndo::What::kLeftChanged && undo.values.changes());
    switch (undo.what) {
      case ScriptUndo::What::kRestore: {
        // The backup is read (and copied where needed) and takes the
        // script's name, or is removed; the script is replaced.
        File backup = OpenBinaryReadOnly(directory, undo.backup);
        CloseFile(backup);
        CheckRenamable(directory, undo.backup);
        CheckRenamable(directory, undo.script);
        CheckCreatable(directory, undo.temporary);
        break;
      }
      case ScriptUndo::What::kRemove:
        CheckRenamable(directory, undo.script);
        if (undo.empty_backup) CheckRenamable(directory, undo.backup);
        break;
      case ScriptUndo::What::kDropEmptyBackup:
        CheckRenamable(directory, undo.backup);
        break;
      case ScriptUndo::What::kEdit:
      case ScriptUndo::What::kLeftChanged:
        if (undo.empty_backup) CheckRenamable(directory, undo.backup);
        if (!copies) break;
        if (!directory.NameOnDisk(undo.temporary).empty()) {
          CheckRenamable(directory, undo.temporary);
        }
        CheckCreatable(directory, undo.temporary);
        CheckRenamable(directory, undo.script);
        break;
      case ScriptUndo::What::kNothing:
      case ScriptUndo::What::kLink:
        break;
    }
  }
}

std::optional<std::string> ChangedSincePlanned(const ScriptsUndoPlan& plan) {
  for (const ScriptUndo& undo : plan.files) {
    if (!undo.outside || undo.what != ScriptUndo::What::kEdit) continue;
    if (FingerprintOf(*undo.directory, undo.script) != undo.planned) {
      return undo.shown +
             " changed while lumafix read it (a game that is running writes "
             "it when it quits): quit the game, then run lumafix --undo "
             "again";
    }
  }
  return std::nullopt;
}

void StageScriptsUndo(Transaction& transaction, Directory& here,
                      const UndoRecord* record, ScriptsUndoPlan& plan,
                      unsigned step) {
  for (const char* base : kScriptBases) RemoveLeftovers(here, base);
  const auto remove = [&](Directory& directory, const std::string& name) {
    transaction.Stage(
        {&directory, StagedChange::How::kDelete, "", name, 0, {}, step});
  };
  // A copy of `from` as the undo leaves its values, with the marks of
  // `undo.script`, written in full and through to the disk under the
  // temporary name, and the change that gives it the script's name.
  const auto copy = [&](ScriptUndo& undo, const std::string& from) {
    Directory& directory = *undo.directory;
    transaction.AddTemporary(directory, undo.temporary, undo.script);
    File output = OpenTextOutput(directory, undo.temporary);
    RestoreValues(directory, from, undo.engines, {},
                  record != nullptr ? *record : UndoRecord{}, &output);
    KeepOwnerAndMode(output, directory, undo.script);
    SyncFile(output);
    CloseFile(output);
    return StagedChange{&directory,
                        StagedChange::How::kReplace,
                        undo.temporary,
                        undo.script,
                        0,
                        {},
                        step};
  };
  // The game folder's files first, then those outside it.
  for (const bool outside : {false, true}) {
    for (ScriptUndo& undo : plan.files) {
      if (undo.outside != outside) continue;
      Directory& directory = *undo.directory;
      switch (undo.what) {
        case ScriptUndo::What::kRestore:
          if (!undo.values.changes() &&
              SameMarks(directory, undo.backup, undo.script)) {
            // The backup itself takes the script's name, in one step: no
            // new byte is written, and a full disk stops nothing.
            transaction.Stage({&directory,
                               StagedChange::How::kReplace,
                               undo.backup,
                               undo.script,
                               0,
                               {},
                               step});
            break;
          }
          // A copy, so that the marks the player gave the script since (a
          // read-only mark against the game's writes) stay and lumafix's
          // values in the backup are put back; the backup goes once the
          // script holds it.
          transaction.Stage(copy(undo, undo.backup));
          remove(directory, undo.backup);
          break;
        case ScriptUndo::What::kRemove:
          // The script first: stopped between the two, the empty backup
          // that is left tells the next undo that there was no script.
          remove(directory, undo.script);
          if (undo.empty_backup) remove(directory, undo.backup);
          break;
        case ScriptUndo::What::kDropEmptyBackup:
          remove(directory, undo.backup);
          break;
        case ScriptUndo::What::kEdit:
        case ScriptUndo::What::kLeftChanged: {
          if (!undo.values.changes()) {
            if (undo.empty_backup) remove(directory, undo.backup);
            break;
          }
          StagedChange change = copy(undo, undo.script);
          if (undo.outside) {
            // The game may write its config until the last instant: what
            // it wrote stays, and the player hears what to set by hand.
            change.still_wanted = [&undo] {
              if (FingerprintOf(*undo.directory, undo.script) == undo.planned) {
                return true;
              }
              undo.skipped = true;
              return false;
            };
          }
          transaction.Stage(std::move(change));
          // The empty backup goes once the script holds the player's values.
          if (undo.empty_backup) remove(directory, undo.backup);
          break;
        }
        case ScriptUndo::What::kNothing:
        case ScriptUndo::What::kLink:
          break;
      }
    }
  }
}

bool AnySkipped(const ScriptsUndoPlan& plan) {
  return std::any_of(plan.files.begin(), plan.files.end(),
                     [](const ScriptUndo& undo) { return undo.skipped; });
}

void ReportScriptsUndo(const ScriptsUndoPlan& plan) {
  for (const ScriptUndo& undo : plan.files) {
    switch (undo.what) {
      case ScriptUndo::What::kRestore:
        PrintLine(undo.script + " restored from " + undo.backup + ".");
        ReportValues(undo);
        break;
      case ScriptUndo::What::kRemove:
        PrintLine(undo.script + " removed: lumafix had made it.");
        break;
      case ScriptUndo::What::kLeftChanged:
        if (undo.values.changes()) ReportValues(undo);
        ShowDiagnostic(undo.script + " has changed since lumafix wrote it: " +
                       (undo.values.changes()
                            ? "only lumafix's values in it were put "
                              "back"
                            : "it is left as it is") +
                       (undo.backup.empty() || undo.empty_backup
                            ? std::string()
                            : ", and " + undo.backup + " is kept"));
        break;
      case ScriptUndo::What::kEdit:
        if (undo.skipped) {
          ShowDiagnostic(undo.shown +
                         " changed while lumafix put it back (a game that "
                         "is running writes it when it quits): it is left as "
                         "it was written; " +
                         ByHand(undo) +
                         " in it by hand, or quit the game and run lumafix "
                         "--undo again");
          continue;
        }
        ReportValues(undo);
        break;
      case ScriptUndo::What::kLink:
        ShowDiagnostic(undo.shown +
                       " is a link, which lumafix does not write through: " +
                       ByHand(undo) + " in it by hand");
        break;
      case ScriptUndo::What::kDropEmptyBackup:
      case ScriptUndo::What::kNothing:
        break;
    }
    ReportKept(undo);
  }
}

void RemoveSavedConfigLeftovers(const UserFolders& folders) {
  for (const Quake2Engine engine : Engines()) {
    for (const SavedConfig& config : SavedConfigs(FactsOf(engine), folders)) {
      if (config.folder.empty()) continue;
      const std::string temporary =
          LowerAscii(WithEndingSpelledLike(config.name, "LM$"));
      const PathKind kind = KindOfPath(JoinPath(config.folder, temporary));
      if (kind == PathKind::kMissing) continue;
      Directory folder = Directory::Read(config.folder);
      DeleteOwnIfPresent(folder, temporary);
    }
  }
}

}  // namespace lumafix
