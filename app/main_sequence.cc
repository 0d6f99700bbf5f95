#include "app/main_sequence.h"

#include <optional>

#include "app/game_directory.h"
#include "app/settings_step.h"
#include "datafile/data_file.h"
#include "driver/console.h"
#include "driver/directory.h"
#include "driver/files.h"
#include "driver/system_paths.h"
#include "driver/transaction.h"
#include "driver/user_folders.h"
#include "gameconfig/run_record.h"
#include "gameconfig/script_rewrite.h"
#include "gameconfig/undo_record.h"
#include "palette/archive_slot.h"
#include "palette/game_editions.h"
#include "palette/game_profile.h"
#include "palette/palette_io.h"
#include "palette/patch_palette.h"
#include "settings/command_line.h"
#include "settings/game.h"
#include "settings/quake2_engine.h"
#include "settings/renderer_patch.h"
#include "settings/settings.h"

namespace lumafix {

ExitCode RunMainSequence(std::string_view command_text,
                         std::optional<Quake2Engine> engine_option,
                         Step& step) {
  step = Step::kDirectoryCheck;
  std::optional<GameDirectory> entered = EnterGameDirectory();
  if (!entered) return ExitCode::kRefused;
  Directory& here = entered->here;

  // Told before the dialogue, whose summary names a port.
  const EngineChoice engine_choice =
      ChooseQuake2EngineHere(engine_option, here);
  const EngineFacts& engine = FactsOf(engine_choice.engine);

  step = Step::kSettings;
  SettingsState state;
  state.engine = engine_choice.engine;
  if (RunSettingsStep(here, command_text, state) == StepResult::kRefused) {
    return ExitCode::kRefused;
  }
  const Settings& settings = state.settings;
  // From here on the settings are only read. The dialogue may have lasted
  // minutes: the directory is read again after it.
  if (!state.batch_mode) here = ReadGameDirectory();

  // The plan: what the run will write, worked out before any game file
  // changes.
  std::optional<PatchPalette> patch;
  {
    File data = OpenBinaryReadOnly(here, kDataFileName);
    if (const auto refusal =
            WhyNoPatchPalette(data, settings, here, CurrentDirectoryName())) {
      if (refusal->way_out) ShowDiagnostic(*refusal->way_out);
      PrintLine(refusal->line);
      return ExitCode::kRefused;
    }
    patch = ComputePatchPalette(data, settings, [&](PaletteStage stage) {
      if (stage == PaletteStage::kRead) step = Step::kReadPalette;
      if (stage == PaletteStage::kTransform) step = Step::kTransformPalette;
    });
  }
  const GameFacts& game = FactsOf(GameOf(settings.game));
  const GameProfile& profile = patch->profile;
  // With what the folder's record says lumafix changed so far.
  std::optional<UndoRecord> old_record;
  if (const auto refusal = FilesRefusal(here, game, old_record)) {
    PrintLine(*refusal);
    return ExitCode::kRefused;
  }
  const bool patches_library = game.quake2_rules &&
                               engine.renderer_library.has_value() &&
                               settings.ref_gl_intensity > 0;
  Directory parent;
  if (patches_library) {
    step = Step::kRendererLibrary;
    parent = Directory::Read(TheRendererLibrary().folder);
  }
  step = Step::kArchiveSlot;
  const ArchivePlan plan =
      PlanArchiveSlot(here, patch->own_archive, game.slot_rule);
  const bool reused = plan.slot.slot_flag == SlotFlag::kReusedArchive;
  const std::string new_archive = here.CreatedName(kNewArchiveName);

  // The checks: every file the run will change is found and checked for
  // what will be done to it; a failing check ends the run with the report
  // its step would give, and nothing has changed.
  if (patches_library) {
    step = Step::kRendererLibrary;
    CheckRendererLibrary(parent, settings);
  }
  if (game.quake2_rules) {
    step = Step::kConfigScripts;
    CheckConfigScripts(here, engine);
    CheckRecord(here);
  }
  step = Step::kArchiveSlot;
  CheckArchivePlan(here, plan);
  step = reused ? Step::kWritePalette : Step::kPatchArchive;
  CheckCreatable(here, new_archive);
  if (reused) {
    CheckReusedArchive(here, plan);
  } else {
    // The slot itself must be free of anything the search does not report
    // (a dangling link, a FIFO, a hidden file).
    CheckCreatable(here, here.CreatedName(plan.slot.archive_name));
  }
  if (GameOf(settings.game) == Game::kQuake1 && LooksLikeSharewareQuake(here)) {
    ShowDiagnostic(kSharewareWarning);
  }
  if (kLetterCaseTellsNamesApart) {
    for (const auto& [name, spelled] : ArchivesSpelledApart(here, plan)) {
      ShowDiagnostic("warning: the engines on Linux open only " + spelled +
                     ", not " + name +
                     ": they load neither it nor the archives above it");
    }
  }

  // The stages: every byte the run writes, written in full under the run's
  // own temporary names and on the disk, before the first change to a file
  // of the player's. A failure here removes the temporaries and changes
  // nothing.
  Transaction transaction;
  std::optional<std::array<std::uint8_t, 5>> field_before;
  bool library_patched = false;
  if (patches_library) {
    step = Step::kRendererLibrary;
    if (PlanRendererPatch(parent, settings).outcome ==
        RendererPatch::Outcome::kWrite) {
      field_before = ReadRendererField(parent);
    }
    library_patched =
        PatchRendererLibrary(transaction, parent, settings,
                             static_cast<unsigned>(Step::kRendererLibrary));
  }
  step = Step::kArchiveSlot;
  FindArchiveSlot(transaction, here, plan,
                  static_cast<unsigned>(Step::kArchiveSlot));
  transaction.AddTemporary(here, new_archive,
                           here.CreatedName(plan.slot.archive_name));
  if (reused) {
    step = Step::kWritePalette;
    CopyToNewFile(here, plan.reused_file, new_archive);
  } else {
    step = Step::kPatchArchive;
    CreatePatchArchive(here, profile, new_archive);
  }
  step = Step::kWritePalette;
  WritePalette(here, patch->bright, profile, new_archive);
  InstallPatchArchive(transaction, here, plan, new_archive,
                      static_cast<unsigned>(Step::kWritePalette));
  ScriptReport scripts;
  if (game.quake2_rules) {
    step = Step::kConfigScripts;
    scripts =
        StageScriptsAndRecord(transaction, here, settings, engine,
                              static_cast<unsigned>(Step::kConfigScripts),
                              old_record, field_before, ReadUserFolders());
  }

  // The commit: the record, the library's field, the archives' renames and
  // the patch archive's install, and the scripts last. A stop at any
  // instant leaves each file as it was or as the run writes it, never half
  // written and never away from its name (between the two scripts' renames
  // one is new and one old), and the next run finishes it.
  transaction.Commit(
      [&](unsigned change_step) { step = static_cast<Step>(change_step); });

  if (game.quake2_rules) ReportConfigScripts(scripts, engine);
  ReportPatchArchive(here, plan.slot);
  if (library_patched) ShowDiagnostic(RendererPatchedNote(parent, settings));
  if (game.quake2_rules) {
    ReportEngineSettings(scripts, engine);
    // What the player should know of where the settings went.
    if (const auto note = EngineChoiceNote(engine_choice)) {
      ShowDiagnostic(*note);
    }
    if (const auto hiding =
            IsPort(engine) ? HomeAutoexec(engine) : std::nullopt) {
      ShowDiagnostic("warning: " + std::string(engine.name) + " runs " +
                     *hiding + " in place of " + scripts.autoexec +
                     " here: the settings lumafix wrote do not reach it (copy "
                     "their lines into it, or remove it)");
    }
  }
  step = Step::kEnd;
  return ExitCode::kNormal;
}

}  // namespace lumafix
