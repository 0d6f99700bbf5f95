#include "app/undo_sequence.h"

#include "datafile/data_file.h"
#include "driver/console.h"
#include "driver/directory.h"
#include "driver/files.h"
#include "driver/system_paths.h"
#include "driver/transaction.h"
#include "gameconfig/script_files.h"
#include "gameconfig/script_rewrite.h"
#include "gameconfig/script_undo.h"
#include "palette/archive_slot.h"
#include "palette/game_editions.h"
#include "palette/game_profile.h"
#include "palette/own_archive.h"
#include "palette/patch_palette.h"
#include "settings/command_line.h"
#include "settings/game.h"
#include "settings/renderer_patch.h"
#include "settings/settings.h"

namespace lumafix {

namespace {

// The settings the last run saved, which name the game it changed, unless
// the folder tells its own (a data file copied from another game's folder
// names that game), and the test for its patch archives; the refusal when
// they cannot be had.
std::optional<PatchPaletteRefusal> ReadSavedSettings(
    const Directory& here, Settings& settings,
    std::optional<OwnArchiveTest>& own) {
  if (FindFile(here, kDataFileName) != kDataFileName) {
    return PatchPaletteRefusal{std::nullopt, "Cannot find LUmafix.dat"};
  }
  File data = OpenBinaryReadOnly(here, kDataFileName);
  if (IsShorterThanLayout(data)) {
    return PatchPaletteRefusal{std::nullopt, kDamagedDataFile};
  }
  settings = DecodeSettingsBlock(ReadSettingsBlock(data));
  if (const auto held = GameOfFolder(here, CurrentDirectoryName())) {
    settings.game = GameNumber(*held);
  }
  if (auto why =
          WhyNoPatchPalette(data, settings, here, CurrentDirectoryName())) {
    return why;
  }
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

// True when a stopped run left a temporary of its own here: the undo
// removes it, also where it has nothing else to do.
bool AnyLeftovers(const Directory& here, const ArchivePlan& archives,
                  const std::vector<ScriptUndo>& scripts, bool quake2_rules) {
  if (!archives.leftovers.empty() || !here.NameOnDisk(kNewIniName).empty()) {
    return true;
  }
  if (!quake2_rules) return false;
  for (const char* base : kScriptBases) {
    if (HasLeftovers(here, base)) return true;
  }
  // The empty backup of a script whose removal a stopped undo made.
  for (const ScriptUndo& undo : scripts) {
    if (undo.what == ScriptUndo::What::kDropMarker) return true;
  }
  return false;
}

constexpr const char* kNothingToUndo =
    "Nothing to undo here: no patch archive of lumafix's, and no file it "
    "changed that it can put back";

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
    if (refusal->way_out) ShowDiagnostic(*refusal->way_out);
    RefuseLine(refusal->line);
    return ExitCode::kRefused;
  }
  const GameFacts& game = FactsOf(settings.game);
  if (const auto refusal = FilesRefusal(here, game)) {
    RefuseLine(*refusal);
    return ExitCode::kRefused;
  }

  // The plan, by reading only.
  const EngineFacts& engine =
      FactsOf(ChooseQuake2EngineHere(engine_option, here).engine);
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
  const bool nothing = archives.removed.empty() && !restores_field &&
                       !AnyScriptUndone(scripts);
  if (nothing && !AnyLeftovers(here, archives, scripts, game.quake2_rules)) {
    ReportScriptsUndo(scripts);
    RefuseLine(kNothingToUndo);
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
  if (const std::string ini = here.NameOnDisk(kNewIniName); !ini.empty()) {
    step = Step::kSettings;
    CheckRenamable(here, ini);
  }

  // The stages, then the commit in the run's order: the library, the
  // archives, the scripts last.
  Transaction transaction;
  DeleteOwnIfPresent(here, kNewIniName);
  StageRendererPatch(transaction, parent, library,
                     static_cast<unsigned>(Step::kRendererLibrary));
  StageArchiveUndo(transaction, here, archives,
                   static_cast<unsigned>(Step::kArchiveSlot));
  step = Step::kConfigScripts;
  StageScriptsUndo(transaction, here, scripts,
                   static_cast<unsigned>(Step::kConfigScripts));
  transaction.Commit(
      [&](unsigned change_step) { step = static_cast<Step>(change_step); });

  if (nothing) {
    // Only what a stopped run left went.
    ReportScriptsUndo(scripts);
    RefuseLine(kNothingToUndo);
    step = Step::kEnd;
    return ExitCode::kNormal;
  }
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
