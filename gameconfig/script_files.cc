/*
 * Works out how a script, its backup and its two temporaries are spelled in a directory, and
 * finds, checks or removes temporaries left there. FilesOf only looks names up and changes
 * nothing; CheckLeftovers takes its result, while RemoveLeftovers needs just the base.
 */
#include "gameconfig/script_files.h"

#include "driver/directory.h"
#include "driver/dos_name.h"

namespace lumafix {

std::optional<std::string_view> ScriptBaseOf(std::string_view name) {
  for (const char* base : kScriptBases) {
    if (SameNameIgnoringCase(name, std::string(base) + ".CFG")) return base;
  }
  return std::nullopt;
}

ScriptFiles FilesOf(const Directory& directory, std::string_view base) {
  ScriptFiles files;
  const std::string script_name = std::string(base) + ".CFG";
  const std::string on_disk = directory.NameOnDisk(script_name);
  files.exists = !on_disk.empty();
  // A missing script still gets a name, since the names below copy its spelling.
  files.script = files.exists ? on_disk : directory.CreatedName(script_name);
  const std::string backup = directory.NameOnDisk(std::string(base) + ".LMF");
  files.has_backup = !backup.empty();
  // Beside config.cfg a first backup becomes config.lmf, but a CONFIG.LMF already there stays
  // CONFIG.LMF.
  files.backup =
      files.has_backup ? backup : WithEndingSpelledLike(files.script, "LMF");
  files.new_script = WithEndingSpelledLike(files.script, "LM$");
  files.new_backup = WithEndingSpelledLike(files.script, "LM~");
  return files;
}

void RemoveLeftovers(Directory& directory, std::string_view base) {
  DeleteOwnIfPresent(directory, std::string(base) + ".LM$");
  DeleteOwnIfPresent(directory, std::string(base) + ".LM~");
}

bool HasLeftovers(const Directory& directory, std::string_view base) {
  return !directory.NameOnDisk(std::string(base) + ".LM$").empty() ||
         !directory.NameOnDisk(std::string(base) + ".LM~").empty();
}

void CheckLeftovers(const Directory& directory, const ScriptFiles& files) {
  for (const std::string& leftover : {files.new_script, files.new_backup}) {
    if (!directory.NameOnDisk(leftover).empty()) {
      CheckRenamable(directory, leftover);
    }
    // Needed with or without a leftover, as the run creates both names anew.
    CheckCreatable(directory, leftover);
  }
}

}  // namespace lumafix
