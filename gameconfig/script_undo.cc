#include "gameconfig/script_undo.h"

#include "driver/console.h"
#include "driver/directory.h"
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
      // A backup without its script is the player's to keep: a run never
      // takes a script away.
    } else if (files.has_backup &&
               BackupHoldsScript(directory, files.script, files.backup)) {
      undo.what = ScriptUndo::What::kRestore;
    } else if (HoldsOnlyLumafixLines(directory, files.script)) {
      // Made where the player had none; a backup beside it is an older
      // one's, which a run never replaces with such a script.
      undo.what = ScriptUndo::What::kRemove;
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
    CheckLeftovers(directory, FilesOf(directory, kScriptBases[i]));
    switch (plan[i].what) {
      case ScriptUndo::What::kRestore:
        CheckRenamable(directory, plan[i].backup);
        CheckRenamable(directory, plan[i].script);
        break;
      case ScriptUndo::What::kRemove:
        CheckWritableInPlace(directory, plan[i].script);
        CheckRenamable(directory, plan[i].script);
        break;
      case ScriptUndo::What::kNothing:
      case ScriptUndo::What::kLeftChanged:
        break;
    }
  }
}

void StageScriptsUndo(Transaction& transaction, Directory& directory,
                      const std::vector<ScriptUndo>& plan, unsigned step) {
  for (const char* base : kScriptBases) RemoveLeftovers(directory, base);
  for (const ScriptUndo& undo : plan) {
    if (undo.what == ScriptUndo::What::kRestore) {
      transaction.Stage({&directory, StagedChange::How::kReplace, undo.backup,
                         undo.script, 0, {}, step});
    } else if (undo.what == ScriptUndo::What::kRemove) {
      transaction.Stage({&directory, StagedChange::How::kDelete, "",
                         undo.script, 0, {}, step});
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
        ShowDiagnostic(undo.script + " has changed since lumafix wrote it: "
                       "it is left as it is, and " + undo.backup +
                       " is kept");
        break;
      case ScriptUndo::What::kNothing:
        break;
    }
  }
}

}  // namespace lumafix
