/*
 * Takes the current directory's lock, reads the directory and checks that it holds an archive or
 * CONFIG.CFG, so that a run or an undo starts in a folder it holds alone. A separate check then
 * looks for files that must not be changed and passes out the undo record it reads on the way.
 * Refusals to enter are printed here, while those about files go back as a line for the caller to
 * print.
 */
#include "app/game_directory.h"

#include "driver/console.h"
#include "gameconfig/script_rewrite.h"
#include "gameconfig/undo_record.h"
#include "palette/archive_slot.h"
#include "settings/game.h"

namespace lumafix {

namespace {

void RefuseDirectory() {
  ShowBanner();
  for (const char* line :
       {"Cannot find any PAK files", "This Program must be run from the same",
        "directory as your PAK files or config.cfg",
        "Example directories are ID1, BASEQ2 or DATA1"}) {
    PrintLine(line);
  }
}

}  // namespace

Directory ReadGameDirectory() {
  Directory here = Directory::Read();
  here.set_created_name_case(CreatedNameCase(here.names()));
  return here;
}

std::optional<std::string> FilesRefusal(const Directory& here,
                                        const GameFacts& game,
                                        std::optional<UndoRecord>& record) {
  if (auto refusal = ArchiveRefusal(here)) return refusal;
  // Without the Quake 2 rules `record` stays as the caller passed it.
  if (!game.quake2_rules) return std::nullopt;
  if (auto refusal = ScriptRefusal(here)) return refusal;
  RecordRead read = ReadRecord(here);
  // Handed over even when the read also gives a refusal, so the caller looks at the returned line
  // first.
  record = std::move(read.record);
  return read.refusal;
}

std::optional<GameDirectory> EnterGameDirectory() {
  // Two runs at once in one directory would share the temporary names and
  // undo each other's renames: the second one waits for nothing, it stops.
  std::optional<DirectoryLock> lock = DirectoryLock::TryTake("");
  if (!lock) {
    PrintLine("Lumafix is already running in this directory");
    return std::nullopt;
  }
  Directory here = ReadGameDirectory();
  if (FindFile(here, kArchivePattern).empty() &&
      FindFile(here, "CONFIG.CFG").empty()) {
    RefuseDirectory();
    return std::nullopt;
  }
  // The lock moves into the result and is held as long as the caller keeps it.
  return GameDirectory{std::move(*lock), std::move(here)};
}

}  // namespace lumafix
