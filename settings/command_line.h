// Settings from the command line: the name of an INI file, or the caption
// and seven numbers inline after "[" (kept with the caption) or "#" (batch
// mode, no questions). The inline forms are written to LUMAFIX.INI first and
// read back from it, so that every form goes through one INI reader.
//
// An INI file holds a text item (the caption) and seven number items, in the
// settings' order, separated by commas or line ends.
#pragma once

namespace lumafix {

struct SettingsState;

// Applies the command line to `state`; an empty one changes nothing. An INI
// file that the directory search does not find gives "<NAME> not found" and
// ends the program (exit code 1); fewer than eight items end it with
// "Input past end of file".
void ReadCommandLineSettings(SettingsState& state);

}  // namespace lumafix
