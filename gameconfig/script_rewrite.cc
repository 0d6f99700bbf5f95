#include "gameconfig/script_rewrite.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "driver/console.h"
#include "driver/directory.h"
#include "driver/dos_name.h"
#include "driver/files.h"
#include "driver/number.h"
#include "driver/run_error.h"
#include "driver/text_input.h"
#include "driver/transaction.h"
#include "settings/settings.h"

namespace lumafix {

namespace {

// The line as the filter sees it: without leading and trailing spaces (tabs
// stay); its words are compared in upper case.
std::string_view TestForm(std::string_view line) {
  std::size_t first = 0;
  std::size_t end = line.size();
  while (first < end && line[first] == ' ') ++first;
  while (end > first && line[end - 1] == ' ') --end;
  return line.substr(first, end - first);
}

// True when `text` begins with `word` (upper case) without regard to the
// letter case of a to z.
bool StartsWithWord(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (UpperAscii(text[i]) != word[i]) return false;
  }
  return true;
}

// The words that drop a line, by the first letter they start with in
// either case: 1 INTENSITY, 2 VID_GAMMA, 3 GL_MODULATE.
constexpr std::array<std::uint8_t, 256> kWordStarts = [] {
  std::array<std::uint8_t, 256> starts{};
  starts['I'] = starts['i'] = 1;
  starts['V'] = starts['v'] = 2;
  starts['G'] = starts['g'] = 3;
  return starts;
}();

}  // namespace

bool KeepsLine(std::string_view line, double gl_modulate) {
  if (line.empty()) return true;
  const std::string_view form = TestForm(line);
  if (StartsWithWord(form, "BIND")) return true;
  if (form.starts_with("//")) return true;
  // One pass over the line: a word is tried only where its first letter
  // stands.
  const bool modulate = gl_modulate != 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(form.data());
  for (std::size_t i = 0; i < form.size(); ++i) {
    switch (kWordStarts[bytes[i]]) {
      case 0:
        break;
      case 1:
        if (StartsWithWord(form.substr(i), "INTENSITY")) return false;
        break;
      case 2:
        if (StartsWithWord(form.substr(i), "VID_GAMMA")) return false;
        break;
      default:
        if (modulate && StartsWithWord(form.substr(i), "GL_MODULATE")) {
          return false;
        }
        break;
    }
  }
  return true;
}

namespace {

// Writes into `script`, gives it the mode and owner of the script it
// replaces, writes it through to the disk and closes it: the kept lines of
// `source` (none when it is empty), then for CONFIG the lines that set
// vid_gamma and gl_modulate. True when what it wrote is `source` byte for
// byte (a script a run with these settings made already).
bool WriteFilteredScript(const Directory& directory, const std::string& source,
                         File& script, bool appends, const Settings& settings) {
  // Lines written keep the style of the script read: a script whose lines
  // end in LF alone, as the game writes it on Linux, stays that way.
  LineEnd style = LineEnd::kCrLf;
  // Whether the output is the script as it is, so far: every kept line with
  // the line end it had, and the dropped lines only at the end, where they
  // must be what is appended (`tail` holds them).
  bool same = !source.empty();
  std::string tail;
  constexpr std::size_t kMostTail = 4096;
  if (!source.empty()) {
    // Every byte of a kept line is written as it was read: the game reads
    // past a NUL or a Ctrl-Z, so they end nothing here.
    File old_script = OpenRawTextInput(directory, source);
    bool first_line = true;
    std::string_view line;
    std::string spill;
    // The kept lines go out in large blocks.
    constexpr std::size_t kBlock = 1 << 20;
    std::string block;
    block.reserve(kBlock + 256);
    while (NextLine(old_script, line, spill)) {
      const LineEnd end = LastLineEnd(old_script);
      if (first_line && end == LineEnd::kLf) style = LineEnd::kLf;
      first_line = false;
      if (KeepsLine(line, settings.gl_modulate)) {
        same = same && tail.empty() && end == style;
        block.append(line).append(LineEndText(style));
        if (block.size() >= kBlock) {
          WriteText(script, block);
          block.clear();
        }
      } else if (same) {
        tail.append(line).append(end == LineEnd::kNone ? "" : LineEndText(end));
        same = tail.size() <= kMostTail;
      }
    }
    WriteText(script, block);
    CloseFile(old_script);
  }
  std::string appended;
  if (appends) {
    appended = "set vid_gamma" + NumberText(settings.gamma) + " ";
    appended.append(LineEndText(style));
    if (settings.gl_modulate != 0) {
      appended += "set gl_modulate" + NumberText(settings.gl_modulate) + " ";
      appended.append(LineEndText(style));
    }
    WriteText(script, appended);
  }
  if (!source.empty()) KeepOwnerAndMode(script, directory, source);
  SyncFile(script);
  CloseFile(script);
  return same && tail == appended;
}

bool Appends(std::string_view base) { return base == "CONFIG"; }

// The names of one script's files. The script keeps the spelling of its
// name, and its backup and temporaries follow it (config.cfg, config.lmf),
// whatever the directory's archives are called; a new script is named as
// the archives are. A backup already there keeps its own spelling.
struct ScriptFiles {
  bool exists = false;      // the script is there
  bool has_backup = false;  // a backup is there
  std::string script;
  std::string backup;
  // The new script, written in full before it takes the script's name.
  std::string new_script;
  // The new backup: a second name of the script, which then takes the
  // backup's name.
  std::string new_backup;
};

ScriptFiles FilesOf(const Directory& directory, std::string_view base) {
  ScriptFiles files;
  const std::string script_name = std::string(base) + ".CFG";
  const std::string on_disk = directory.NameOnDisk(script_name);
  files.exists = !on_disk.empty();
  files.script = files.exists ? on_disk : directory.CreatedName(script_name);
  const std::string backup = directory.NameOnDisk(std::string(base) + ".LMF");
  files.has_backup = !backup.empty();
  files.backup =
      files.has_backup ? backup : WithEndingSpelledLike(files.script, "LMF");
  files.new_script = WithEndingSpelledLike(files.script, "LM$");
  files.new_backup = WithEndingSpelledLike(files.script, "LM~");
  return files;
}

// The temporaries a run that was killed left. The script itself is in
// place at every instant (the old one or the new one), so nothing else is
// undone.
void RemoveLeftovers(Directory& directory, std::string_view base) {
  DeleteOwnIfPresent(directory, std::string(base) + ".LM$");
  DeleteOwnIfPresent(directory, std::string(base) + ".LM~");
}

}  // namespace

