/*
 * Keeps one directory's listing in memory and runs the DOS-name file operations against it.
 * Directory::Read fills the listing from the disk once; after that a name in any letter case is
 * resolved to its spelling on disk from memory, and only then turned into a system path for the
 * platform layer. Operations check first, make the platform call next and note the change in the
 * listing last, so a call that throws leaves the listing as it was. The names stay in bytewise
 * order with their hashes at the same indexes, which the binary searches and the case-blind lookup
 * both rely on.
 */
#include "driver/directory.h"

#include <algorithm>

#include "driver/files_platform.h"
#include "driver/path_names.h"
#include "driver/run_error.h"
#include "driver/word_list.h"

namespace lumafix {

namespace {

// A colon alone is enough, so "C:PAK0.PAK" counts as well as "..\PAK1.PAK", whatever the system's
// own separator is.
bool HasDirectoryPart(std::string_view name) {
  return name.find_first_of("/\\:") != std::string_view::npos;
}

// FNV-1a over the name in upper case.
std::uint32_t FoldedHash(std::string_view name) {
  std::uint32_t hash = 2166136261u;
  for (const char c : name) {
    // The cast keeps a byte of 0x80 or more from being sign-extended, which would flip the upper
    // 24 bits of the hash. The product wraps modulo 2^32. "a" and "A" both go in as 65, so all
    // spellings of a name share one hash.
    hash = (hash ^ static_cast<unsigned char>(UpperAscii(c))) * 16777619u;
  }
  return hash;
}

}  // namespace

Directory Directory::Read(std::string path) {
  Directory directory;
  directory.path_ = std::move(path);
  try {
    directory.names_ =
        platform::ListRegularFiles(directory.path_, &directory.other_links_);
  } catch (const RunError& error) {
    // A directory that is not there holds nothing.
    if (error.code() != ErrorCode::kPathNotFound &&
        error.code() != ErrorCode::kFileNotFound) {
      throw;
    }
  }
  // From here on folded_[i] belongs to names_[i]; whatever inserts or erases in one must do so in
  // the other at the same index.
  directory.folded_.reserve(directory.names_.size());
  for (const std::string& name : directory.names_) {
    directory.folded_.push_back(FoldedHash(name));
  }
  return directory;
}

// Filtering keeps the order, so the result can be binary searched without sorting, and the hashes
// are copied instead of computed again. The two listings are separate afterwards: a change noted
// in one does not show in the other.
Directory Directory::Only(
    const std::function<bool(const std::string&)>& keep) const {
  Directory only;
  only.path_ = path_;
  only.created_name_case_ = created_name_case_;
  only.written_for_ = written_for_;
  for (std::size_t i = 0; i < names_.size(); ++i) {
    if (!keep(names_[i])) continue;
    only.names_.push_back(names_[i]);
    only.folded_.push_back(folded_[i]);
  }
  for (const std::string& link : other_links_) {
    if (keep(link)) only.other_links_.push_back(link);
  }
  return only;
}

std::string Directory::PathOf(std::string_view name) const {
  return JoinPath(path_, name);
}

std::string Directory::NameOnDisk(std::string_view name) const {
  // The listing holds bare names, so a path can never be one of them.
  if (name.empty() || HasDirectoryPart(name)) return "";
  // The exact spelling has to be tried first: where PAK0.PAK and pak0.pak are both present, the
  // fallback below would give PAK0.PAK even when pak0.pak was asked for.
  if (std::binary_search(names_.begin(), names_.end(), name)) {
    return std::string(name);
  }
  const std::vector<std::string> spellings = SpellingsOf(name);
  return spellings.empty() ? "" : spellings.front();
}

std::vector<std::string> Directory::SpellingsOf(std::string_view name) const {
  const std::uint32_t hash = FoldedHash(name);
  std::vector<std::string> spellings;
  for (std::size_t i = 0; i < folded_.size(); ++i) {
    // Different hashes rule a name out cheaply, but equal ones may belong to different names, so
    // the comparison decides. The hash must fold letters just as SameNameIgnoringCase does, or a
    // real match would be passed over.
    if (folded_[i] == hash && SameNameIgnoringCase(names_[i], name)) {
      spellings.push_back(names_[i]);
    }
  }
  return spellings;
}

void Directory::NoteAdded(std::string_view name) {
  const auto at = std::lower_bound(names_.begin(), names_.end(), name);
  // Noting a listed name again changes nothing; MoveName relies on this when the file it replaced
  // is already listed.
  if (at != names_.end() && *at == name) return;
  // The hash goes in first because the index is taken from `at`, which the insertion into names_
  // invalidates. Adding B to {A, C} gives index 1 for both.
  folded_.insert(folded_.begin() + (at - names_.begin()), FoldedHash(name));
  names_.emplace(at, name);
}

// Takes the exact spelling, not any letter case; a name in neither list is ignored. `name` must
// not view an element of this directory's own lists, since erasing would move the text under it.
void Directory::NoteRemoved(std::string_view name) {
  const auto link = std::find(other_links_.begin(), other_links_.end(), name);
  if (link != other_links_.end()) other_links_.erase(link);
  const auto at = std::lower_bound(names_.begin(), names_.end(), name);
  if (at == names_.end() || *at != name) return;
  // As in NoteAdded, the hash comes first, while `at` is still valid.
  folded_.erase(folded_.begin() + (at - names_.begin()));
  names_.erase(at);
}

// Keeps one entry for a temporary in any letter case: a later note overwrites the earlier player's
// name instead of adding a second entry that WrittenFor would never reach.
void Directory::NoteWrittenFor(std::string_view temporary,
                               std::string_view players_name) {
  for (auto& [name, written_for] : written_for_) {
    if (SameNameIgnoringCase(name, temporary)) {
      written_for = players_name;
      return;
    }
  }
  written_for_.emplace_back(temporary, players_name);
}

std::string Directory::WrittenFor(std::string_view temporary) const {
  for (const auto& [name, written_for] : written_for_) {
    if (SameNameIgnoringCase(name, temporary)) return written_for;
  }
  return "";
}

std::string FindFile(const Directory& directory, std::string_view pattern) {
  if (HasDirectoryPart(pattern)) return "";
  if (pattern.empty()) pattern = "*.*";
  if (HasWildcard(pattern)) {
    for (const std::string& name : directory.names()) {
      // The order is that of the spellings on disk, not of the upper-case result: PAK2.PAK is
      // found before pak1.pak, because "P" sorts before "p".
      if (MatchesPattern(pattern, name)) return UpperAscii(name);
    }
    return "";
  }
  // Without a wildcard a name matches when it is the pattern without
  // regard to case, or differs from it only by a dot at its end (which
  // leaves an empty extension either way).
  std::string pattern_text(pattern);
  std::vector<std::string> candidates = directory.SpellingsOf(pattern_text);
  // The second lookup covers the other form: "ABC" also looks for "ABC.", and "ABC." for "ABC".
  // The text cannot be empty here, since an empty pattern became "*.*" above.
  if (pattern_text.back() == '.') {
    pattern_text.pop_back();
  } else {
    pattern_text.push_back('.');
  }
  for (std::string& name : directory.SpellingsOf(pattern_text)) {
    candidates.push_back(std::move(name));
  }
  std::string first;
  for (const std::string& name : candidates) {
    // The candidates come from two lookups joined end to end, so they are not in order as a whole
    // and the smallest has to be picked. Each must still match the original pattern, which keeps
    // the answer equal to that of a full scan.
    if (MatchesPattern(pattern, name) && (first.empty() || name < first)) {
      first = name;
    }
  }
  return UpperAscii(first);
}

std::string PathForReading(const Directory& directory, std::string_view name) {
  const std::string existing = directory.NameOnDisk(name);
  // The error names the file as the caller spelled it, as there is no spelling on disk to give.
  if (existing.empty()) {
    FailWith(ErrorCode::kFileNotFound, directory.PathOf(name), "No such file");
  }
  return directory.PathOf(existing);
}

namespace {

// What a rename may take the place of.
enum class Over { kNothing, kAListedFile };

void MoveName(Directory& directory, std::string_view old_name,
              std::string_view new_name, Over over) {
  if (HasWildcard(old_name) || HasWildcard(new_name)) {
    FailWith(ErrorCode::kBadFileName);
  }
  // When the old name is not listed this is "", but the next line then throws, so the comparison
  // below never takes two missing names for one file.
  const std::string old_on_disk = directory.NameOnDisk(old_name);
  const std::string old_path = PathForReading(directory, old_name);
  std::string target = directory.NameOnDisk(new_name);
  if (target == old_on_disk) {
    // The file's own name, perhaps in another letter case: the file itself
    // takes the new spelling where the system tells the two apart, and is
    // that name already where it does not.
    if (new_name == old_on_disk || !kLetterCaseTellsNamesApart) return;
    // Forgetting the match makes the new spelling count as free. Renaming pak1.pak to PAK1.PAK
    // finds pak1.pak as the target, clears it and goes on with PAK1.PAK instead of reporting that
    // the file exists.
    target.clear();
  }
  if (!target.empty() && over == Over::kNothing) {
    FailWith(ErrorCode::kFileAlreadyExists, directory.PathOf(target),
             "File exists");
  }
  // A listed target keeps its spelling on disk: replacing CONFIG.CFG where config.cfg is present
  // ends with config.cfg. Only a name not listed is taken as given.
  if (target.empty()) {
    target = new_name;
    // Anything else of the new name (a hidden file, a FIFO) makes the
    // rename fail with "File already exists" too: it is never replaced.
    if (over == Over::kAListedFile &&
        platform::EntryExists(directory.PathOf(target))) {
      FailWith(ErrorCode::kFileAlreadyExists, directory.PathOf(target),
               "File exists");
    }
  }
  if (over == Over::kNothing) {
    platform::Rename(old_path, directory.PathOf(target));
  } else {
    platform::Replace(old_path, directory.PathOf(target));
  }
  directory.NoteRemoved(old_on_disk);
  directory.NoteAdded(target);
}

}  // namespace

void RenameFile(Directory& directory, std::string_view old_name,
                std::string_view new_name) {
  MoveName(directory, old_name, new_name, Over::kNothing);
}

void ReplaceFile(Directory& directory, std::string_view old_name,
                 std::string_view new_name) {
  MoveName(directory, old_name, new_name, Over::kAListedFile);
}

void CopyToNewFile(Directory& directory, std::string_view name,
                   std::string_view new_name) {
  // The source is resolved first, so a missing source is reported ahead of a new name that is
  // taken.
  const std::string path = PathForReading(directory, name);
  // Never over a file of that name in any letter case.
  const std::string taken = directory.NameOnDisk(new_name);
  if (!taken.empty()) {
    FailWith(ErrorCode::kFileAlreadyExists, directory.PathOf(taken),
             "File exists");
  }
  platform::CopyToNew(path, directory.PathOf(new_name));
  directory.NoteAdded(new_name);
}

bool SameFile(const Directory& directory, std::string_view a,
              std::string_view b) {
  return platform::SameFile(directory.PathOf(a), directory.PathOf(b));
}

bool SameMarks(const Directory& directory, std::string_view a,
               std::string_view b) {
  // Unlike SameFile, this resolves both names to their spellings on disk, so callers may give
  // either in any letter case. Both should be listed, as a missing one resolves to "".
  return platform::SameMarks(directory.PathOf(directory.NameOnDisk(a)),
                             directory.PathOf(directory.NameOnDisk(b)));
}

std::optional<std::string> SpellingsRefusal(
    const Directory& directory, const std::vector<std::string>& names,
    OneFileSpellings one_file) {
  for (const std::string& name : names) {
    const std::vector<std::string> spellings = directory.SpellingsOf(name);
    if (spellings.size() < 2) continue;
    // With kRefused this starts false, so SameFile is never asked and two spellings are refused
    // even if they are one file. With kOneName each spelling must be the same file as the first.
    bool all_one_file = one_file == OneFileSpellings::kOneName;
    for (const std::string& spelling : spellings) {
      all_one_file =
          all_one_file && SameFile(directory, spellings[0], spelling);
    }
    if (all_one_file) continue;
    return ListedWords(spellings, " and ") + (spellings.size() == 2 ? " both" : " all") +
           " exist: keep one of them, then run lumafix again";
  }
  return std::nullopt;
}

namespace {

// The links among the directory's entries that are `name` in any letter
// case, as spelled there: listed ones (to a file) and the others.
std::vector<std::string> LinksNamed(const Directory& directory,
                                    std::string_view name) {
  std::vector<std::string> links;
  for (const std::string& spelling : directory.SpellingsOf(name)) {
    // A listed link looks like a plain file in the listing, so the system has to be asked; the
    // entries of other_links are known to be links already.
    if (platform::EntryIsLink(directory.PathOf(spelling))) {
      links.push_back(spelling);
    }
  }
  for (const std::string& link : directory.other_links()) {
    if (SameNameIgnoringCase(link, name)) links.push_back(link);
  }
  return links;
}

}  // namespace

std::optional<std::string> LinkRefusal(const Directory& directory,
                                       std::string_view name) {
  const std::vector<std::string> links = LinksNamed(directory, name);
  if (links.empty()) return std::nullopt;
  return links.front() + " is a link: lumafix replaces only plain files";
}

bool IsOwnTemporaryName(std::string_view name) {
  // Without this the subtraction below would wrap around for a shorter name and substr would
  // throw. A bare ".LM~" is just long enough.
  if (name.size() < 4) return false;
  const std::string ending = UpperAscii(name.substr(name.size() - 4));
  return ending == ".LM$" || ending == ".LM~";
}

void SyncDirectory(const Directory& directory) {
  platform::SyncDirectory(directory.path());
}

void CheckRenamable(const Directory& directory, std::string_view name) {
  platform::CheckRenamable(PathForReading(directory, name));
}

void CheckCreatable(const Directory& directory, std::string_view name) {
  const std::string path = directory.PathOf(name);
  // An entry that exists but is not listed is something other than a plain visible file. A listed
  // file of the name passes this step.
  if (directory.NameOnDisk(name).empty() && platform::EntryExists(path)) {
    // What a stopped run left at a name of the program's own, a link to
    // anything among it, is removed before the name is taken.
    if (!IsOwnTemporaryName(name) || !platform::EntryIsLink(path)) {
      FailWith(ErrorCode::kFileAlreadyExists, path, "File exists");
    }
    platform::CheckRenamable(path);
  }
  platform::CheckCreatable(directory.path(), path);
}

void CheckSpellingFree(const Directory& directory, std::string_view name,
                       std::string_view spelling) {
  const std::string path = directory.PathOf(spelling);
  // Where the system ignores letter case, the entry found at the new spelling is the file itself,
  // which SameFile recognizes. It is asked only once something is known to be there.
  if (platform::EntryExists(path) && !SameFile(directory, name, spelling)) {
    FailWith(ErrorCode::kFileAlreadyExists, path, "File exists");
  }
}

void DeleteOwnIfPresent(Directory& directory, std::string_view name) {
  for (const std::string& on_disk : directory.SpellingsOf(name)) {
    platform::RemoveOwn(directory.PathOf(on_disk));
    // Noted after each removal, so if a later one throws, the listing still shows just what is
    // left.
    directory.NoteRemoved(on_disk);
  }
  // A copy, because NoteRemoved erases from the list being walked and is handed a view of the
  // element.
  const std::vector<std::string> links = directory.other_links();
  for (const std::string& link : links) {
    if (!SameNameIgnoringCase(link, name)) continue;
    platform::RemoveOwn(directory.PathOf(link));
    directory.NoteRemoved(link);
  }
}

}  // namespace lumafix
