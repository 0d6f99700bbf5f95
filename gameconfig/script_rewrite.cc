#include "gameconfig/script_rewrite.h"

#include <algorithm>
#include <string>

#include "driver/console.h"
#include "driver/directory.h"
#include "driver/dos_name.h"
#include "driver/files.h"
#include "driver/run_error.h"
#include "driver/temporary_file.h"
#include "driver/text_input.h"
#include "settings/settings.h"

namespace lumafix {

namespace {

// The line as the filter sees it: without leading and trailing spaces (tabs
// stay); its words are compared in upper case.
std::string_view TestForm(std::string_view line) {
  const std::size_t first = line.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = line.find_last_not_of(' ');
  return line.substr(first, last - first + 1);
}

}  // namespace

bool KeepsLine(std::string_view line, double gl_modulate) {
  if (line.empty()) return true;
  const std::string_view form = TestForm(line);
  // The words are looked for in an upper-case copy, on the stack for the
  // lines a script holds.
  char stack[256];
  std::string heap;
  char* upper = stack;
  if (form.size() > sizeof stack) {
    heap.resize(form.size());
    upper = heap.data();
  }
  for (std::size_t i = 0; i < form.size(); ++i) upper[i] = UpperAscii(form[i]);
  const std::string_view test(upper, form.size());
  if (test.starts_with("BIND")) return true;
  if (test.starts_with("//")) return true;
  const auto contains = [&](std::string_view word) {
    return test.find(word) != std::string_view::npos;
  };
  return !(contains("INTENSITY") || contains("VID_GAMMA") ||
           (gl_modulate != 0 && contains("GL_MODULATE")));
}

namespace {

// Writes into `script`, and closes it: the kept lines of `source` (none
// when it is empty), then for CONFIG the lines that set vid_gamma and
// gl_modulate.
void WriteFilteredScript(const Directory& directory, const std::string& source,
                         File& script, bool appends, const Settings& settings) {
  // Lines written keep the style of the script read: a script whose lines
  // end in LF alone, as the game writes it on Linux, stays that way.
  LineEnd style = LineEnd::kCrLf;
  if (!source.empty()) {
    File old_script = OpenTextInput(directory, source);
    bool first_line = true;
    std::string line;
    while (!AtEndOfFile(old_script)) {
      ReadLine(old_script, line);
      if (first_line && LastLineEnd(old_script) == LineEnd::kLf) {
        style = LineEnd::kLf;
      }
      first_line = false;
      if (KeepsLine(line, settings.gl_modulate)) {
        WriteText(script, line);
        WriteLineEnd(script, style);
      }
    }
    CloseFile(old_script);
  }
  if (appends) {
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

}  // namespace

namespace {

bool Present(const Directory& directory, const std::string& name) {
  return !FindFile(directory, name).empty();
}

// A run killed while it rewrote a script leaves its traces: its new script,
// and, between its two renames, the backup without its script. The
// interrupted run is undone before this run's own work: its new script goes
// and the backup, the old script itself, takes the script's name again,
// spelled as the backup is.
void RecoverInterruptedRun(Directory& directory, const std::string& script_name,
                           const std::string& backup_name,
                           const std::string& new_name) {
  if (Present(directory, new_name)) DeleteFiles(directory, new_name);
  if (!Present(directory, script_name) && Present(directory, backup_name)) {
    RenameFile(directory, backup_name,
               WithEndingSpelledLike(directory.NameOnDisk(backup_name), "CFG"));
  }
}

}  // namespace

void RewriteScript(Directory& directory, std::string_view base,
                   const Settings& settings) {
  const std::string script_name = std::string(base) + ".CFG";
  const std::string backup_name = std::string(base) + ".LMF";
  // The new script is written under this name first and takes the script's
  // name only once it is complete, so that a failure at any point (a full
  // disk, a kill) leaves the old text in the script or in its backup, and a
  // run after such a failure cannot back up a half-written script over it.
  const std::string new_name = std::string(base) + ".LM$";
  RecoverInterruptedRun(directory, script_name, backup_name, new_name);
  const std::string on_disk = directory.NameOnDisk(script_name);
  const bool exists = !on_disk.empty();
  const bool appends = base == "CONFIG";
  if (!exists && !appends) return;

  // An existing script keeps the spelling of its name, and its backup
  // follows it (config.cfg, config.lmf), whatever the directory's archives
  // are called; a new script is named as the archives are.
  const std::string script =
      exists ? on_disk : directory.CreatedName(script_name);
  const auto like_script = [&](const char* ending) {
    return WithEndingSpelledLike(script, ending);
  };
  // A new script that did not take its place is not left behind.
  TemporaryFile new_script(directory, like_script("LM$"));
  File output = OpenTextOutput(directory, new_script.name());
  WriteFilteredScript(directory, exists ? script : "", output, appends,
                      settings);
  if (exists) {
    if (Present(directory, backup_name)) {
      // The backup of an earlier run may carry the read-only mark; it has
      // to go before the script can take its name.
      MakeWritable(directory, backup_name);
      DeleteFiles(directory, backup_name);
    }
    RenameFile(directory, script, like_script("LMF"));
  }
  RenameFile(directory, new_script.name(), script);
  new_script.Release();
}

void RewriteConfigScripts(Directory& directory, const Settings& settings) {
  RewriteScript(directory, "CONFIG", settings);
  RewriteScript(directory, "AUTOEXEC", settings);
  EndLine();
  PrintText("CONFIG.CFG and AUTOEXEC.CFG updated.");
  EndLine();
  EndLine();
}

}  // namespace lumafix
