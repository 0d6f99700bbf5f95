// Settings from the command line: the name of an INI file, or the caption
// and seven numbers inline after "[" (kept with the caption) or "#" (batch
// mode, no questions). lumafix writes the inline forms to LUMAFIX.INI first
// and reads them back from it, so that every form goes through one INI
// reader.
//
// An INI file holds a text item (the caption) and seven number items, in the
// settings' order, separated by commas or line ends.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "driver/run_error.h"

namespace lumafix {

class Directory;
class File;
struct SettingsState;

// The INI file the inline settings are kept in.
inline constexpr const char* kIniName = "LUMAFIX.INI";
// The name LUMAFIX.INI is written under before it takes its own.
inline constexpr const char* kNewIniName = "LUMAFIX.LM$";

// Reads the caption and the seven settings, in that order, from an open INI
// file; fewer than eight items raise "Input past end of file".
void ReadIniSettings(File& ini, SettingsState& state);

// The command line as the player typed it: the arguments after the
// program's name joined by single blanks, without leading blanks.
std::string TypedCommandLine(const std::vector<std::string>& arguments);

// Where a command line (TypedCommandLine) says the settings come from.
struct SettingsSource {
  enum class Kind {
    kSaved,    // an empty command line: the settings saved in LUMAFIX.DAT
    kIniFile,  // `text` is the INI file's name
    kInline,   // `text` is the INI file's one line: the caption and values
  };
  Kind kind = Kind::kSaved;
  // The command text: the command line with a to z in upper case, the "#"
  // of batch mode left out.
  std::string text;
  // The INI file's name as the player typed it (LUMAFIX.INI for the inline
  // forms), for the messages that name it.
  std::string typed_name;
  // A command line beginning with "#": no dialogue.
  bool batch_mode = false;
};

// "#..." is inline in batch mode (the "#" is not part of the line), "[..."
// inline with the "[" kept in the caption, anything else an INI file name.
SettingsSource ParseCommandText(std::string_view command_line);

// Applies `command_line` (TypedCommandLine) to `state`; an empty one changes
// nothing. An inline form is written to LUMAFIX.INI in `directory` and read
// back; a link at LUMAFIX.INI gives "lumafix.ini is a link: lumafix replaces
// only plain files" and kRefused. An INI file that the directory search does
// not find gives "<name> not found", the name as typed, and kRefused; fewer
// than eight items raise "Input past end of file".
StepResult ReadCommandLineSettings(Directory& directory,
                                   std::string_view command_line,
                                   SettingsState& state);

}  // namespace lumafix
