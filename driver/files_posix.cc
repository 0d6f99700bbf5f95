// The file layer's system calls on POSIX.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver/files_platform.h"
#include "driver/run_error.h"
#include "driver/warning.h"

namespace lumafix::platform {

namespace {

constexpr char kLinkReason[] = "a link, which lumafix does not write through";
constexpr char kNotRegularReason[] = "not a regular file";

// The one place where a system error becomes the program's error.
ErrorCode CodeFor(int error, ErrorCode missing) {
  switch (error) {
    case ENOENT:
      return missing;
    case ENOTDIR:
      return ErrorCode::kPathNotFound;
    case EEXIST:
    case ENOTEMPTY:
      return ErrorCode::kFileAlreadyExists;
    case EXDEV:
      return ErrorCode::kRenameAcrossDisks;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ELOOP:
    case ENXIO:
    case ENODEV:
      return ErrorCode::kPathFileAccessError;
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:
      return ErrorCode::kPermissionDenied;
    case EMFILE:
    case ENFILE:
      return ErrorCode::kTooManyFiles;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      return ErrorCode::kDiskFull;
    case ENAMETOOLONG:
    case EINVAL:
      return ErrorCode::kBadFileName;
    case ENOMEM:
      return ErrorCode::kOutOfMemory;
    default:
      return ErrorCode::kDeviceIoError;
  }
}

[[noreturn]] void FailWithErrno(int error, ErrorCode missing,
                                const std::string& path = {}) {
  FailWith(CodeFor(error, missing), path, std::strerror(error));
}

int Fd(Handle handle) { return static_cast<int>(handle); }

ErrorCode MissingFor(const std::string& path) {
  return path.find('/') == std::string::npos ? ErrorCode::kFileNotFound
                                             : ErrorCode::kPathNotFound;
}

// The directory that holds `path`.
std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

int OpenNoInterrupt(const char* path, int flags, mode_t mode = 0) {
  int fd = -1;
  do {
    fd = ::open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool RunsAsRoot() { return ::geteuid() == 0; }

// The words for a folder in a message: "this folder" for the current one.
std::string FolderWords(const std::string& directory) {
  return directory == "." ? "this folder" : directory;
}

// A mark (permission bits, owner) that could not be set, failing with
// `error`: where the file system keeps no such mark at all (FAT and other
// FUSE mounts, ENOSYS and EOPNOTSUPP) nothing is lost and the run goes on;
// where the system refuses it (EPERM, EACCES, EINVAL, EROFS) the run goes on
// too, and a mark that `matters` is named in `warning` with the reason; any
// other failure is the device's, and stops the run.
void MarkNotSet(int error, const std::string& path, bool matters,
                const std::string& warning) {
  if (error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP) return;
  if (error != EPERM && error != EACCES && error != EINVAL && error != EROFS) {
    FailWithErrno(error, ErrorCode::kDiskFull, path);
  }
  if (matters) ShowWarning(warning + " (" + std::strerror(error) + ")");
}

std::string OwnerWords(uid_t user, gid_t group) {
  return std::to_string(user) + ":" + std::to_string(group);
}

// Gives the open file the permission bits of `info` and, for root, its
// owner and group, each only where the file's own differ: `path` is the
// file whose marks they are, named in a warning.
void TakeModeAndOwner(int fd, const struct stat& info,
                      const std::string& path) {
  struct stat now;
  if (::fstat(fd, &now) != 0) {
    FailWithErrno(errno, ErrorCode::kDeviceIoError, path);
  }
  // The owner first: a change of owner may clear the set-user-ID bits.
  if (RunsAsRoot() &&
      (now.st_uid != info.st_uid || now.st_gid != info.st_gid)) {
    if (::fchown(fd, info.st_uid, info.st_gid) != 0) {
      const int error = errno;
      MarkNotSet(error, path, true,
                 path + ": owner " + OwnerWords(info.st_uid, info.st_gid) +
                     " not kept");
    } else if (::fstat(fd, &now) != 0) {
      FailWithErrno(errno, ErrorCode::kDeviceIoError, path);
    }
  }
  const mode_t mode = info.st_mode & 07777;
  if ((now.st_mode & 07777) == mode) return;
  if (::fchmod(fd, mode) != 0) {
    const int error = errno;
    char bits[8];
    std::snprintf(bits, sizeof bits, "%03o",
                  static_cast<unsigned>(mode & 0777));
    const bool read_only = (mode & 0222) == 0;
    MarkNotSet(error, path, ((now.st_mode ^ mode) & 0777) != 0,
               path + ": mode " + bits + (read_only ? " (read-only)" : "") +
                   " not kept");
  }
}

// A file root creates in a directory of another user's is that user's: as
// root's, the player could not change it on the next run of their own.
void GiveToDirectoryOwner(int fd, const std::string& path) {
  if (!RunsAsRoot()) return;
  const std::string folder = DirectoryOf(path);
  struct stat directory;
  struct stat file;
  if (::stat(folder.c_str(), &directory) != 0 || directory.st_uid == 0 ||
      ::fstat(fd, &file) != 0 ||
      (file.st_uid == directory.st_uid && file.st_gid == directory.st_gid)) {
    return;
  }
  if (::fchown(fd, directory.st_uid, directory.st_gid) == 0) return;
  const int error = errno;
  try {
    MarkNotSet(error, path, true,
               FolderWords(folder) + ": new files not given to its owner " +
                   OwnerWords(directory.st_uid, directory.st_gid));
  } catch (const RunError&) {
    ::close(fd);
    ::unlink(path.c_str());
    throw;
  }
}

}  // namespace

namespace {

// The copy of `path` ended at another length than the file had when the
// copy began: something wrote it meanwhile (the game writes its config.cfg
// in place when it quits), and the copy is no file the player ever had.
[[noreturn]] void FailChangedWhileCopied(const std::string& path) {
  FailWith(ErrorCode::kPermissionDenied, path,
           "it changed while lumafix copied it: quit the game, then run "
           "lumafix again");
}

// The `length` bytes of `from` (its length when the copy began) into the
// empty `to`: in the kernel where the file system can (a large script's
// backup then costs no copy through the program), and through a buffer
// from wherever that stops. Some file systems answer the kernel's copy with
// 0 at once, or take fewer bytes than asked: only the length tells the
// end. A source that ends before it, or goes on after it, raises
// FailChangedWhileCopied.
void CopyBytes(int from, int to, std::int64_t length, const std::string& path) {
  std::int64_t offset = 0;
#ifdef __linux__
  while (offset < length) {
    loff_t in = offset;
    loff_t out = offset;
    const auto count = static_cast<std::size_t>(
        std::min<std::int64_t>(length - offset, std::int64_t{1} << 30));
    const ssize_t got = ::copy_file_range(from, &in, to, &out, count, 0);
    if (got > 0) {
      offset += got;
      continue;
    }
    if (got == 0) break;
    if (errno == EINTR) continue;
    // Not between these files or on this file system: the buffer does it.
    if (errno == ENOSYS || errno == EXDEV || errno == EINVAL ||
        errno == EOPNOTSUPP || errno == EBADF) {
      break;
    }
    FailWithErrno(errno, ErrorCode::kDiskFull);
  }
#endif
  char buffer[65536];
  while (offset < length) {
    const auto count = static_cast<std::size_t>(
        std::min<std::int64_t>(length - offset, sizeof buffer));
    const std::size_t got = ReadAt(from, offset, buffer, count);
    if (got == 0) FailChangedWhileCopied(path);
    WriteAt(to, offset, buffer, got);
    offset += static_cast<std::int64_t>(got);
  }
  char more = 0;
  if (ReadAt(from, length, &more, 1) != 0) FailChangedWhileCopied(path);
}

}  // namespace

void CopyToNew(const std::string& path, const std::string& new_path) {
  const int from = OpenNoInterrupt(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (from < 0) FailWithErrno(errno, ErrorCode::kFileNotFound, path);
  struct stat info;
  if (::fstat(from, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(from);
    FailWith(ErrorCode::kPathFileAccessError, path, kNotRegularReason);
  }
  // Made with the file's own permission bits (less the umask's), which
  // need then be set only where the umask took some away: a file system
  // that keeps no modes meets no call to set one.
  const int to = OpenNoInterrupt(
      new_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
      info.st_mode & 0777);
  if (to < 0) {
    const int error = errno;
    ::close(from);
    const bool folders = error == EACCES || error == EPERM || error == EROFS;
    FailWithErrno(error, ErrorCode::kFileNotFound,
                  folders ? FolderWords(DirectoryOf(new_path)) : new_path);
  }
  try {
    CopyBytes(from, to, static_cast<std::int64_t>(info.st_size), path);
    TakeModeAndOwner(to, info, path);
    Sync(to);
  } catch (const RunError& error) {
    ::close(from);
    ::close(to);
    ::unlink(new_path.c_str());
    // The copy is the run's own: a full disk is the player's file's.
    FailNaming(error, path);
  }
  ::close(from);
  if (::close(to) != 0 && errno != EINTR) {
    const int error = errno;
    ::unlink(new_path.c_str());
    FailWithErrno(error, ErrorCode::kDiskFull, path);
  }
}

void KeepOwnerAndMode(Handle handle, const std::string& replaced_path) {
  struct stat info;
  if (::lstat(replaced_path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return;
  }
  TakeModeAndOwner(Fd(handle), info, replaced_path);
}

Handle OpenFile(const std::string& path, Access access, Creation creation) {
  // Non-blocking, so that a FIFO or device in the file's place cannot hold
  // the program up; it is refused below, and for the regular files that are
  // kept the flag changes nothing.
  int flags = O_CLOEXEC | O_NONBLOCK;
  switch (access) {
    case Access::kRead:
      flags |= O_RDONLY;
      break;
    case Access::kWrite:
      flags |= O_WRONLY | O_NOFOLLOW;
      break;
    case Access::kReadWrite:
      flags |= O_RDWR | O_NOFOLLOW;
      break;
  }
  if (creation == Creation::kCreateNew) flags |= O_CREAT | O_EXCL;
  const int fd = OpenNoInterrupt(path.c_str(), flags, 0666);
  if (fd < 0) {
    const int error = errno;
    if (error == ELOOP && (flags & O_NOFOLLOW) != 0) {
      FailWith(ErrorCode::kPathFileAccessError, path, kLinkReason);
    }
    // A new file refused for want of the folder's right is the folder's.
    if (creation == Creation::kCreateNew &&
        (error == EACCES || error == EPERM || error == EROFS)) {
      FailWithErrno(error, MissingFor(path), FolderWords(DirectoryOf(path)));
    }
    FailWithErrno(error, MissingFor(path), path);
  }
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    FailWith(ErrorCode::kPathFileAccessError, path, kNotRegularReason);
  }
  if (creation == Creation::kCreateNew) GiveToDirectoryOwner(fd, path);
  // Emptied only now that it is known to be a regular file of its own.
  if (creation == Creation::kTruncateExisting && ::ftruncate(fd, 0) != 0) {
    const int error = errno;
    ::close(fd);
    FailWithErrno(error, ErrorCode::kDiskFull, path);
  }
  return fd;
}

void CloseFile(Handle handle) {
  if (::close(Fd(handle)) != 0 && errno != EINTR) {
    FailWithErrno(errno, ErrorCode::kDeviceIoError);
  }
}

std::size_t ReadAt(Handle handle, std::int64_t offset, void* buffer,
                   std::size_t count) {
  std::size_t done = 0;
  auto* bytes = static_cast<char*>(buffer);
  while (done < count) {
    const ssize_t got =
        ::pread(Fd(handle), bytes + done, count - done,
                static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) FailWithErrno(errno, ErrorCode::kDeviceIoError);
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

void WriteAt(Handle handle, std::int64_t offset, const void* bytes,
             std::size_t count) {
  std::size_t done = 0;
  const auto* data = static_cast<const char*>(bytes);
  while (done < count) {
    const ssize_t put =
        ::pwrite(Fd(handle), data + done, count - done,
                 static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) FailWithErrno(errno, ErrorCode::kDiskFull);
    if (put == 0) FailWith(ErrorCode::kDiskFull, "", std::strerror(ENOSPC));
    done += static_cast<std::size_t>(put);
  }
}

std::int64_t Length(Handle handle) {
  struct stat info;
  if (::fstat(Fd(handle), &info) != 0) {
    FailWithErrno(errno, ErrorCode::kDeviceIoError);
  }
  return static_cast<std::int64_t>(info.st_size);
}

void Sync(Handle handle) {
  int result = 0;
  do {
    result = ::fsync(Fd(handle));
  } while (result != 0 && errno == EINTR);
  if (result != 0) FailWithErrno(errno, ErrorCode::kDiskFull);
}

std::vector<std::string> ListRegularFiles(
    const std::string& directory, std::vector<std::string>* other_links) {
  const std::string path = directory.empty() ? "." : directory;
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) FailWithErrno(errno, ErrorCode::kPathNotFound, path);
  std::vector<std::string> names;
  if (other_links != nullptr) other_links->clear();
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    // The entry's type saves a stat, except for links (which count when they
    // lead to a regular file) and file systems that do not give it.
    bool regular = entry->d_type == DT_REG;
    if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      const std::string entry_path =
          directory.empty() ? name : directory + "/" + name;
      regular = IsRegularFile(entry_path);
      if (!regular && other_links != nullptr &&
          (entry->d_type == DT_LNK || EntryIsLink(entry_path))) {
        other_links->push_back(name);
      }
    }
    if (regular) names.push_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  if (other_links != nullptr) {
    std::sort(other_links->begin(), other_links->end());
  }
  return names;
}

bool IsRegularFile(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsDirectory(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool EntryExists(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

bool EntryIsLink(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first;
  struct stat second;
  return ::lstat(a.c_str(), &first) == 0 && ::lstat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool SameMarks(const std::string& a, const std::string& b) {
  struct stat first;
  struct stat second;
  if (::lstat(a.c_str(), &first) != 0 || ::lstat(b.c_str(), &second) != 0) {
    return false;
  }
  return (first.st_mode & 07777) == (second.st_mode & 07777) &&
         (!RunsAsRoot() ||
          (first.st_uid == second.st_uid && first.st_gid == second.st_gid));
}

bool IsReadOnly(const std::string& path) {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return false;
  }
  return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

namespace {

// True when `new_path` names nothing, or names the file at `old_path` itself
// (its name in another letter case, where the file system does not tell
// them apart).
bool FreeFor(const std::string& old_path, const std::string& new_path) {
  struct stat taken;
  if (::lstat(new_path.c_str(), &taken) != 0) return errno == ENOENT;
  return SameFile(old_path, new_path);
}

[[noreturn]] void FailRename(int error, const std::string& old_path,
                             const std::string& new_path) {
  FailWithErrno(error, ErrorCode::kFileNotFound,
                error == EEXIST ? new_path : old_path);
}

}  // namespace

void Rename(const std::string& old_path, const std::string& new_path) {
#if defined(__linux__)
  if (::renameat2(AT_FDCWD, old_path.c_str(), AT_FDCWD, new_path.c_str(),
                  RENAME_NOREPLACE) == 0) {
    return;
  }
  const int refused = errno;
  // A case-only rename on a file system that does not tell the two names
  // apart finds the file itself at the new name.
  if (refused == EEXIST && FreeFor(old_path, new_path) &&
      ::rename(old_path.c_str(), new_path.c_str()) == 0) {
    return;
  }
  if (refused != EINVAL && refused != ENOSYS) {
    FailRename(refused, old_path, new_path);
  }
#endif
  // Where there is no rename that refuses to replace (other systems, and
  // Linux file systems without it): a hard link cannot replace an existing
  // name either.
  if (::link(old_path.c_str(), new_path.c_str()) == 0) {
    if (::unlink(old_path.c_str()) != 0) {
      FailWithErrno(errno, ErrorCode::kFileNotFound, old_path);
    }
    return;
  }
  const int error = errno;
  if (error != EPERM && error != EOPNOTSUPP && error != ENOSYS &&
      error != EEXIST) {
    FailRename(error, old_path, new_path);
  }
  // Without links either (network and FUSE mounts of Windows drives): the
  // name is checked just before a plain rename; this program holds the
  // directory's lock, so only another program could take it in between.
  if (!FreeFor(old_path, new_path)) FailRename(EEXIST, old_path, new_path);
  if (::rename(old_path.c_str(), new_path.c_str()) != 0) {
    FailRename(errno, old_path, new_path);
  }
}

void Replace(const std::string& old_path, const std::string& new_path) {
  // rename(2) does nothing when both names are links to one file (a backup
  // made by a run that was killed before its script was replaced): the old
  // name then only goes.
  if (SameFile(old_path, new_path)) {
    Remove(old_path);
    return;
  }
  if (::rename(old_path.c_str(), new_path.c_str()) != 0) {
    FailWithErrno(errno, ErrorCode::kFileNotFound, new_path);
  }
}

void Remove(const std::string& path) {
  if (::unlink(path.c_str()) != 0) {
    FailWithErrno(errno, ErrorCode::kFileNotFound, path);
  }
}

void RemoveOwn(const std::string& path) {
  // A file's mode does not keep its name from being removed here.
  Remove(path);
}

namespace {

// An exclusive lock on the open file without waiting; false when another
// open file (of this process or another) holds one. A file system without
// locks holds none.
bool LockWithoutWaiting(int fd) {
  int result = 0;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  return result == 0 || errno != EWOULDBLOCK;
}

// True when the open file is the one `path` names.
bool OpenAt(int fd, const std::string& path) {
  struct stat open;
  struct stat named;
  return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

}  // namespace

Handle HoldOwnFile(Handle handle, const std::string& path) {
  // A second descriptor of the same open file: its lock stays when the
  // file's own handle is closed before the rename.
  const int hold = ::fcntl(Fd(handle), F_DUPFD_CLOEXEC, 0);
  if (hold < 0) FailWithErrno(errno, ErrorCode::kTooManyFiles, path);
  if (!LockWithoutWaiting(hold) || !OpenAt(hold, path)) {
    ::close(hold);
    return -1;
  }
  return hold;
}

void ReleaseOwnFile(Handle hold) {
  if (hold >= 0) ::close(Fd(hold));
}

bool RemoveLeftover(const std::string& path) {
  struct stat entry;
  if (::lstat(path.c_str(), &entry) != 0) return errno == ENOENT;
  if (S_ISLNK(entry.st_mode)) return ::unlink(path.c_str()) == 0;
  if (!S_ISREG(entry.st_mode)) return false;
  const int fd = OpenNoInterrupt(
      path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  // A running program holds its own temporary locked until it has its name.
  const bool left = LockWithoutWaiting(fd) && OpenAt(fd, path);
  const bool removed = left && ::unlink(path.c_str()) == 0;
  ::close(fd);
  return removed;
}

void SyncDirectory(const std::string& directory) {
  const std::string path = directory.empty() ? "." : directory;
  const int fd =
      OpenNoInterrupt(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) FailWithErrno(errno, ErrorCode::kPathNotFound, path);
  int result = 0;
  do {
    result = ::fsync(fd);
  } while (result != 0 && errno == EINTR);
  const int error = errno;
  ::close(fd);
  // Some file systems cannot sync a directory at all; their renames are
  // as durable as they get.
  if (result != 0 && error != EINVAL && error != EROFS) {
    FailWithErrno(error, ErrorCode::kDiskFull, path);
  }
}

void CheckRenamable(const std::string& path) {
  const std::string directory = DirectoryOf(path);
  // The folder's own right, named as the folder.
  if (::access(directory.c_str(), W_OK | X_OK) != 0) {
    FailWithErrno(errno, ErrorCode::kPathNotFound, FolderWords(directory));
  }
  // In a sticky directory (such as one of mode 1777) only the file's owner,
  // the directory's owner or root may rename or remove a file.
  struct stat folder;
  struct stat file;
  if (RunsAsRoot() || ::stat(directory.c_str(), &folder) != 0 ||
      (folder.st_mode & S_ISVTX) == 0 || ::lstat(path.c_str(), &file) != 0) {
    return;
  }
  const uid_t user = ::geteuid();
  if (file.st_uid != user && folder.st_uid != user) {
    FailWithErrno(EPERM, ErrorCode::kPathNotFound, path);
  }
}

void CheckCreatable(const std::string& directory, const std::string&) {
  const std::string dir = directory.empty() ? "." : directory;
  if (::access(dir.c_str(), W_OK | X_OK) != 0) {
    FailWithErrno(errno, ErrorCode::kPathNotFound, FolderWords(dir));
  }
}

Handle TryLockDirectory(const std::string& directory) {
  const int fd = ::open(directory.empty() ? "." : directory.c_str(),
                        O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -2;
  int result = 0;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return fd;
  const int error = errno;
  ::close(fd);
  return error == EWOULDBLOCK ? -1 : -2;
}

void Unlock(Handle lock) {
  if (lock >= 0) ::close(Fd(lock));
}

std::string CurrentDirectory() {
  char* path = ::getcwd(nullptr, 0);
  if (path == nullptr) return "";
  std::string result = path;
  ::free(path);
  return result;
}

}  // namespace lumafix::platform
