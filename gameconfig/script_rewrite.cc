#include "gameconfig/script_rewrite.h"

#include <string>

#include "driver/console.h"
#include "driver/files.h"
#include "settings/settings.h"

namespace lumafix {

namespace {

// The line as the filter sees it: without leading and trailing spaces (tabs
// stay), a to z in upper case.
std::string TestForm(std::string_view line) {
  const std::size_t first = line.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  const std::size_t last = line.find_last_not_of(' ');
  std::string form(line.substr(first, last - first + 1));
  for (char& c : form) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return form;
}

}  // namespace

bool KeepsLine(std::string_view line, double gl_modulate) {
  if (line.empty()) return true;
  const std::string form = TestForm(line);
  if (form.rfind("BIND", 0) == 0) return true;
  if (form.rfind("//", 0) == 0) return true;
  const auto contains = [&](const char* word) {
    return form.find(word) != std::string::npos;
  };
  return !(contains("INTENSITY") || contains("VID_GAMMA") ||
           (gl_modulate != 0 && contains("GL_MODULATE")));
}

void RewriteScript(std::string_view base, const Settings& settings) {
  const std::string script_name = std::string(base) + ".CFG";
  const std::string backup_name = std::string(base) + ".LMF";
  const bool exists = !FindFile(script_name).empty();

  File script;
  // Lines written keep the style of the script read: a script whose lines
  // end in LF alone, as the game writes it on Linux, stays that way.
  LineEnd style = LineEnd::kCrLf;
  if (exists) {
    if (!FindFile(backup_name).empty()) {
      // The backup of an earlier run may carry the read-only mark; it has
      // to go before the script can take its name.
      MakeWritable(backup_name);
      DeleteFiles(backup_name);
    }
    RenameFile(script_name, backup_name);
    script = OpenTextOutput(script_name);
    File backup = OpenTextInput(backup_name);
    bool first_line = true;
    while (!AtEndOfFile(backup)) {
      const std::string line = ReadLine(backup);
      if (first_line && LastLineEnd(backup) == LineEnd::kLf) {
        style = LineEnd::kLf;
      }
      first_line = false;
      if (KeepsLine(line, settings.gl_modulate)) {
        WriteText(script, line);
        WriteLineEnd(script, style);
      }
    }
    CloseFile(backup);
  }

  if (base == "CONFIG") {
    if (!exists) script = OpenTextOutput(script_name);
    WriteText(script, "set vid_gamma");
    WriteNumber(script, settings.gamma);
    WriteLineEnd(script, style);
    if (settings.gl_modulate != 0) {
      WriteText(script, "set gl_modulate");
      WriteNumber(script, settings.gl_modulate);
      WriteLineEnd(script, style);
    }
  }
  CloseFile(script);
}

void RewriteConfigScripts(const Settings& settings) {
  RewriteScript("CONFIG", settings);
  RewriteScript("AUTOEXEC", settings);
  EndLine();
  PrintText("CONFIG.CFG and AUTOEXEC.CFG updated.");
  EndLine();
  EndLine();
}

}  // namespace lumafix
