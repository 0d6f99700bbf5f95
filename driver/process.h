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
// be kept until the player has read it: a console of the program's own,
// the one process attached to it, in a window that is shown (a program
// double-clicked in Explorer, or started by "start /wait"). Not a console
// shared with the command interpreter the program was typed in, nor one
// whose window is hidden or that has none to show: a program started from
// a Unix terminal under wine is the one process on a console whose window
// is not shown, and the terminal stays after it.
bool ConsoleClosesWithTheProgram(unsigned console_processes, bool window_shown);

// ConsoleClosesWithTheProgram for this program's console; false where
// consoles are terminals that outlive their programs.
bool ConsoleIsTheProgramsOwn();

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
