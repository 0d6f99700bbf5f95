/*
 * Keeps what runs changed as lists in memory, turns them into text lines and back, and brings that
 * text to disk through a temporary file that a transaction then moves into place. The Add methods
 * keep the lists free of repeats, and ParseRecord builds its record under the same rules, so a
 * loaded record behaves like one built during a run. Reading is all or nothing: the first bad line
 * refuses the whole text. Numbers are matched by value, variable names exactly, and script bases
 * in upper case.
 */
#include "gameconfig/undo_record.h"

#include <algorithm>
#include <iterator>

#include "driver/directory.h"
#include "driver/dos_name.h"
#include "driver/files.h"
#include "driver/transaction.h"
#include "gameconfig/setting_line.h"

namespace lumafix {

namespace {

constexpr std::string_view kFirstLine = "lumafix record 1";

bool SameEntry(const RecordedValue& a, Quake2Engine engine,
               std::string_view variable) {
  return a.engine == engine && a.variable == variable;
}

// Splits at each single space, so two spaces in a row or one at the end give an empty word, which
// makes the caller's word count fail. An empty line gives one empty word, so words[0] always
// exists.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t start = 0;
  while (start <= line.size()) {
    std::size_t end = line.find(' ', start);
    if (end == std::string_view::npos) end = line.size();
    words.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

// Takes both cases, though RecordText writes capitals; -1 marks a character that is no digit,
// which the caller must test before doing arithmetic with it.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

constexpr char kHex[] = "0123456789ABCDEF";

// The value entry of the words "KIND ENGINE VARIABLE VALUE"; nothing for a
// word that is not one of them.
std::optional<RecordedValue> ValueEntry(
    const std::vector<std::string_view>& words, bool may_be_none) {
  if (words.size() != 4) return std::nullopt;
  const auto engine = EngineOfOption(words[1]);
  if (!engine || VariableNamed(FactsOf(*engine), words[2]) == nullptr) {
    return std::nullopt;
  }
  RecordedValue value{*engine, std::string(words[2]), std::string(words[3])};
  // Only a player's value may be "-", kept in memory as "". For the other kinds "-" goes on to
  // EngineNumber, which refuses it for having no digits.
  if (may_be_none && words[3] == "-") {
    value.value.clear();
    return value;
  }
  if (!EngineNumber(words[3])) return std::nullopt;
  return value;
}

}  // namespace

// The pointer is into the player list, so adding a player value may leave it dangling.
const RecordedValue* UndoRecord::PlayerValue(Quake2Engine engine,
                                             std::string_view variable) const {
  for (const RecordedValue& value : player) {
    if (SameEntry(value, engine, variable)) return &value;
  }
  return nullptr;
}

// Looks through both lists and compares numbers, so a recorded "0.8" matches 0.800000. An entry
// whose text is no number equals nothing.
bool UndoRecord::Wrote(Quake2Engine engine, std::string_view variable,
                       double number) const {
  for (const std::vector<RecordedValue>* values : {&written, &read}) {
    for (const RecordedValue& value : *values) {
      if (SameEntry(value, engine, variable) &&
          EngineNumber(value.value) == number) {
        return true;
      }
    }
  }
  return false;
}

namespace {

bool Holds(const std::vector<std::string>& bases, std::string_view base) {
  // Stored bases are upper case, and only the one asked for is converted here. A base put into the
  // lists by other means than Add must be upper case already, or it is not found.
  return std::find(bases.begin(), bases.end(), UpperAscii(base)) != bases.end();
}

void Add(std::vector<std::string>& bases, std::string_view base) {
  if (!Holds(bases, base)) bases.push_back(UpperAscii(base));
}

}  // namespace

bool UndoRecord::Made(std::string_view base) const { return Holds(made, base); }

bool UndoRecord::Backed(std::string_view base) const {
  return Holds(backed, base);
}

std::vector<Quake2Engine> UndoRecord::Engines() const {
  std::vector<Quake2Engine> writers;
  std::vector<Quake2Engine> readers;
  // The qualified name is needed: inside this member, plain Engines() would mean the member
  // itself.
  for (const Quake2Engine engine : lumafix::Engines()) {
    const auto has = [&](const std::vector<RecordedValue>& values) {
      return std::any_of(values.begin(), values.end(),
                         [&](const auto& v) { return v.engine == engine; });
    };
    if (has(written)) {
      writers.push_back(engine);
    } else if (has(player) || has(read)) {
      // An engine with only a player's value counts as a reader too, while one with both written
      // and read values is listed once, among the writers.
      readers.push_back(engine);
    }
  }
  writers.insert(writers.end(), readers.begin(), readers.end());
  return writers;
}

void UndoRecord::AddPlayerValue(RecordedValue value) {
  // The first value stays. A later call may come when the file already holds a run's value, and
  // taking that one would lose what the undo has to put back.
  if (PlayerValue(value.engine, value.variable) == nullptr) {
    player.push_back(std::move(value));
  }
}

void UndoRecord::AddWritten(RecordedValue value) {
  const auto number = EngineNumber(value.value);
  if (number && Wrote(value.engine, value.variable, *number)) {
    // A value the engine read before is one a run wrote for it now.
    const auto read_before = [&](const RecordedValue& entry) {
      return SameEntry(entry, value.engine, value.variable) &&
             EngineNumber(entry.value) == number;
    };
    // Wrote covers both lists. With 0.8 under read, adding "0.80" removes that entry and goes on
    // to append it as written; with 0.8 already under written, nothing is erased and the call ends
    // here. So a number passes from read to written, not the other way.
    if (std::erase_if(read, read_before) == 0) return;
  }
  written.push_back(std::move(value));
}

void UndoRecord::AddRead(RecordedValue value) {
  const auto number = EngineNumber(value.value);
  // A number already known as written is not noted as read as well, which keeps it in one list.
  if (number && Wrote(value.engine, value.variable, *number)) return;
  read.push_back(std::move(value));
}

void UndoRecord::AddMade(std::string_view base) { Add(made, base); }

void UndoRecord::RemoveMade(std::string_view base) {
  std::erase(made, UpperAscii(base));
}

void UndoRecord::AddBacked(std::string_view base) { Add(backed, base); }

void UndoRecord::RemoveBacked(std::string_view base) {
  std::erase(backed, UpperAscii(base));
}

std::string RecordText(const UndoRecord& record) {
  std::string text(kFirstLine);
  text += "\n";
  const auto values = [&](std::string_view kind,
                          const std::vector<RecordedValue>& entries) {
    for (const RecordedValue& value : entries) {
      text.append(kind).append(" ").append(FactsOf(value.engine).option);
      text.append(" ").append(value.variable).append(" ");
      // An empty value becomes "-" because an empty word could not be read back as a value.
      // ParseRecord takes "-" for player lines alone, so written and read entries must hold a
      // number.
      text.append(value.value.empty() ? "-" : value.value).append("\n");
    }
  };
  values("player", record.player);
  values("wrote", record.written);
  values("read", record.read);
  for (const std::string& base : record.made) {
    // Lower case is needed here, as ParseRecord accepts only "config" and "autoexec" spelled that
    // way.
    text += "made " + LowerAscii(base) + "\n";
  }
  for (const std::string& base : record.backed) {
    text += "backed " + LowerAscii(base) + "\n";
  }
  if (record.renderer) {
    text += "renderer";
    for (const std::uint8_t byte : *record.renderer) {
      text += ' ';
      // The high half comes first: a byte of 63 gives 63 >> 4 = 3 and 63 & 15 = 15, so "3F".
      text += kHex[byte >> 4];
      text += kHex[byte & 15];
    }
    text += "\n";
  }
  return text;
}

ParsedRecord ParseRecord(std::string_view text) {
  UndoRecord record;
  std::size_t number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    ++number;
    std::size_t end = text.find('\n', start);
    // A last line without its LF is still read. After a final LF, start equals the text's size and
    // the loop ends, so no empty line is counted.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (number == 1) {
      if (line != kFirstLine) return {std::nullopt, 1};
      continue;
    }
    const std::vector<std::string_view> words = Words(line);
    if (words[0] == "player" || words[0] == "wrote" || words[0] == "read") {
      const auto value = ValueEntry(words, words[0] == "player");
      if (!value) return {std::nullopt, number};
      if (words[0] == "player") {
        // A second player line for the same variable is refused, since the two could disagree
        // about what to put back. Repeated wrote and read lines are merged by the Add methods
        // instead.
        if (record.PlayerValue(value->engine, value->variable) != nullptr) {
          return {std::nullopt, number};
        }
        record.player.push_back(*value);
      } else if (words[0] == "wrote") {
        record.AddWritten(*value);
      } else {
        record.AddRead(*value);
      }
    } else if ((words[0] == "made" || words[0] == "backed") &&
               words.size() == 2 &&
               (words[1] == "config" || words[1] == "autoexec")) {
      if (words[0] == "made") {
        record.AddMade(words[1]);
      } else {
        record.AddBacked(words[1]);
      }
    } else if (words[0] == "renderer" && words.size() == 6 &&
               !record.renderer) {
      std::array<std::uint8_t, 5> field{};
      for (std::size_t i = 0; i < field.size(); ++i) {
        const std::string_view hex = words[i + 1];
        if (hex.size() != 2 || HexDigit(hex[0]) < 0 || HexDigit(hex[1]) < 0) {
          return {std::nullopt, number};
        }
        field[i] =
            static_cast<std::uint8_t>(HexDigit(hex[0]) * 16 + HexDigit(hex[1]));
      }
      record.renderer = field;
    } else {
      return {std::nullopt, number};
    }
  }
  if (number == 0) return {std::nullopt, 1};
  return {std::move(record), 0};
}

