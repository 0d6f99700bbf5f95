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

// The arguments after the program's name, in UTF-8 (wmain's UTF-16 ones
// on Windows).
#ifdef _WIN32
std::vector<std::string> ArgumentsOf(int argc, wchar_t** argv);
#else
std::vector<std::string> ArgumentsOf(int argc, char** argv);
#endif

}  // namespace lumafix
