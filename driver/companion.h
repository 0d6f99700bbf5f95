// The frame the companion programs (lumafix-mkdat, lumafix-preview) run in:
// --help and --version, a usage error (exit 2, with the usage text), a
// refusal of their input (exit 1, one line), each on the streams given.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "driver/process.h"
#include "driver/run_error.h"

namespace lumafix {

// A command line that asks for nothing sensible.
class UsageError : public ProgramError {
 public:
  using ProgramError::ProgramError;
};

// Runs `work` with the arguments unless one of them is --help or -h (the
// usage text) or --version ("<name> <version>"). `work` throws UsageError
// or Refusal, or a RunError of the files layer (or any other exception);
// each becomes a line on `err` starting "<name>: ", as do the warnings
// (warning.h) of what `work` goes on without. Returns the exit code:
// 0, 1 or 2. At the end `out` and `err` are flushed, so that everything
// written is on the screen, and then `wait_for_key` holds a console of the
// program's own open.
int RunCompanion(
    const char* name, const char* usage,
    const std::vector<std::string>& arguments, std::ostream& out,
    std::ostream& err,
    const std::function<void(const std::vector<std::string>&)>& work,
    const std::function<void()>& wait_for_key = HoldOwnConsoleOpen);

// The companions' standard output and standard error, for their `main`:
// each line goes out as soon as it is complete (WriteToStandardStream), so
// that the two streams keep the order they were written in, a terminal
// breaks each line between words, and a console shows the characters of
// the UTF-8 text, not its bytes. A last line without its line end goes out
// as the program ends.
std::ostream& CompanionOutput();
std::ostream& CompanionError();

// RunCompanion without the wait at the end.
int RunCompanionWork(
    const char* name, const char* usage,
    const std::vector<std::string>& arguments, std::ostream& out,
    std::ostream& err,
    const std::function<void(const std::vector<std::string>&)>& work);

}  // namespace lumafix
