#include "driver/transaction.h"

#include <algorithm>

#include "driver/directory.h"
#include "driver/run_error.h"

namespace lumafix {

Transaction::~Transaction() {
  for (const Temporary& temporary : temporaries_) {
    if (temporary.named) continue;
    try {
      DeleteOwnIfPresent(*temporary.directory, temporary.name);
    } catch (const RunError&) {
      // The next run removes it before it makes its own.
    }
  }
}

void Transaction::AddTemporary(Directory& directory, std::string name,
                               std::string_view written_for) {
  DeleteOwnIfPresent(directory, name);
  if (!written_for.empty()) directory.NoteWrittenFor(name, written_for);
  temporaries_.push_back({&directory, std::move(name), false});
}

void Transaction::Stage(StagedChange change) {
  changes_.push_back(std::move(change));
}

void Transaction::StageFirst(StagedChange change) {
  changes_.insert(changes_.begin(), std::move(change));
}

void Transaction::StageSyncPoint() {
  if (!changes_.empty()) changes_.back().sync_after = true;
}

void Transaction::Commit(const std::function<void(unsigned)>& entering) {
  // Directories with renames not yet written through.
  std::vector<Directory*> unsynced;
  const auto sync = [&] {
    for (Directory* directory : unsynced) SyncDirectory(*directory);
    unsynced.clear();
  };
  for (std::size_t i = 0; i < changes_.size(); ++i) {
    const StagedChange& change = changes_[i];
    // A step's renames are on the disk before the next step begins, so
    // that a power cut cannot keep a later step's and lose an earlier one's.
    if (i > 0 && changes_[i - 1].step != change.step) sync();
    if (entering) entering(change.step);
    if (change.still_wanted && !change.still_wanted()) continue;
    Directory& directory = *change.directory;
    switch (change.how) {
      case StagedChange::How::kRename:
      case StagedChange::How::kInstall:
        RenameFile(directory, change.source, change.target);
        break;
      case StagedChange::How::kReplace:
        ReplaceFile(directory, change.source, change.target);
        break;
      case StagedChange::How::kDelete:
        // Only files of the program's own go (a patch archive, a backup, a
        // script it made), whatever their read-only mark: a backup keeps
        // its script's.
        if (directory.NameOnDisk(change.target).empty()) {
          FailWith(ErrorCode::kFileNotFound, directory.PathOf(change.target),
                   "No such file");
        }
        DeleteOwnIfPresent(directory, change.target);
        break;
      case StagedChange::How::kWriteField: {
        File file = OpenBinary(directory, change.target);
        WriteBytes(file, change.position, change.field);
        SyncFile(file);
        CloseFile(file);
        continue;
      }
    }
    if (change.how == StagedChange::How::kInstall ||
        change.how == StagedChange::How::kReplace) {
      for (Temporary& temporary : temporaries_) {
        if (temporary.directory == &directory &&
            SameNameIgnoringCase(temporary.name, change.source)) {
          temporary.named = true;
        }
      }
    }
    if (std::find(unsynced.begin(), unsynced.end(), &directory) ==
        unsynced.end()) {
      unsynced.push_back(&directory);
    }
    if (change.sync_after) sync();
  }
  sync();
}

}  // namespace lumafix
