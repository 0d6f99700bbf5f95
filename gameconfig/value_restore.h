// The undo's work on one file that the engines read their settings from,
// by value: every setting line of a recorded variable whose value is one a
// run wrote is set back to the player's value, in the line's own form, or
// removed where nothing set it before lumafix; a line holding any other
// value is the player's later choice (the engine's menu) and stays. Every
// other byte of the file stays as it is.
#pragma once

#include <string>
#include <vector>

#include "gameconfig/script_lines.h"
#include "gameconfig/undo_record.h"

namespace lumafix {

class Directory;
class File;

struct ValueRestore {
  // Each variable set back, in the order first met: to `value`, or removed
  // where `value` is "".
  std::vector<RecordedValue> put_back;
  // A value the player chose since, kept: the variable, that value and the
  // player's from before lumafix ("" for none).
  struct Kept {
    std::string variable;
    std::string value;
    std::string before;
  };
  std::vector<Kept> kept;
  // Recorded variables that lines of another kind mention (an alias, a
  // bind, a line with ";"): left as they are.
  std::vector<std::string> other_lines;

  bool changes() const { return !put_back.empty(); }
};

// Reads `name` of `directory` as the engines `engines` read it and, where
// `output` is given, writes each of its lines there as the undo leaves it,
// with its own line end. A value is noted as the player's later choice
// only for the engines of `savers`, which write their settings into this
// file when they quit (elsewhere a value of another kind is one the file
// held before lumafix, such as a script an engine no longer reads).
ValueRestore RestoreValues(const Directory& directory, const std::string& name,
                           const std::vector<Quake2Engine>& engines,
                           const std::vector<Quake2Engine>& savers,
                           const UndoRecord& record, File* output,
                           LineLimits limits = {});

}  // namespace lumafix
