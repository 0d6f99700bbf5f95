// What the scripts a run reads say of the player's values: each script's
// lines watched, as they are read, for the settings of some variables of an
// engine, the last setting line of each that lumafix did not write giving
// its value there.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gameconfig/undo_record.h"
#include "settings/quake2_engine.h"

namespace lumafix {

// Some variables of an engine, by its own names.
struct EngineVariables {
  const EngineFacts* engine;
  std::vector<std::string> variables;
};

// Watches the lines of one script for the settings of some variables of
// some engines: for each, the last setting line that lumafix did not write
// gives its value there.
class ValueWatch {
 public:
  // For `wanted`, by what `record` says lumafix wrote.
  ValueWatch(const std::vector<EngineVariables>& wanted,
             const UndoRecord& record);
  ValueWatch(const ValueWatch&) = delete;
  ValueWatch& operator=(const ValueWatch&) = delete;

  // The script's next line, held whole, and the filter's words in it
  // (LineWords::found; all of them where not known).
  void Take(std::string_view line, std::uint32_t words = ~0u);
  // Sets in `values` each value the script sets for an engine and variable
  // watched.
  void Apply(std::vector<RecordedValue>& values) const;

 private:
  struct Watched {
    const EngineFacts* engine;
    std::vector<std::string> variables;
    std::vector<std::optional<std::string>> found;
  };
  const UndoRecord& record_;
  std::vector<Quake2Engine> engines_;  // the record's
  std::vector<Watched> watched_;
  // The names a line may set one by, its own and an old one, for a quick
  // look before a line is read as a setting.
  std::vector<std::string> names_;
  // The filter's words those names hold: a line with none of them sets
  // none of the variables.
  std::uint32_t words_ = 0;
};

// What a run's rewrite finds of the player's values in the scripts it reads
// (config.cfg and autoexec.cfg of the game folder, and their backups).
class ScriptWatches {
 public:
  ScriptWatches(const std::vector<EngineVariables>& wanted,
                const UndoRecord& record);
  // The watch of the script of `base` ("CONFIG", "AUTOEXEC"), and of its
  // backup.
  ValueWatch& Script(std::string_view base);
  ValueWatch& Backup(std::string_view base);
  // After the rewrite read the script of `base`: whether lumafix made it,
  // and whether its backup holds the player's script (read to its end).
  void Found(std::string_view base, bool made, bool backup_holds);
  // The watch of the player's own script of `base`, where the rewrite read
  // one; nullptr for a script it did not read or one lumafix made (set
  // `made`).
  const ValueWatch* Players(std::string_view base, bool& made) const;

 private:
  struct Watched {
    std::unique_ptr<ValueWatch> script;
    std::unique_ptr<ValueWatch> backup;
    bool found = false;
    bool made = false;
    bool backup_holds = false;
  };
  Watched& Of(std::string_view base);
  const Watched& Of(std::string_view base) const;
  std::array<Watched, 2> watched_;
};

}  // namespace lumafix
