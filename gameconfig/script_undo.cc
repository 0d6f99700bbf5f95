#include "gameconfig/script_undo.h"

#include <algorithm>

#include "driver/console.h"
#include "driver/directory.h"
#include "driver/files.h"
#include "driver/transaction.h"
#include "gameconfig/script_backup.h"
#include "gameconfig/script_files.h"

namespace lumafix {

std::vector<ScriptUndo> PlanScriptsUndo(const Directory& directory) {
  std::vector<ScriptUndo> plan;
  for (const char* base : kScriptBases) {
    const ScriptFiles files = FilesOf(directory, base);
    ScriptUndo undo;
    undo.script = files.script;
    undo.backup = files.backup;
    if (!files.exists) {
      // A backup without its script is the player's to keep (a run never
      // takes a script away), but for the empty one of a script lumafix
      // made, whose removal an undo stopped half-way.
      if (files.has_backup && IsEmptyBackup(directory, files.backup)) {
        undo.what = ScriptUndo::What::kDropMarker;
      }
    } else if (files.has_backup &&
               BackupHoldsScript(directory, files.script, files.backup)) {
      undo.what = IsEmptyBackup(directory, files.backup)
                      ? ScriptUndo::What::kRemove
                      : ScriptUndo::What::kRestore;
    } else if (files.has_backup) {
      undo.what = ScriptUndo::What::kLeftChanged;
    }
    plan.push_back(undo);
  }
  return plan;
}

void CheckScriptsUndo(const Directory& directory,
                      const std::vector<ScriptUndo>& plan) {
  for (std::size_t i = 0; i < plan.size(); ++i) {
    const ScriptFiles files = FilesOf(directory, kScriptBases[i]);
    CheckLeftovers(directory, files);
    // A directory or a FIFO at the backup's name, which the search does not
    // report, would leave the script with lumafix's lines, unsaid.
    if (!files.has_backup) CheckCreatable(directory, files.backup);
    switch (plan[i].what) {
      case ScriptUndo::What::kRestore: {
        // The backup is read (and copied where the marks differ) and takes
        // the script's name, or is removed; the script is replaced.
        File backup = OpenBinaryReadOnly(directory, plan[i].backup);
        CloseFile(backup);
        CheckRenamable(directory, plan[i].backup);
        CheckRenamable(directory, plan[i].script);
        break;
      }
      case ScriptUndo::What::kRemove:
        CheckRenamable(directory, plan[i].script);
        CheckRenamable(directory, plan[i].backup);
        break;
      case ScriptUndo::What::kDropMarker:
        CheckRenamable(directory, plan[i].backup);
        break;
      case ScriptUndo::What::kNothing:
      case ScriptUndo::What::kLeftChanged:
        break;
    }
  }
}

namespace {

// Writes the bytes of `from` into the new file `to`, with the marks of
// `marks_of` (its mode and owner, on Windows its attributes), through to
// the disk.
void CopyWithMarksOf(Directory& directory, const std::string& from,
                     const std::string& to, const std::string& marks_of) {
  File input = OpenBinaryReadOnly(directory, from);
  File output = OpenTextOutput(directory, to);
  constexpr std::size_t kPiece = 1 << 16;
  const Position length = FileLength(input);
  for (Position at = 1; at <= length; at += kPiece) {
    const std::vector<std::uint8_t> piece = ReadBytes(
        input, at,
        static_cast<std::size_t>(std::min<Position>(kPiece, length - at + 1)));
    WriteText(output,
              std::string_view(reinterpret_cast<const char*>(piece.data()),
                               piece.size()));
  }
  CloseFile(input);
  KeepOwnerAndMode(output, directory, marks_of);
  SyncFile(output);
  CloseFile(output);
}

}  // namespace

void StageScriptsUndo(Transaction& transaction, Directory& directory,
                      const std::vector<ScriptUndo>& plan, unsigned step) {
  for (const char* base : kScriptBases) RemoveLeftovers(directory, base);
  const auto remove = [&](const std::string& name) {
    transaction.Stage(
        {&directory, StagedChange::How::kDelete, "", name, 0, {}, step});
  };
  for (std::size_t i = 0; i < plan.size(); ++i) {
    const ScriptUndo& undo = plan[i];
    switch (undo.what) {
      case ScriptUndo::What::kRestore: {
        if (SameMarks(directory, undo.backup, undo.script)) {
          // The backup itself takes the script's name, in one step: no new
          // byte is written, and a full disk stops nothing.
          transaction.Stage({&directory, StagedChange::How::kReplace,
                             undo.backup, undo.script, 0, {}, step});
          break;
        }
        // A copy, so that the marks the player gave the script since (a
        // read-only mark against the game's writes) stay; the backup goes
        // once the script holds it.
        const std::string copy = FilesOf(directory, kScriptBases[i]).new_script;
        transaction.AddTemporary(directory, copy, undo.script);
        CopyWithMarksOf(directory, undo.backup, copy, undo.script);
        transaction.Stage({&directory,
                           StagedChange::How::kReplace,
                           copy,
                           undo.script,
                           0,
                           {},
                           step});
        remove(undo.backup);
        break;
      }
      case ScriptUndo::What::kRemove:
        // The script first: stopped between the two, the empty backup that
        // is left tells the next undo that there was no script.
        remove(undo.script);
        remove(undo.backup);
        break;
      case ScriptUndo::What::kDropMarker:
        remove(undo.backup);
        break;
      case ScriptUndo::What::kNothing:
      case ScriptUndo::What::kLeftChanged:
        break;
    }
  }
}

void ReportScriptsUndo(const std::vector<ScriptUndo>& plan) {
  for (const ScriptUndo& undo : plan) {
    switch (undo.what) {
      case ScriptUndo::What::kRestore:
        PrintText(undo.script + " restored from " + undo.backup + ".");
        EndLine();
        break;
      case ScriptUndo::What::kRemove:
        PrintText(undo.script + " removed: lumafix had made it.");
        EndLine();
        break;
      case ScriptUndo::What::kLeftChanged:
        ShowDiagnostic(undo.script +
                       " has changed since lumafix wrote it: "
                       "it is left as it is, and " +
                       undo.backup + " is kept");
        break;
      case ScriptUndo::What::kDropMarker:
      case ScriptUndo::What::kNothing:
        break;
    }
  }
}

}  // namespace lumafix
