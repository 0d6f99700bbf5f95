// The lumafix program: its options, then the main sequence or the undo, and
// the one place that catches what ends a run early and turns it into the
// report and the exit code.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/main_sequence.h"
#include "driver/run_error.h"

namespace lumafix {

// The program: takes the arguments after the program's name, runs the main
// sequence (or, for --undo, the undo), shows the run-time error report when
// a step fails, and returns the exit code (0 normal end, 1 refusal, 255
// run-time error).
int RunProgram(const std::vector<std::string>& arguments);

// The program's one catch, around `run` (the main sequence or the undo,
// which keeps the step it is at in the Step it is given): Ctrl-C at a
// question (BreakKey) ends normally after the key; a RunError shows the
// run-time error report naming the step and ends with kRunTimeError, as
// memory running out does; any other ProgramError (a Refusal) shows its
// line as a refusal and ends with kRefused. Then the console is finished.
// Returns the exit code: `run`'s own where it returns.
int RunCaught(const std::function<ExitCode(Step&)>& run);

}  // namespace lumafix
