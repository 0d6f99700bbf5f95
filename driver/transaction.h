// A run's changes to the player's files, made as one transaction. First every
// change is staged: its new bytes written in full under a temporary name of
// the run's own and flushed to the disk. Then Commit makes the changes, each
// a rename or the one field written in place, in the order they were staged,
// and writes the renames through to the disk. The order of the stages is
// the caller's: it is chosen so that at every instant each of the player's
// files is as it was or as the change leaves it, never half written and
// never away from its name, and a change that was stopped can be finished.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "driver/files.h"

namespace lumafix {

class Directory;

// One change, staged: what takes effect at the commit, and how.
struct StagedChange {
  enum class How {
    kRename,      // the file `source` is renamed to the free name `target`
    kInstall,     // the temporary `source` takes the free name `target`
    kReplace,     // the temporary `source` takes the file `target`'s name,
                  // in one step, so that the name holds one or the other
    kWriteField,  // `field` is written in place at `position` of `target`
    kDelete,      // the program's own file `target` is deleted, whatever
                  // its read-only mark
  };
  StagedChange() = default;
  StagedChange(Directory* directory_in, How how_in, std::string source_in,
               std::string target_in, Position position_in,
               std::vector<std::uint8_t> field_in, unsigned step_in)
      : directory(directory_in),
        how(how_in),
        source(std::move(source_in)),
        target(std::move(target_in)),
        position(position_in),
        field(std::move(field_in)),
        step(step_in) {}

  Directory* directory = nullptr;
  How how = How::kRename;
  std::string source;
  std::string target;
  Position position = 0;
  std::vector<std::uint8_t> field;
  // The caller's name for the step the change belongs to, handed back as
  // the change is made (for the report of a failure).
  unsigned step = 0;
  // The change is written through to the disk (its directory synced)
  // before the next change is made, whatever its step.
  bool sync_after = false;
  // Where set, asked just before the change is made: false skips it (its
  // temporary goes, unnamed) and the commit goes on with the next. For a
  // file another program may write meanwhile, a game's own config.
  std::function<bool()> still_wanted;
};

class Transaction {
 public:
  Transaction() = default;
  // Removes every temporary that no committed change has given a name: a
  // failure while staging leaves no file of the run's behind, and one while
  // committing none of the changes it did not reach.
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // Takes `name` in `directory` as a temporary of the transaction's, before
  // the file is made: what a stopped run left under the name (a file, a
  // link to anything) is removed first (DeleteOwnIfPresent), and from then
  // on the transaction removes it, unless a committed kInstall or kReplace
  // gives it its name. A failure to write it names `written_for`, the
  // player's file it is written for, where one is given
  // (Directory::NoteWrittenFor).
  void AddTemporary(Directory& directory, std::string name,
                    std::string_view written_for = {});

  void Stage(StagedChange change);
  // Stages a change that is made before every one staged so far: what an
  // undo needs to know of the others, which must be on the disk first.
  void StageFirst(StagedChange change);

  // Marks a sync point within a step: the renames staged so far are written
  // through to the disk before the change staged next is made, as between
  // two steps, while the changes keep their own steps.
  void StageSyncPoint();

  // Makes the changes in their order, telling `entering` each one's step
  // before it; the renames of one step (or up to a sync point) are written
  // through to the disk before the next step's changes, and the last
  // step's at the end. A failure raises the rename's or the write's error,
  // and the changes before it stay made.
  void Commit(const std::function<void(unsigned step)>& entering = nullptr);

 private:
  struct Temporary {
    Directory* directory = nullptr;
    std::string name;
    bool named = false;  // a committed change gave it its name
  };
  std::vector<Temporary> temporaries_;
  std::vector<StagedChange> changes_;
};

}  // namespace lumafix
