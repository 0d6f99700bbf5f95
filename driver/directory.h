// A directory as a run sees it: the names of its regular files, listed once
// and kept in step with what the program itself creates, renames and
// deletes there, and the letter case in which the program spells the names
// it creates. On it, the DOS-name operations: the directory search, rename
// and delete. Names are bare DOS names (dos_name.h), matched without regard
// to letter case; a name is created exactly as it is given.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "driver/dos_name.h"

namespace lumafix {

class Directory {
 public:
  // Lists `path`, a system path ("" is the current directory). A directory
  // that is not there holds nothing; one that cannot be read raises the
  // system's error.
  static Directory Read(std::string path = "");

  // The same directory holding only the names `keep` is true for.
  Directory Only(const std::function<bool(const std::string&)>& keep) const;

  // The system path the directory was read from ("" for the current one).
  const std::string& path() const { return path_; }
  // Its regular files (and links to them), in bytewise order. Hidden and
  // system files, directories and anything else are not among them.
  const std::vector<std::string>& names() const { return names_; }
  // The links among its entries that lead to no regular file (to nothing,
  // to a directory), in bytewise order: not among the names.
  const std::vector<std::string>& other_links() const { return other_links_; }
  // The system path of `name` in this directory.
  std::string PathOf(std::string_view name) const;

  // The file named `name` without regard to letter case, as it is spelled
  // here: the exact spelling first, else the first in bytewise order; ""
  // when there is none.
  std::string NameOnDisk(std::string_view name) const;
  // Every name here that is `name` without regard to letter case.
  std::vector<std::string> SpellingsOf(std::string_view name) const;

  // The letter case of names the program creates here; upper case unless
  // set.
  NameCase created_name_case() const { return created_name_case_; }
  void set_created_name_case(NameCase name_case) {
    created_name_case_ = name_case;
  }
  // `name` as the program creates it here.
  std::string CreatedName(std::string_view name) const {
    return SpelledIn(name, created_name_case_);
  }

  // The program's own changes, noted by the operations that make them.
  void NoteAdded(std::string_view name);
  void NoteRemoved(std::string_view name);

  // The player's file `players_name` that the program's own temporary
  // `temporary` is written for, which a failure to write the temporary
  // names (WrittenFor): a full disk is reported for CONFIG.CFG, never for
  // CONFIG.LM$. WrittenFor gives "" for a name noted for none.
  void NoteWrittenFor(std::string_view temporary,
                      std::string_view players_name);
  std::string WrittenFor(std::string_view temporary) const;

 private:
  std::string path_;
  std::vector<std::string> names_;
  std::vector<std::string> other_links_;
  // NoteWrittenFor's temporaries and the players' files they stand for.
  std::vector<std::pair<std::string, std::string>> written_for_;
  // For each name, a hash of its upper-case form: a lookup without regard
  // to letter case compares numbers, not names, in a directory of thousands
  // of screenshots.
  std::vector<std::uint32_t> folded_;
  NameCase created_name_case_ = NameCase::kUpper;
};

// Directory search: the upper-case name of the first file, in bytewise name
// order, that matches the DOS pattern, or the empty text. A pattern with a
// directory part matches nothing here.
std::string FindFile(const Directory& directory, std::string_view pattern);

// Renames a file, never replacing one: "File not found", "File already
// exists" (a file of the new name in any letter case, or anything else of
// that name), "Bad file name" for a wildcard. The new name is spelled as
// given; it may be the file's own name in another letter case, which it
// takes where the system tells names apart by their case (and is already
// where the system does not).
void RenameFile(Directory& directory, std::string_view old_name,
                std::string_view new_name);

// Renames over the file `new_name` in one step, so that the name holds the
// old file or the new one at every instant; a file of that name in another
// letter case is the one replaced. Anything of the new name that is not a
// listed file (a hidden file, a FIFO) gives "File already exists".
void ReplaceFile(Directory& directory, std::string_view old_name,
                 std::string_view new_name);

// A copy of the file `name` as the new file `new_name`, keeping what made it
// the player's (KeepOwnerAndMode), on the disk before it is named: every
// byte `name` holds when the copy begins. One that changes its length
// meanwhile raises "Permission denied" naming it, as a full disk does.
void CopyToNewFile(Directory& directory, std::string_view name,
                   std::string_view new_name);

// True when the names `a` and `b`, exactly as spelled, are one file (two
// names of a hard link, or one name in two spellings where the system does
// not tell them apart).
bool SameFile(const Directory& directory, std::string_view a,
              std::string_view b);

// True when the files `a` and `b` carry the same marks (their permission
// bits, a root run's owner; on Windows their read-only, hidden and system
// attributes), so that the one can take the other's name as it is.
bool SameMarks(const Directory& directory, std::string_view a,
               std::string_view b);

// Whether spellings of a name that are one file (a rename to another
// spelling stopped half-way, where a rename is a hard link and the old
// name's removal) count as one name.
enum class OneFileSpellings { kRefused, kOneName };

// The refusal's line when one of `names` is in the directory in more than
// one spelling ("CONFIG.CFG and config.cfg both exist: keep one of them,
// then run lumafix again"; "..., ... and ... all exist" for three or
// more): a change to one would leave or lose the other. Nothing when there
// is none.
std::optional<std::string> SpellingsRefusal(
    const Directory& directory, const std::vector<std::string>& names,
    OneFileSpellings one_file = OneFileSpellings::kRefused);

// The refusal's line when a link of any kind is at `name` in any letter
// case ("lumafix.ini is a link: lumafix replaces only plain files"), as
// spelled there: replaced, the player's link would be gone. Nothing when
// there is none.
std::optional<std::string> LinkRefusal(const Directory& directory,
                                       std::string_view name);

// True for the names of the program's own temporaries, which end in ".LM$"
// or ".LM~" in any letter case: no game or player names a file so, and
// what holds such a name when a run begins is what a run that was stopped
// left.
bool IsOwnTemporaryName(std::string_view name);

// Writes the directory's renames through to the disk.
void SyncDirectory(const Directory& directory);

// Deletes a file of the program's own if it is there, in every letter case,
// whatever its read-only mark (a hard link to a read-only script has it); a
// link in its place, to anything or to nothing, goes too, never what it
// leads to.
void DeleteOwnIfPresent(Directory& directory, std::string_view name);

// Checks made before a run changes anything, each raising the error that
// the operation itself would: the right to rename or delete the file
// `name`; the right to create `name` here, and that nothing that is not a
// listed file holds the name ("File already exists"), but for a link at a
// name of the program's own (IsOwnTemporaryName), which the run removes
// and needs the right to remove; that the spelling
// `spelling` of the file `name` is free for it to take, held by nothing
// else ("File already exists").
void CheckRenamable(const Directory& directory, std::string_view name);
void CheckCreatable(const Directory& directory, std::string_view name);
void CheckSpellingFree(const Directory& directory, std::string_view name,
                       std::string_view spelling);

// The system path of the file `name` (any letter case) for reading;
// "File not found" when there is none.
std::string PathForReading(const Directory& directory, std::string_view name);

}  // namespace lumafix
