#include "app/main_sequence.h"

#include <new>
#include <optional>

#include "app/help.h"
#include "app/settings_step.h"
#include "datafile/data_file.h"
#include "driver/console.h"
#include "driver/directory.h"
#include "driver/directory_lock.h"
#include "driver/files.h"
#include "driver/temporary_file.h"
#include "gameconfig/script_rewrite.h"
#include "palette/archive_slot.h"
#include "palette/game_editions.h"
#include "palette/game_profile.h"
#include "palette/palette_io.h"
#include "palette/patch_palette.h"
#include "settings/command_line.h"
#include "settings/game.h"
#include "settings/renderer_patch.h"
#include "settings/settings.h"

namespace lumafix {

namespace {

void RefuseDirectory() {
  ShowBanner();
  for (const char* line :
       {"Cannot find any PAK files", "This Program must be run from the same",
        "directory as your PAK files or config.cfg",
        "Example directories are ID1, BASEQ2 or DATA1"}) {
    PrintText(line);
    EndLine();
  }
}

void RefuseMissingGameData(const Settings& settings) {
  PrintText("LUMAFIX.DAT holds no " + ProfileGameName(settings) +
            " data: build it from your game with lumafix-mkdat");
  EndLine();
}

}  // namespace

Directory ReadGameDirectory() {
  Directory here = Directory::Read();
  here.set_created_name_case(CreatedNameCase(here.names()));
  return here;
}

ExitCode RunMainSequence(std::string_view command_text, Step& step) {
  step = Step::kDirectoryCheck;
  // Two runs at once in one directory would share the temporary names and
  // undo each other's renames: the second one waits for nothing, it stops.
  const std::optional<DirectoryLock> lock = DirectoryLock::TryTake("");
  if (!lock) {
    PrintText("Lumafix is already running in this directory");
    EndLine();
    return ExitCode::kRefused;
  }
  Directory here = ReadGameDirectory();
  if (FindFile(here, kArchivePattern).empty() &&
      FindFile(here, "CONFIG.CFG").empty()) {
    RefuseDirectory();
    return ExitCode::kRefused;
  }

  step = Step::kSettings;
  SettingsState state;
  if (RunSettingsStep(here, command_text, state) == StepResult::kRefused) {
    return ExitCode::kRefused;
  }
  const Settings& settings = state.settings;
  // From here on the settings are only read. The dialogue may have lasted
  // minutes: the directory is read again after it.
  if (!state.batch_mode) here = ReadGameDirectory();

  // The palette the run writes, worked out before any game file changes.
  std::optional<PatchPalette> patch;
  {
    File data = OpenBinaryReadOnly(here, kDataFileName);
    patch = ComputePatchPalette(data, settings, [&](PaletteStage stage) {
      if (stage == PaletteStage::kRead) step = Step::kReadPalette;
      if (stage == PaletteStage::kTransform) step = Step::kTransformPalette;
    });
  }
  if (!patch) {
    RefuseMissingGameData(settings);
    return ExitCode::kRefused;
  }
  const GameFacts& game = FactsOf(settings.game);
  const GameProfile& profile = patch->profile;
  if (game.quake2_rules) {
    if (const auto conflict = TwoSpellingsOfAScript(here)) {
      PrintText(*conflict);
      EndLine();
      return ExitCode::kRefused;
    }
  }

  // Before the first change to a game file, every file the run will change
  // is found and checked for what will be done to it; a failing check ends
  // the run with the report its step would give, and nothing has changed.
  const bool patches_library =
      game.quake2_rules && settings.ref_gl_intensity > 0;
  Directory parent;
  if (patches_library) {
    step = Step::kRendererLibrary;
    parent = Directory::Read(kRendererDirectory);
    CheckRendererLibrary(parent, settings);
  }
  if (game.quake2_rules) {
    step = Step::kConfigScripts;
    CheckConfigScripts(here);
  }
  step = Step::kArchiveSlot;
  const ArchivePlan plan =
      PlanArchiveSlot(here, patch->own_archive, game.slot_rule);
  CheckArchivePlan(here, plan);
  const bool reused = plan.slot.slot_flag == SlotFlag::kReusedArchive;
  if (reused) {
    step = Step::kWritePalette;
    CheckWritableInPlace(here, plan.reused_file);
  } else {
    step = Step::kPatchArchive;
    CheckCreatable(here, here.CreatedName(kNewArchiveName));
    // The slot itself must be free of anything the search does not report
    // (a dangling link, a FIFO, a hidden file).
    CheckCreatable(here, here.CreatedName(plan.slot.archive_name));
  }

  // The changes, in their order.
  if (GameOf(settings.game) == Game::kQuake1 && LooksLikeSharewareQuake(here)) {
    ShowDiagnostic(kSharewareWarning);
  }
  if (game.quake2_rules) {
    if (patches_library) {
      step = Step::kRendererLibrary;
      PatchRendererLibrary(parent, settings);
    }
    step = Step::kConfigScripts;
    RewriteConfigScripts(here, settings);
  }

  step = Step::kArchiveSlot;
  FindArchiveSlot(here, plan);
  // A run that ends with an error leaves no new archive behind.
  TemporaryFile new_archive(here, kNewArchiveName);
  if (!reused) {
    step = Step::kPatchArchive;
    CreatePatchArchive(here, profile, new_archive.name());
  }

  step = Step::kWritePalette;
  WritePalette(here, patch->bright, profile,
               reused ? plan.slot.archive_name : new_archive.name());
  InstallPatchArchive(here, plan.slot, new_archive);
  step = Step::kEnd;
  return ExitCode::kNormal;
}

int RunProgram(const std::vector<std::string>& arguments) {
  if (AnswerHelpOrVersion(arguments)) {
    FinishConsole();
    return static_cast<int>(ExitCode::kNormal);
  }
  Step step = Step::kDirectoryCheck;
  ExitCode exit_code = ExitCode::kNormal;
  // Every file a step opened is closed by the time a handler runs: each is
  // an object of the step, closed as the stack unwinds. The three clauses
  // catch unrelated types, so none hides another, and no handler throws (the
  // console drops what it cannot show): Ctrl-C first, as the one normal end
  // among them, then the run-time error report, then memory running out,
  // which is shown as that report too.
  try {
    exit_code = RunMainSequence(CommandLineText(arguments), step);
  } catch (const BreakKey&) {
    // Ctrl-C at a question: "*Break*" is on the screen, nothing was saved.
    HitAnyKeyStep();
  } catch (const RunError& error) {
    ShowErrorReport(error.what(), static_cast<unsigned>(step),
                    static_cast<unsigned>(error.code()));
    if (!error.file().empty()) ShowDiagnostic(error.detail());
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
