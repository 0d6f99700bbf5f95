// The whole life of the program: the check that the current directory is a
// game data directory, then every step once in a fixed order, then the end.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "driver/run_error.h"

namespace lumafix {

class Directory;

// The current directory as a run finds it: its files, and the letter case
// of the names the run creates there, which follows its archives
// (CreatedNameCase).
Directory ReadGameDirectory();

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
// `command_text` (TypedCommandLine), keeping `step` at the step being run.
// Returns kNormal, or kRefused after a refusal's message; a failing step
// raises RunError, and Ctrl-C at a question BreakKey.
ExitCode RunMainSequence(std::string_view command_text, Step& step);

// The program: takes the arguments after the program's name, runs the main
// sequence, shows the run-time error report when a step fails, and returns
// the exit code (0 normal end, 1 refusal, 255 run-time error).
int RunProgram(const std::vector<std::string>& arguments);

}  // namespace lumafix
