/*
 * Runs the program's steps and turns the way they end into an exit code. RunProgram calls
 * RunMainSequence, which passes the settings, the game profile and the archive slot on from step
 * to step and ends by exception. Before each step RunMainSequence sets current_step, and
 * RunProgram reads it when a RunError arrives, so a new step needs its own value set before its
 * first call that can fail.
 */
#include "driver/main_sequence.h"

#include <new>

#include "driver/console.h"
#include "driver/files.h"
#include "driver/run_error.h"
#include "gameconfig/script_rewrite.h"
#include "palette/archive_slot.h"
#include "palette/data_check.h"
#include "palette/game_profile.h"
#include "palette/palette_io.h"
#include "palette/transform.h"
#include "settings/renderer_patch.h"
#include "settings/settings.h"

namespace lumafix {

namespace {

// The step being run, shown as the first half of the error report's location.
enum class Step : unsigned {
  // The values count up from 1 and are shown to the user: a failure while reading the palette
  // reports 8. Inserting or moving an entry changes the reported numbers after it.
  kDirectoryCheck = 1,
  kSettings,
  kRendererLibrary,
  kConfigScripts,
  kGameProfile,
  kArchiveSlot,
  kPatchArchive,
  kReadPalette,
  kTransformPalette,
  kWritePalette,
  kEnd,
};

// Kept outside RunMainSequence because the handler in RunProgram needs it after the stack has been
// unwound.
Step current_step = Step::kDirectoryCheck;

void RefuseDirectory() {
  ShowBanner();
  for (const char* line :
       {"Cannot find any PAK files", "This Program must be run from the same",
        "directory as your PAK files or config.cfg",
        "Example directories are ID1, BASEQ2 or DATA1"}) {
    PrintText(line);
    EndLine();
  }
  EndRefused();
}

}  // namespace

void ShowBanner() {
  SetTextColour(15, 1);
  ClearScreen();
  PrintText("Lumafix Version 1.2d");
  EndLine();
  EndLine();
  SetTextColour(14, 1);
}

void RunMainSequence() {
  current_step = Step::kDirectoryCheck;
  ArchiveSlot slot;  // archive_name "PAK?.PAK", slot_flag 0
  DecideCreatedNameCase();
  // Either a PAK file or CONFIG.CFG is enough to go on; the refusal needs both lookups to come
  // back empty.
  if (FindFile(slot.archive_name).empty() && FindFile("CONFIG.CFG").empty()) {
    RefuseDirectory();
  }

  current_step = Step::kSettings;
  SettingsState state;
  GameProfile profile;
  RunSettingsStep(state, profile);
  const Settings& settings = state.settings;
  // Has to follow the settings step, because both the check and the message depend on the chosen
  // game.
  if (!DataFileHoldsGame(settings)) {
    PrintText("LUMAFIX.DAT holds no " + ProfileGameName(settings) +
              " data: build it from your game with lumafix-mkdat");
    EndLine();
    EndRefused();
  }

  if (settings.game == 2) {
    // An intensity of 0 or less skips only the renderer library; the config scripts are still
    // rewritten.
    if (settings.ref_gl_intensity > 0) {
      current_step = Step::kRendererLibrary;
      PatchRendererLibrary(settings);
    }
    current_step = Step::kConfigScripts;
    RewriteConfigScripts(settings);
  }

  current_step = Step::kGameProfile;
  SelectGameProfile(settings, profile);

  current_step = Step::kArchiveSlot;
  FindArchiveSlot(profile, slot);
  // A slot_flag of -1 skips creating the archive, but the palette steps still run with the archive
  // name the slot holds by then.
  if (slot.slot_flag != -1) {
    current_step = Step::kPatchArchive;
    CreatePatchArchive(profile, slot);
  }

  current_step = Step::kReadPalette;
  Palette palette;
  PaletteBytes palette_bytes{};
  ReadPalette(profile, palette, palette_bytes);
  current_step = Step::kTransformPalette;
  TransformPalette(palette, settings, profile);
  current_step = Step::kWritePalette;
  WritePalette(palette, palette_bytes, profile, slot.archive_name);
  current_step = Step::kEnd;
  EndProgram();
}

int RunProgram(const std::vector<std::string>& arguments) {
  SetCommandLine(arguments);
  int exit_code = 0;
  try {
    // The nesting matters: a RunError raised in either inner handler, for lack of memory or while
    // closing files, still reaches the outer handler and is reported.
    try {
      try {
        RunMainSequence();
      } catch (const std::bad_alloc&) {
        FailWith(ErrorCode::kOutOfMemory);
      }
    } catch (const ProgramEnd& end) {
      CloseAllFiles();
      if (end.break_key) HitAnyKeyStep();
      exit_code = static_cast<int>(end.exit_code);
    }
  } catch (const RunError& error) {
    ShowErrorReport(error.what(), static_cast<unsigned>(current_step),
                    static_cast<unsigned>(error.code()));
    // Has its own try because a RunError thrown inside a handler would otherwise leave RunProgram,
    // skipping the key wait and FinishConsole.
    try {
      CloseAllFiles();
    } catch (const RunError&) {
      // The report for the first failure has been shown.
    }
    HitAnyKeyStep();
    exit_code = 255;
  }
  FinishConsole();
  return exit_code;
}

}  // namespace lumafix
