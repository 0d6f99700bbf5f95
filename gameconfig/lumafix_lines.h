// Which lines of a script are lumafix's own. Where the folder has a record
// (undo_record.h), only those exactly as a recorded run wrote them and, in
// config.cfg, which the engine itself rewrites on quit, the engine's own
// write-back lines of a value a run wrote. A folder changed by a version
// that kept no record is read as that version read it: every line some run
// drops is lumafix's.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "gameconfig/script_lines.h"
#include "settings/quake2_engine.h"

namespace lumafix {

struct SettingLine;
struct UndoRecord;

// True when some run drops `line`, whatever its settings: the line sets
// what lumafix sets.
bool SomeRunDrops(const ScriptLines& line);

// Which lines of a script are lumafix's own, for `record` (nullptr for a
// folder without one) and the script `base` ("CONFIG", "AUTOEXEC").
class LumafixLines {
 public:
  LumafixLines(const UndoRecord* record, std::string_view base);
  // Whether the script's line `line` is lumafix's.
  bool IsLumafixs(const ScriptLines& line) const;
  const UndoRecord* record() const { return record_; }

 private:
  const UndoRecord* record_;
  bool engine_rewrites_;
  // Every line a recorded run wrote, as it wrote it.
  std::vector<std::string> run_lines_;
};

// True when `line` is as a run wrote it for one of `record`'s written
// values, but for blanks at its end.
bool IsRecordedRunLine(const UndoRecord& record, std::string_view line);

// True when `line`, which sets `variable` of `engine` as `setting` reads
// it, holds a value lumafix wrote: as a recorded run wrote it (but for
// blanks at its end), or as the engine writes such a value back on quit
// under its own name. A line of the player's own that happens to hold
// such a value is not one.
bool HoldsValueLumafixWrote(const UndoRecord& record, Quake2Engine engine,
                            std::string_view variable, std::string_view line,
                            const SettingLine& setting);

}  // namespace lumafix
