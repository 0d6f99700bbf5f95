// The lumafix program: its options, then the main sequence or the undo, and
// the one place that catches what ends a run early and turns it into the
// report and the exit code.
#pragma once

#include <string>
#include <vector>

namespace lumafix {

// The program: takes the arguments after the program's name, runs the main
// sequence (or, for --undo, the undo), shows the run-time error report when
// a step fails, and returns the exit code (0 normal end, 1 refusal, 255
// run-time error).
int RunProgram(const std::vector<std::string>& arguments);

}  // namespace lumafix
