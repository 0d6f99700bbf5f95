#include "app/undo_sequence.h"

#include "datafile/data_file.h"
#include "driver/console.h"
#include "driver/directory.h"
#include "driver/files.h"
#include "driver/system_paths.h"
#include "driver/transaction.h"
#include "gameconfig/script_rewrite.h"
#include "gameconfig/script_undo.h"
#include "palette/archive_slot.h"
#include "palette/game_editions.h"
#include "palette/game_profile.h"
#include "palette/own_archive.h"
#include "palette/patch_palette.h"
#include "settings/game.h"
#include "settings/renderer_patch.h"
#include "settings/settings.h"

namespace lumafix {

namespace {

// The settings the last run saved, which name the game it changed; the
// refusal's line when they cannot be had.
std::optional<std::string> ReadSavedSettings(const Directory& here,
                                             Settings& settings,
                                             std::optional<OwnArchiveTest>& own) {
  if (FindFile(here, kDataFileName) != kDataFileName) {
    return std::string("Cannot find LUmafix.dat");
  }
  File data = OpenBinaryReadOnly(here, kDataFileName);
  if (IsShorterThanLayout(data)) return std::string(kDamagedDataFile);
  settings = DecodeSettingsBlock(ReadSettingsBlock(data));
  if (auto why = WhyNoPatchPalette(data, settings)) return why;
  own.emplace(OwnArchiveTest::ForTemplateIn(data, SelectGameProfile(settings)));
  CloseFile(data);
  return std::nullopt;
}

bool AnyScriptUndone(const std::vector<ScriptUndo>& scripts) {
  for (const ScriptUndo& undo : scripts) {
    if (undo.what == ScriptUndo::What::kRestore ||
        undo.what == ScriptUndo::What::kRemove) {
      return true;
    }
  }
  return false;
}

}  // namespace

ExitCode RunUndoSequence(std::optional<Quake2Engine> engine_option,
                         Step& step) {
  step = Step::kDirectoryCheck;
  std::optional<GameDirectory> entered = EnterGameDirectory();
  if (!entered) return ExitCode::kRefused;
  Directory& here = entered->here;

  step = Step::kSettings;
  Settings settings;
  std::optional<OwnArchiveTest> own;
  if (const auto refusal = ReadSavedSettings(here, settings, own)) {
    RefuseLine(*refusal);
    if (const auto hint =
            AnotherGameHint(here, CurrentDirectoryName(), settings)) {
      ShowDiagnostic(*hint);
    }
    return ExitCode::kRefused;
  }
  const GameFacts& game = FactsOf(settings.game);
  for (const auto& refusal :
       {ArchiveRefusal(here),
        game.quake2_rules ? ScriptRefusal(here) : std::nullopt}) {
    if (refusal) {
      RefuseLine(*refusal);
      return ExitCode::kRefused;
    }
  }

  // The plan, by reading only.
  const EngineFacts& engine =
      FactsOf(ChooseEngineHere(engine_option, here).engine);
  const bool restores_library =
      game.quake2_rules && engine.patches_renderer_library;
  Directory parent;
  RendererPatch library;
  if (restores_library) {
    step = Step::kRendererLibrary;
    parent = Directory::Read(kRendererDirectory);
    library = PlanRendererRestore(parent);
  }
  step = Step::kConfigScripts;
  const std::vector<ScriptUndo> scripts =
      game.quake2_rules ? PlanScriptsUndo(here) : std::vector<ScriptUndo>{};
  step = Step::kArchiveSlot;
  const ArchivePlan archives = PlanArchiveUndo(here, *own, game.slot_rule);

  const bool restores_field =
      library.outcome == RendererPatch::Outcome::kWrite;
  if (archives.removed.empty() && !restores_field &&
      !AnyScriptUndone(scripts)) {
    ReportScriptsUndo(scripts);
    RefuseLine("Nothing to undo here: no patch archive of lumafix's, and "
               "no file it changed that it can put back");
    return ExitCode::kNormal;
  }

  // The checks, before any change.
  if (restores_field) {
    step = Step::kRendererLibrary;
    CheckWritableInPlace(parent, kRendererLibrary);
  }
  step = Step::kConfigScripts;
  CheckScriptsUndo(here, scripts);
  step = Step::kArchiveSlot;
  CheckArchivePlan(here, archives);

  // The stages, then the commit in the run's order: the library, the
  // archives, the scripts last.
  Transaction transaction;
  StageRendererPatch(transaction, parent, library,
                     static_cast<unsigned>(Step::kRendererLibrary));
  StageArchiveUndo(transaction, here, archives,
                   static_cast<unsigned>(Step::kArchiveSlot));
  StageScriptsUndo(transaction, here, scripts,
                   static_cast<unsigned>(Step::kConfigScripts));
  transaction.Commit(
      [&](unsigned change_step) { step = static_cast<Step>(change_step); });

  ReportArchiveUndo(archives);
  ReportScriptsUndo(scripts);
  if (restores_field) {
    PrintText(parent.PathOf(parent.NameOnDisk(kRendererLibrary)) +
              ": its default intensity is 2 again, as it shipped.");
    EndLine();
  }
  // What stays, and why.
  if (game.slot_rule == SlotRule::kCloseGaps && !archives.removed.empty()) {
    PrintText("Archives that a run renumbered to close a gap keep their "
              "numbers.");
    EndLine();
  }
  PrintText("LUMAFIX.DAT and LUMAFIX.INI stay: they hold your settings.");
  EndLine();
  step = Step::kEnd;
  return ExitCode::kNormal;
}

}  // namespace lumafix
