// The settings step, the first step of every run that gets past the
// directory check: the settings saved in LUMAFIX.DAT, replaced by the
// command line or an INI file, confirmed or changed in the dialogue unless
// in batch mode, and saved back before any game file is touched.
#pragma once

#include <string_view>

#include "driver/run_error.h"

namespace lumafix {

class Directory;
struct SettingsState;

// Loads the settings block of the directory's LUMAFIX.DAT into `state`,
// applies `command_text` (TypedCommandLine), runs the dialogue unless in
// batch mode and saves the block. kRefused after "Cannot find LUmafix.dat"
// (the data file missing), "<NAME> not found" (the INI file missing) or
// "Game 11 is not ..." (a game number other than 1, 2 and 3); nothing is
// saved then.
StepResult RunSettingsStep(Directory& directory, std::string_view command_text,
                           SettingsState& state);

}  // namespace lumafix
