#include "app/main_sequence.h"

#include <new>
#include <optional>

#include "app/help.h"
#include "app/settings_step.h"
#include "app/undo_sequence.h"
#include "datafile/data_file.h"
#include "driver/console.h"
#include "driver/directory.h"
#include "driver/directory_lock.h"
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

void RefuseLine(const std::string& line) {
  PrintText(line);
  EndLine();
}

namespace {

void RefuseDirectory() {
  ShowBanner();
  for (const char* line :
       {"Cannot find any PAK files", "This Program must be run from the same",
        "directory as your PAK files or config.cfg",
        "Example directories are ID1, BASEQ2 or DATA1"}) {
    RefuseLine(line);
  }
}

}  // namespace

Directory ReadGameDirectory() {
  Directory here = Directory::Read();
  here.set_created_name_case(CreatedNameCase(here.names()));
  return here;
}

std::optional<std::string> FilesRefusal(const Directory& here,
                                        const GameFacts& game,
                                        std::optional<UndoRecord>& record) {
  if (auto refusal = ArchiveRefusal(here)) return refusal;
  if (!game.quake2_rules) return std::nullopt;
  if (auto refusal = ScriptRefusal(here)) return refusal;
  RecordRead read = ReadRecord(here);
  record = std::move(read.record);
  return read.refusal;
}

std::optional<GameDirectory> EnterGameDirectory() {
  // Two runs at once in one directory would share the temporary names and
  // undo each other's renames: the second one waits for nothing, it stops.
  std::optional<DirectoryLock> lock = DirectoryLock::TryTake("");
  if (!lock) {
    RefuseLine("Lumafix is already running in this directory");
    return std::nullopt;
  }
  Directory here = ReadGameDirectory();
  if (FindFile(here, kArchivePattern).empty() &&
      FindFile(here, "CONFIG.CFG").empty()) {
    RefuseDirectory();
    return std::nullopt;
  }
  return GameDirectory{std::move(*lock), std::move(here)};
}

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
      RefuseLine(refusal->line);
      return ExitCode::kRefused;
    }
    patch = ComputePatchPalette(data, settings, [&](PaletteStage stage) {
      if (stage == PaletteStage::kRead) step = Step::kReadPalette;
      if (stage == PaletteStage::kTransform) step = Step::kTransformPalette;
    });
  }
  const GameFacts& game = FactsOf(settings.game);
  const GameProfile& profile = patch->profile;
  // With what the folder's record says lumafix changed so far.
  std::optional<UndoRecord> old_record;
  if (const auto refusal = FilesRefusal(here, game, old_record)) {
    RefuseLine(*refusal);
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
  // the patch archive's install, and the scripts last.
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

int RunProgram(const std::vector<std::string>& arguments) {
  if (AnswerHelpOrVersion(arguments)) {
    FinishConsole();
    return static_cast<int>(ExitCode::kNormal);
  }
  const ParsedOptions parsed = ParseRunOptions(arguments);
  if (parsed.refusal) {
    RefuseLine(*parsed.refusal);
    FinishConsole();
    return static_cast<int>(ExitCode::kRefused);
  }
  const RunOptions& options = parsed.options;
  Step step = Step::kDirectoryCheck;
  ExitCode exit_code = ExitCode::kNormal;
  // Every file a step opened is closed by the time a handler runs: each is
  // an object of the step, closed as the stack unwinds. The three clauses
  // catch unrelated types, so none hides another, and no handler throws (the
  // console drops what it cannot show): Ctrl-C first, as the one normal end
  // among them, then the run-time error report, then memory running out,
  // which is shown as that report too.
  try {
    exit_code = options.undo ? RunUndoSequence(options.engine, step)
                             : RunMainSequence(TypedCommandLine(options.rest),
                                               options.engine, step);
  } catch (const BreakKey&) {
    // Ctrl-C at a question: "*Break*" is on the screen, nothing was saved.
    HitAnyKeyStep();
  } catch (const RunError& error) {
    ShowErrorReport(error.what(), static_cast<unsigned>(step),
                    static_cast<unsigned>(error.code()));
    // The file it concerns and the system's reason, or without a file the
    // cause in the player's words.
    if (!error.file().empty()) {
      ShowDiagnostic(error.detail());
    } else if (!error.reason().empty()) {
      ShowDiagnostic(error.reason());
    }
    HitAnyKeyStep();
    exit_code = ExitCode::kRunTimeError;
  } catch (const std::bad_alloc&) {
    // Memory ran out in the program's own containers: the same report as
    // for the system's "Out of memory".
    ShowErrorReport(ErrorMessage(ErrorCode::kOutOfMemory),
                    static_cast<unsigned>(step),
                    static_cast<unsigned>(ErrorCode::kOutOfMemory));
    HitAnyKeyStep();
    exit_code = ExitCode::kRunTimeError;
  }
  FinishConsole();
  return static_cast<int>(exit_code);
}

}  // namespace lumafix