void RewriteConfigScripts(Transaction& transaction, Directory& directory,
                          const Settings& settings, unsigned step) {
  std::vector<StagedChange> backups;
  std::vector<StagedChange> scripts;
  for (const char* base : {"CONFIG", "AUTOEXEC"}) {
    RemoveLeftovers(directory, base);
    const ScriptFiles files = FilesOf(directory, base);
    // A missing script is not made, and its backup is left alone; only
    // CONFIG gets one with the new values.
    if (!files.exists && !Appends(base)) continue;
    transaction.AddTemporary(directory, files.new_script);
    File output = OpenTextOutput(directory, files.new_script);
    const bool unchanged =
        WriteFilteredScript(directory, files.exists ? files.script : "", output,
                            Appends(base), settings);
    if (unchanged && files.has_backup) {
      // A script a run with these settings made already is left as it is,
      // and so is its backup: a run that was stopped after the scripts
      // changed, then run again, keeps the player's own script as the
      // backup.
      DeleteOwnIfPresent(directory, files.new_script);
      continue;
    }
    if (files.exists) {
      // The backup is the script as it is now, under a second name, which
      // replaces the old backup in one step; the script is never away from
      // its name.
      transaction.AddTemporary(directory, files.new_backup);
      LinkOrCopyFile(directory, files.script, files.new_backup);
      backups.push_back({&directory,
                         StagedChange::How::kReplace,
                         files.new_backup,
                         files.backup,
                         0,
                         {},
                         step});
    }
    scripts.push_back({&directory,
                       files.exists ? StagedChange::How::kReplace
                                    : StagedChange::How::kInstall,
                       files.new_script,
                       files.script,
                       0,
                       {},
                       step});
  }
  // Both backups first, then both scripts: the scripts change as close
  // together as two renames can, and each only once its backup holds it.
  for (std::vector<StagedChange>* changes : {&backups, &scripts}) {
    for (StagedChange& change : *changes) transaction.Stage(std::move(change));
  }
}

void ReportConfigScripts() {
  EndLine();
  PrintText("CONFIG.CFG and AUTOEXEC.CFG updated.");
  EndLine();
  EndLine();
}

void CheckConfigScripts(const Directory& directory) {
  for (const char* base : {"CONFIG", "AUTOEXEC"}) {
    const ScriptFiles files = FilesOf(directory, base);
    if (!files.exists && !Appends(base)) continue;
    for (const std::string& leftover : {files.new_script, files.new_backup}) {
      if (!directory.NameOnDisk(leftover).empty()) {
        CheckRenamable(directory, leftover);
      }
      CheckCreatable(directory, leftover);
    }
    if (!files.exists) {
      CheckCreatable(directory, files.script);
      continue;
    }
    // The script is read, then replaced.
    File script = OpenTextInput(directory, files.script);
    CloseFile(script);
    CheckRenamable(directory, files.script);
    if (files.has_backup) {
      CheckRenamable(directory, files.backup);
    } else {
      // Something the search does not report (a hidden or system file, a
      // directory, a FIFO) holds the backup's name.
      CheckCreatable(directory, files.backup);
    }
  }
}

std::optional<std::string> ScriptRefusal(const Directory& directory) {
  const std::vector<std::string> names = {"CONFIG.CFG", "CONFIG.LMF",
                                          "AUTOEXEC.CFG", "AUTOEXEC.LMF"};
  if (auto refusal = SpellingsRefusal(directory, names)) return refusal;
  // A link replaced would be gone, and its backup would be the link.
  for (const std::string& name : names) {
    // A link to nothing or to a directory is not among the files: it is
    // looked for as the names are spelled on each system.
    for (const std::string& spelling : {name, LowerAscii(name)}) {
      if (!IsLink(directory, spelling)) continue;
      const std::string on_disk = directory.NameOnDisk(spelling);
      return (on_disk.empty() ? spelling : on_disk) +
             " is a link: lumafix replaces only plain files";
    }
  }
  return std::nullopt;
}

}  // namespace lumafix
