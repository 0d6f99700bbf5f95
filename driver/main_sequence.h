// The whole life of the program: the check that the current directory is a
// game data directory, then every step once in a fixed order, then the end.
#pragma once

#include <string>
#include <vector>

namespace lumafix {

// Clears the screen to blue, shows "Lumafix Version 1.2d" and an empty line
// in bright white, and leaves the colour at yellow on blue.
void ShowBanner();

// Runs every step in order in the current directory and ends the program:
// always by throwing ProgramEnd (a normal end or a refusal) or RunError.
[[noreturn]] void RunMainSequence();

// The program: takes the arguments after the program's name, runs the main
// sequence, shows the run-time error report when a step fails, and returns
// the exit code (0 normal end, 1 refusal, 255 run-time error).
int RunProgram(const std::vector<std::string>& arguments);

}  // namespace lumafix
