// The record of what lumafix's Quake 2 runs changed, which the undo puts
// back: kept as LUMAFIX.UND in the game folder (spelled in the folder's
// case), the first change a run commits and the last an undo removes. Text
// lines, each ending in LF (a CR before it is taken too):
//
//   lumafix record 1                 the first line
//   player ENGINE VARIABLE VALUE     the value ENGINE had for VARIABLE
//                                    before lumafix's first change for it,
//                                    or "-" where nothing set it
//   wrote ENGINE VARIABLE VALUE      a value a run wrote for it
//   read ENGINE VARIABLE VALUE       a value ENGINE takes from a line a
//                                    run wrote for another engine, or
//                                    starts with where the run's filter
//                                    took its own line
//   made BASE                        a script a run made where the player
//                                    had none ("config", "autoexec")
//   backed BASE                      a script whose backup a run made
//                                    after an earlier run had changed it
//   renderer HH HH HH HH HH          ref_gl.dll's default intensity field
//                                    before a run first changed it
//
// ENGINE is --engine's word (original, yamagi, q2pro), VARIABLE the
// engine's own name, VALUE a number as it was written.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/quake2_engine.h"

namespace lumafix {

class Directory;
class Transaction;

inline constexpr const char* kRecordName = "LUMAFIX.UND";
// The new record, written in full before it takes the record's name.
inline constexpr const char* kNewRecordName = "LUMAFIX.LM~";
// A record is a few lines for each setting tried: one longer than this is
// not lumafix's.
inline constexpr std::int64_t kMostRecordBytes = 1 << 20;

struct RecordedValue {
  Quake2Engine engine{};
  std::string variable;
  // The number's text; "" for a player's value that nothing set.
  std::string value;
  bool operator==(const RecordedValue&) const = default;
};

struct UndoRecord {
  std::vector<RecordedValue> player;
  std::vector<RecordedValue> written;
  // The values other engines take from the lines a run wrote, or start
  // with where its filter took their own lines, and may save in their own
  // configs.
  std::vector<RecordedValue> read;
  // Script bases, upper case ("CONFIG", "AUTOEXEC").
  std::vector<std::string> made;
  // The scripts whose backup holds the script as it was after a run: a
  // value of a recorded variable there that no run wrote is one the player
  // (or the engine's menu) chose since lumafix.
  std::vector<std::string> backed;
  std::optional<std::array<std::uint8_t, 5>> renderer;

  // The player's value of (engine, variable), where it is recorded.
  const RecordedValue* PlayerValue(Quake2Engine engine,
                                   std::string_view variable) const;
  // Whether a run wrote `number` (as the engines read numbers) for
  // (engine, variable), or the engine took it from a run's line.
  bool Wrote(Quake2Engine engine, std::string_view variable,
             double number) const;
  bool Made(std::string_view base) const;
  // The engines with values recorded: those a run wrote for, then those
  // that only read a run's lines, each in the table's order.
  std::vector<Quake2Engine> Engines() const;

  void AddPlayerValue(RecordedValue value);
  void AddWritten(RecordedValue value);
  void AddRead(RecordedValue value);
  void AddMade(std::string_view base);
  void RemoveMade(std::string_view base);
  bool Backed(std::string_view base) const;
  void AddBacked(std::string_view base);
  void RemoveBacked(std::string_view base);

  bool operator==(const UndoRecord&) const = default;
};

// What of `record` concerns `engines`: their values alone.
UndoRecord ValuesOf(const UndoRecord& record,
                    const std::vector<Quake2Engine>& engines);

// The record's text.
std::string RecordText(const UndoRecord& record);

// The record `text` holds, or the number of its first line that is not a
// record's (1 for a first line that is not the record's own).
struct ParsedRecord {
  std::optional<UndoRecord> record;
  std::size_t bad_line = 0;
};
ParsedRecord ParseRecord(std::string_view text);

// The record of `directory` (the game folder), nothing when there is none,
// or the refusal's line for one that lumafix cannot read ("LUMAFIX.UND
// cannot be read (line 3): ...").
struct RecordRead {
  std::optional<UndoRecord> record;
  std::optional<std::string> refusal;
};
RecordRead ReadRecord(const Directory& directory);

// The record's name in `directory`: as it is on disk, else as lumafix
// creates it there.
std::string RecordNameIn(const Directory& directory);

// Checks, before any change, that the record can be written or removed:
// its name held by nothing the search does not report (a FIFO, a
// directory: "File already exists"), its temporary's free.
void CheckRecord(const Directory& directory);

// Removes the new record a killed run or undo left.
void RemoveRecordLeftover(Directory& directory);

// Writes `record` in full, through to the disk, under kNewRecordName as a
// temporary of `transaction`; its name.
std::string WriteNewRecord(Transaction& transaction, Directory& directory,
                           const UndoRecord& record);

// Writes `record` in full under kNewRecordName and stages, as the first
// change of `transaction` (tagged `step`), the step that gives it the
// record's name.
void StageRecordFirst(Transaction& transaction, Directory& directory,
                      const UndoRecord& record, unsigned step);

}  // namespace lumafix
