/*
 * Writes a warning line unless the set of shown lines already holds it: to the console while
 * sink_err is null, otherwise to that stream. WarningsTo swaps the destination and empties the
 * set, both when it is made and when it ends.
 */
#include "driver/warning.h"

#include <ostream>
#include <set>
#include <string>

#include "driver/console.h"

namespace lumafix {

namespace {

// Where warnings go: the console unless a companion's frame gives a stream.
const char* sink_program = nullptr;
std::ostream* sink_err = nullptr;

std::set<std::string>& Shown() {
  static std::set<std::string> shown;
  return shown;
}

}  // namespace

void ShowWarning(std::string_view text) {
  const std::string line = "warning: " + std::string(text);
  if (!Shown().insert(line).second) return;
  if (sink_err == nullptr) {
    ShowDiagnostic(line);
  } else {
    *sink_err << sink_program << ": " << line << "\n";
  }
}

// The initialisers save the old destination before the body replaces it, so nested frames unwind
// in order.
WarningsTo::WarningsTo(const char* program, std::ostream& err)
    : previous_program_(sink_program), previous_err_(sink_err) {
  sink_program = program;
  sink_err = &err;
  Shown().clear();
}

WarningsTo::~WarningsTo() {
  sink_program = previous_program_;
  sink_err = previous_err_;
  Shown().clear();
}

}  // namespace lumafix
