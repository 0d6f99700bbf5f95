// What the file layer needs from the operating system, one implementation
// file per system. Paths are joined with kSeparator and are relative to the
// current directory unless they are full paths.
// Every failure throws a RunError translated from the system's error, naming
// the path and the system's reason where there is a path.
//
// Only regular files are opened, and a file is written only under its own
// name: never through a link, never by creating over something that is
// there already.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lumafix::platform {

using Handle = std::intptr_t;

// The separator the system's paths are joined with.
#ifdef _WIN32
inline constexpr char kSeparator = '\\';
#else
inline constexpr char kSeparator = '/';
#endif

enum class Access { kRead, kWrite, kReadWrite };
enum class Creation {
  kExisting,          // the file must be there
  kTruncateExisting,  // the file must be there; it is emptied
  kCreateNew,         // the file must not be there (nothing of that name)
};

// Opens without blocking (a FIFO or device never holds the program up),
// refuses anything but a regular file with "Path/File access error", and
// for write access refuses a link. A file created by a program running as
// root in a directory of another user's is given to that user (owner and
// group), so that the player's own later runs can change it; where the file
// system keeps no owners or refuses them, as KeepOwnerAndMode.
Handle OpenFile(const std::string& path, Access access, Creation creation);
// Closes the handle; a failure to write out raises "Disk full".
void CloseFile(Handle handle);
// Reads up to `count` bytes at the 0-based `offset`; fewer at the end.
std::size_t ReadAt(Handle handle, std::int64_t offset, void* buffer,
                   std::size_t count);
// Writes all bytes at the 0-based `offset`; "Disk full" when it cannot.
void WriteAt(Handle handle, std::int64_t offset, const void* bytes,
             std::size_t count);
std::int64_t Length(Handle handle);
// Writes the file's data through to the disk (fsync, FlushFileBuffers); a
// failure is reported as a write's would be ("Disk full", "Device I/O
// error").
void Sync(Handle handle);

// The names of the regular files (and links to them) in `directory` ("" is
// the current one), in bytewise order; "Path not found" when it is missing.
// With `other_links`, the names of the links that lead to no regular file
// (to nothing, to a directory) go there, in bytewise order.
std::vector<std::string> ListRegularFiles(
    const std::string& directory,
    std::vector<std::string>* other_links = nullptr);
// True for a regular file, or a link to one.
bool IsRegularFile(const std::string& path);
// True for a directory, or a link to one.
bool IsDirectory(const std::string& path);
// True when anything at all has this name (a dangling link included).
bool EntryExists(const std::string& path);
// True for a link (to anything, or to nothing).
bool EntryIsLink(const std::string& path);
// True when both paths name one file (two names of a hard link, or one
// name in two spellings where the system does not tell them apart); false
// when either names nothing.
bool SameFile(const std::string& a, const std::string& b);
// True when the files at both paths carry the marks KeepOwnerAndMode gives:
// the same permission bits and, for a program running as root, the same
// owner and group (on Windows the same read-only, hidden and system
// attributes); false when either names nothing.
bool SameMarks(const std::string& a, const std::string& b);
// True for a regular file without write permission; a link is never
// read-only itself.
bool IsReadOnly(const std::string& path);
// Renames without ever replacing anything of the new name: with the
// system's no-replace rename, else a hard link and the old name's removal,
// else (a file system with neither) a plain rename just after a check that
// the new name is free. A new name that is the old file's own in another
// letter case (on a system that does not tell them apart) is no obstacle.
void Rename(const std::string& old_path, const std::string& new_path);
// Renames over a regular file of the new name in one step, so that the new
// name holds the old file or the new one at every instant; a read-only mark
// on the file replaced is no obstacle.
void Replace(const std::string& old_path, const std::string& new_path);
// A copy of the regular file at `path` as the new file `new_path` (which
// must be free), with what KeepOwnerAndMode gives, written through to the
// disk before it is closed: every byte the file holds when the copy
// begins. A file whose length changes meanwhile (a program writes it)
// raises "Permission denied". A failure removes the copy, and one after it
// was made (a full disk) names `path`, never the copy.
void CopyToNew(const std::string& path, const std::string& new_path);
// Gives the new file open at `handle` what made the file at `replaced_path`
// the player's, before the new one takes its name: its permission bits (on
// Windows its read-only, hidden and system marks) and, where the program
// runs as root, its owner and group. Nothing when there is no such file.
// Each mark is set only where the new file's differs. Where the file system
// keeps no such mark (the call is not supported: FAT and other FUSE mounts)
// the run goes on; where the system refuses it, the run goes on too, and a
// mark that matters (the permission bits, the owner) is named in a warning
// (warning.h); any other failure raises the device's error.
void KeepOwnerAndMode(Handle handle, const std::string& replaced_path);
// Removes the name (a link, not its target).
void Remove(const std::string& path);
// Removes a file of the program's own, whatever its read-only mark, or a
// link of any kind in its place (never what the link leads to).
void RemoveOwn(const std::string& path);
// A companion's temporary, which no directory lock guards (a preview may
// run beside another one): HoldOwnFile keeps the file just made at `path`
// and open at `handle` from being taken for a leftover by another run (a
// lock on it, on POSIX; on Windows the open handle's sharing does so) until
// ReleaseOwnFile, which may come after the file's handle is closed and its
// rename made. It returns -1 when the file at `path` is not that one any
// more: another run took it for a leftover in the instant after it was made.
Handle HoldOwnFile(Handle handle, const std::string& path);
void ReleaseOwnFile(Handle hold);
// Removes what a stopped run left at `path`, a name of the program's own: a
// link to anything (never what it leads to), or a regular file that no
// running program holds (HoldOwnFile). True when the name is free
// afterwards; false when something else keeps it (a running program's file,
// a FIFO, a directory).
bool RemoveLeftover(const std::string& path);

// Writes the directory's entries through to the disk after renames (POSIX;
// on Windows the renames are written through themselves).
void SyncDirectory(const std::string& directory);

// What a step will do to a file, checked before the run changes anything;
// each raises the error the step itself would meet, a want of the folder's
// right naming the folder ("this folder" for the current one), as a create
// refused for it does. The right to rename or
// delete `path` (a writable directory on POSIX, where a sticky directory
// also needs the file's or the directory's owner, or root; DELETE access,
// with the sharing a rename needs, on Windows); the right to create a file in
// `directory` (POSIX; where the system cannot tell beforehand, nothing).
void CheckRenamable(const std::string& path);
void CheckCreatable(const std::string& directory, const std::string& path);

// A lock on `directory` ("" the current one), the same for every path that
// names that directory, held until Unlock or the end of the process,
// however it ends. TryLockDirectory returns -1 when another
// process holds it, and -2 when the file system offers no lock.
Handle TryLockDirectory(const std::string& directory);
void Unlock(Handle lock);

// The current directory's full path, "" when it cannot be told.
std::string CurrentDirectory();

}  // namespace lumafix::platform
