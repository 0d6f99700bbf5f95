// The file layer's system calls on POSIX.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "driver/files_platform.h"
#include "driver/run_error.h"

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

}  // namespace

Handle OpenFile(const std::string& path, Access access, Creation creation) {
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
  int fd = -1;
  do {
    fd = ::open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (errno == ELOOP && (flags & O_NOFOLLOW) != 0) {
      FailWith(ErrorCode::kPathFileAccessError, path, kLinkReason);
    }
    FailWithErrno(errno, MissingFor(path), path);
  }
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    FailWith(ErrorCode::kPathFileAccessError, path, kNotRegularReason);
  }
  // Emptied only now that it is known to be a regular file of its own.
  if (creation == Creation::kTruncateExisting && ::ftruncate(fd, 0) != 0) {
    const int error = errno;
    ::close(fd);
    FailWithErrno(error, ErrorCode::kDiskFull, path);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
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

std::vector<std::string> ListRegularFiles(const std::string& directory) {
  const std::string path = directory.empty() ? "." : directory;
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) FailWithErrno(errno, ErrorCode::kPathNotFound, path);
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    // The entry's type saves a stat, except for links (which count when they
    // lead to a regular file) and file systems that do not give it.
    bool regular = entry->d_type == DT_REG;
    if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      regular =
          IsRegularFile(directory.empty() ? name : directory + "/" + name);
    }
    if (regular) names.push_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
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

bool IsReadOnly(const std::string& path) {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return false;
  }
  return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

void MakeWritable(const std::string& path) {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0) {
    FailWithErrno(errno, ErrorCode::kFileNotFound, path);
  }
  if (!S_ISREG(info.st_mode)) return;
  if (::chmod(path.c_str(), (info.st_mode & 07777) | S_IWUSR) != 0) {
    FailWithErrno(errno, ErrorCode::kFileNotFound, path);
  }
}

void Rename(const std::string& old_path, const std::string& new_path) {
#if defined(__linux__)
  if (::renameat2(AT_FDCWD, old_path.c_str(), AT_FDCWD, new_path.c_str(),
                  RENAME_NOREPLACE) == 0) {
    return;
  }
  if (errno != EINVAL && errno != ENOSYS) {
    FailWithErrno(errno, ErrorCode::kFileNotFound,
                  errno == EEXIST ? new_path : old_path);
  }
#endif
  // Where there is no rename that refuses to replace (other systems, and
  // Linux file systems without it): a hard link cannot replace an existing
  // name either.
  if (::link(old_path.c_str(), new_path.c_str()) != 0) {
    FailWithErrno(errno, ErrorCode::kFileNotFound,
                  errno == EEXIST ? new_path : old_path);
  }
  if (::unlink(old_path.c_str()) != 0) {
    FailWithErrno(errno, ErrorCode::kFileNotFound, old_path);
  }
}

void Replace(const std::string& old_path, const std::string& new_path) {
  if (::rename(old_path.c_str(), new_path.c_str()) != 0) {
    FailWithErrno(errno, ErrorCode::kFileNotFound, new_path);
  }
}

void Remove(const std::string& path) {
  if (::unlink(path.c_str()) != 0) {
    FailWithErrno(errno, ErrorCode::kFileNotFound, path);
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