std::string RecordNameIn(const Directory& directory) {
  const std::string on_disk = directory.NameOnDisk(kRecordName);
  return on_disk.empty() ? directory.CreatedName(kRecordName) : on_disk;
}

RecordRead ReadRecord(const Directory& directory) {
  const std::string name = directory.NameOnDisk(kRecordName);
  if (name.empty()) return {};
  File file = OpenBinaryReadOnly(directory, name);
  const Position length = FileLength(file);
  std::string text;
  std::size_t bad_line = 0;
  if (length > kMostRecordBytes) {
    bad_line = 1;
  } else {
    const std::vector<std::uint8_t> bytes =
        ReadBytes(file, 1, static_cast<std::size_t>(length));
    text.assign(bytes.begin(), bytes.end());
  }
  CloseFile(file);
  ParsedRecord parsed;
  if (bad_line == 0) parsed = ParseRecord(text);
  if (parsed.record) return {std::move(parsed.record), std::nullopt};
  return {
      std::nullopt,
      name + " is not a record lumafix wrote (line " +
          std::to_string(parsed.bad_line == 0 ? bad_line : parsed.bad_line) +
          "): put back the one it wrote, or remove it (the undo then "
          "cannot put back your engine's own saved settings)"};
}

void CheckRecord(const Directory& directory) {
  const std::string temporary = directory.CreatedName(kNewRecordName);
  if (!directory.NameOnDisk(temporary).empty()) {
    CheckRenamable(directory, temporary);
  }
  CheckCreatable(directory, temporary);
  // The same choice as in StageRecordFirst: a record already there will be replaced, so it must
  // allow a rename, while a missing one needs a name that can be created.
  if (directory.NameOnDisk(kRecordName).empty()) {
    CheckCreatable(directory, RecordNameIn(directory));
  } else {
    CheckRenamable(directory, RecordNameIn(directory));
  }
}

