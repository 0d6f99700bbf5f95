// What every program does with its process before anything else: its
// standard streams made safe, its arguments taken as UTF-8.
#pragma once

#include <string>
#include <vector>

namespace lumafix {

// Closed standard streams are opened on the null device (no file the
// program opens can take their place, and a closed input is the end of the
// input), and a write to a closed pipe fails as a write instead of ending
// the program.
void PrepareProcess();

// Whether the console closes with the program, so that what it shows must
// be kept until the player has read it: a console of the program's own
// (one process attached, as when a program is started from Explorer), but
// not under wine, whose console is the terminal it was started from.
bool ConsoleClosesWithTheProgram(unsigned console_processes, bool under_wine);

// True for the Windows build running under wine; false elsewhere.
bool RunningUnderWine();

// At a companion program's end: when its console closes with it, "Press
// any key to close this window" and a key. Nothing elsewhere.
void HoldOwnConsoleOpen();

// The arguments after the program's name, in UTF-8 (wmain's UTF-16 ones
// on Windows).
#ifdef _WIN32
std::vector<std::string> ArgumentsOf(int argc, wchar_t** argv);
#else
std::vector<std::string> ArgumentsOf(int argc, char** argv);
#endif

}  // namespace lumafix
