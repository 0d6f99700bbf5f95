// The names of Quake 2's two start-up scripts and of the files a run makes
// beside each: its backup, the new script and the new backup, spelled as
// the script is (config.cfg, config.lmf), whatever the directory's archives
// are called; a new script is named as the archives are, and a backup
// already there keeps its own spelling.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumafix {

class Directory;

// The scripts' base names, in the order they are handled.
inline constexpr const char* kScriptBases[] = {"CONFIG", "AUTOEXEC"};

// The base of the script that `name` names in any letter case
// ("autoexec.cfg": "AUTOEXEC"); nothing for another name.
std::optional<std::string_view> ScriptBaseOf(std::string_view name);

struct ScriptFiles {
  bool exists = false;      // the script is there
  bool has_backup = false;  // a backup is there
  std::string script;       // base + ".CFG"
  std::string backup;       // base + ".LMF"
  // The new script, written in full before it takes the script's name.
  std::string new_script;  // base + ".LM$"
  // The new backup, a copy of the script, which then takes the backup's
  // name.
  std::string new_backup;  // base + ".LM~"
};

ScriptFiles FilesOf(const Directory& directory, std::string_view base);

// Removes the temporaries a run that was killed left (new script, new
// backup). The script itself is in place at every instant (the old one or
// the new one), so nothing else is undone.
void RemoveLeftovers(Directory& directory, std::string_view base);

// True when a killed run left a temporary of `base`'s (new script, new
// backup).
bool HasLeftovers(const Directory& directory, std::string_view base);

// Checks, before any change, that the leftovers RemoveLeftovers removes
// can go and their names can be made again.
void CheckLeftovers(const Directory& directory, const ScriptFiles& files);

}  // namespace lumafix
