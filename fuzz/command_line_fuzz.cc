// Settings from the command line or an INI file: an input starting with "#"
// or "[" is the command line itself, anything else is the INI file's text.
// Every outcome is a normal end, a refusal or a run-time error.
#include <cstdint>
#include <string>

#include "driver/directory.h"
#include "driver/files.h"
#include "driver/run_error.h"
#include "fuzz/fuzz_support.h"
#include "settings/command_line.h"
#include "settings/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace lumafix;
  fuzz::EnterScratchDirectory();
  fuzz::ClearScratchDirectory();
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string command_text;
  if (!text.empty() && (text[0] == '#' || text[0] == '[')) {
    // A command line holds no NUL and no line end.
    for (char& c : text) {
      if (c == '\0' || c == '\n' || c == '\r') c = ' ';
    }
    command_text = TypedCommandLine({text});
  } else {
    fuzz::WriteInput("FUZZ.INI", data, size);
    command_text = TypedCommandLine({"fuzz.ini"});
  }
  SettingsState state;
  try {
    Directory here = Directory::Read();
    ReadCommandLineSettings(here, command_text, state);
  } catch (const RunError&) {
  }
  return 0;
}
