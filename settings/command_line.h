// Settings from the command line: the name of an INI file, or the caption
// and seven numbers inline after "[" (kept with the caption) or "#" (batch
// mode, no questions). The inline forms are written to LUMAFIX.INI first and
// read back from it, so that every form goes through one INI reader.
//
// An INI file holds a text item (the caption) and seven number items, in the
// settings' order, separated by commas or line ends.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "driver/run_error.h"

namespace lumafix {

struct SettingsState;

class File;

// Reads the caption and the seven settings, in that order, from an open INI
// file; fewer than eight items raise "Input past end of file".
void ReadIniSettings(File& ini, SettingsState& state);

// The command line as the program reads it: the arguments after the
// program's name joined by single blanks, without leading blanks, a to z in
// upper case.
std::string CommandLineText(const std::vector<std::string>& arguments);

// Applies `command_text` (CommandLineText) to `state`; an empty one changes
// nothing. An INI file that the directory search does not find gives
// "<NAME> not found" and kRefused; fewer than eight items raise "Input past
// end of file".
StepResult ReadCommandLineSettings(std::string_view command_text,
                                   SettingsState& state);

}  // namespace lumafix
