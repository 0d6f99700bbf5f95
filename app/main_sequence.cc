#include "app/main_sequence.h"

#include <new>
#include <optional>

#include "app/help.h"
#include "app/settings_step.h"
#include "driver/console.h"
#include "driver/files.h"
#include "gameconfig/script_rewrite.h"
#include "palette/archive_slot.h"
#include "palette/data_file.h"
#include "palette/game_profile.h"
#include "palette/palette_io.h"
#include "palette/transform.h"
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

ExitCode RunMainSequence(std::string_view command_text, Step& step) {
  step = Step::kDirectoryCheck;
  // Two runs at once in one directory would share the temporary names and
  // undo each other's renames: the second one waits for nothing, it stops.
  const std::optional<DirectoryLock> lock = DirectoryLock::TryTake();
  if (!lock) {
    PrintText("Lumafix is already running in this directory");
    EndLine();
    return ExitCode::kRefused;
  }
  ArchiveSlot slot;  // archive_name "PAK?.PAK", slot_flag 0
  SetCreatedNameCase(DecideCreatedNameCase());
  if (FindFile(slot.archive_name).empty() && FindFile("CONFIG.CFG").empty()) {
    RefuseDirectory();
    return ExitCode::kRefused;
  }

  step = Step::kSettings;
  SettingsState state;
  if (RunSettingsStep(command_text, state) == StepResult::kRefused) {
    return ExitCode::kRefused;
  }
  const Settings& settings = state.settings;
  // From here on the settings are only read.
  if (!DataFileHoldsGame(settings)) {
    RefuseMissingGameData(settings);
    return ExitCode::kRefused;
  }

  if (GameOf(settings.game) == Game::kQuake2) {
    if (settings.ref_gl_intensity > 0) {
      step = Step::kRendererLibrary;
      PatchRendererLibrary(settings);
    }
    step = Step::kConfigScripts;
    RewriteConfigScripts(settings);
  }

  step = Step::kGameProfile;
  GameProfile profile;
  SelectGameProfile(settings, profile);
  SetFullbrightStart(settings, profile);

  step = Step::kArchiveSlot;
  FindArchiveSlot(profile,
                  GameOf(settings.game) == Game::kHexen2 ? SlotRule::kKeepSlots
                                                         : SlotRule::kCloseGaps,
                  slot);
  // A run that ends with an error leaves no new archive behind.
  TemporaryFile new_archive(kNewArchiveName);
  const bool reused = slot.slot_flag == -1;
  if (!reused) {
    step = Step::kPatchArchive;
    CreatePatchArchive(profile, new_archive.name());
  }

  step = Step::kReadPalette;
  Palette palette;
  PaletteBytes palette_bytes{};
  ReadPalette(profile, palette, palette_bytes);
  step = Step::kTransformPalette;
  TransformPalette(palette, settings, profile);
  step = Step::kWritePalette;
  WritePalette(palette, palette_bytes, profile,
               reused ? slot.archive_name : new_archive.name());
  InstallPatchArchive(slot, new_archive);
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
    if (!error.file().empty()) ShowErrorDetail(error.detail());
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