void RemoveRecordLeftover(Directory& directory) {
  DeleteOwnIfPresent(directory, kNewRecordName);
}

std::string WriteNewRecord(Transaction& transaction, Directory& directory,
                           const UndoRecord& record) {
  const std::string temporary = directory.CreatedName(kNewRecordName);
  // The transaction learns of the temporary before the file exists, so a failure while writing
  // leaves nothing it has not been told of. The sync comes before the close and the later rename,
  // so the record's name is not given to text that has yet to reach the disk.
  transaction.AddTemporary(directory, temporary, RecordNameIn(directory));
  File file = OpenTextOutput(directory, temporary);
  WriteText(file, RecordText(record));
  SyncFile(file);
  CloseFile(file);
  return temporary;
}

UndoRecord ValuesOf(const UndoRecord& record,
                    const std::vector<Quake2Engine>& engines) {
  // The made and backed lists and the renderer field stay empty, so the result cannot stand in for
  // the full record. Entries keep their order.
  UndoRecord values;
  const auto wanted = [&](const RecordedValue& value) {
    return std::find(engines.begin(), engines.end(), value.engine) !=
           engines.end();
  };
  std::copy_if(record.player.begin(), record.player.end(),
               std::back_inserter(values.player), wanted);
  std::copy_if(record.written.begin(), record.written.end(),
               std::back_inserter(values.written), wanted);
  std::copy_if(record.read.begin(), record.read.end(),
               std::back_inserter(values.read), wanted);
  return values;
}

// The temporary is written during this call; only giving it the record's name waits for the
// transaction. The staged change keeps a pointer to the directory, which must therefore live until
// the transaction is done with it.
void StageRecordFirst(Transaction& transaction, Directory& directory,
                      const UndoRecord& record, unsigned step) {
  const std::string target = RecordNameIn(directory);
  const bool exists = !directory.NameOnDisk(kRecordName).empty();
  const std::string temporary = WriteNewRecord(transaction, directory, record);
  StagedChange change{
      &directory,
      exists ? StagedChange::How::kReplace : StagedChange::How::kInstall,
      temporary,
      target,
      0,
      {},
      step};
  // On the disk before any change it tells of.
  change.sync_after = true;
  transaction.StageFirst(std::move(change));
}

}  // namespace lumafix
