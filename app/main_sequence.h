// A run of lumafix: the check that the current directory is a game data
// directory, then every step once in a fixed order (plan, check, stage,
// commit, report), then the end; the one place that knows every step.
#pragma once

#include <optional>
#include <string_view>

#include "driver/run_error.h"
#include "settings/quake2_engine.h"

namespace lumafix {

// The steps in their order; the report of a run-time error names the step
// it happened in as the first half of its location.
enum class Step : unsigned {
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

// Runs every step in order in the current directory with the command line
// `command_text` (TypedCommandLine), for the Quake 2 engine `engine` names
// (or the folder tells), keeping `step` at the step being run. Returns
// kNormal, or kRefused after a refusal's message; a failing step raises
// RunError, and Ctrl-C at a question BreakKey.
ExitCode RunMainSequence(std::string_view command_text,
                         std::optional<Quake2Engine> engine, Step& step);

}  // namespace lumafix
