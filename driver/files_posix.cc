// The file layer's system calls on POSIX.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "driver/files_platform.h"
#include "driver/run_error.h"

namespace lumafix::platform {

namespace {

// The one place where a system error becomes the program's error.
[[noreturn]] void FailWithErrno(int error, ErrorCode missing) {
  switch (error) {
    case ENOENT:
      FailWith(missing);
    case ENOTDIR:
      FailWith(ErrorCode::kPathNotFound);
    case EEXIST:
      FailWith(ErrorCode::kFileAlreadyExists);
    case EXDEV:
      FailWith(ErrorCode::kRenameAcrossDisks);
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      FailWith(ErrorCode::kPathFileAccessError);
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:
      FailWith(ErrorCode::kPermissionDenied);
    case EMFILE:
    case ENFILE:
      FailWith(ErrorCode::kTooManyFiles);
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      FailWith(ErrorCode::kDiskFull);
    case ENAMETOOLONG:
    case EINVAL:
      FailWith(ErrorCode::kBadFileName);
    case ENOMEM:
      FailWith(ErrorCode::kOutOfMemory);
    default:
      FailWith(ErrorCode::kDeviceIoError);
  }
}

int Fd(Handle handle) { return static_cast<int>(handle); }

}  // namespace

Handle OpenFile(const std::string& path, Access access, Creation creation) {
  int flags = O_CLOEXEC;
  switch (access) {
    case Access::kRead:
      flags |= O_RDONLY;
      break;
    case Access::kWrite:
      flags |= O_WRONLY;
      break;
    case Access::kReadWrite:
      flags |= O_RDWR;
      break;
  }
  if (creation == Creation::kCreateIfMissing) flags |= O_CREAT;
  if (creation == Creation::kTruncate) flags |= O_CREAT | O_TRUNC;
  for (;;) {
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd >= 0) {
      struct stat info;
      if (::fstat(fd, &info) == 0 && !S_ISREG(info.st_mode)) {
        ::close(fd);
        FailWith(ErrorCode::kPathFileAccessError);
      }
      return fd;
    }
    if (errno == EINTR) continue;
    FailWithErrno(errno, path.find('/') == std::string::npos
                             ? ErrorCode::kFileNotFound
                             : ErrorCode::kPathNotFound);
  }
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
    if (put == 0) FailWith(ErrorCode::kDiskFull);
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
  if (dir == nullptr) FailWithErrno(errno, ErrorCode::kPathNotFound);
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

bool IsReadOnly(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return false;
  return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

void MakeWritable(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) {
    FailWithErrno(errno, ErrorCode::kFileNotFound);
  }
  if (::chmod(path.c_str(), (info.st_mode & 07777) | S_IWUSR) != 0) {
    FailWithErrno(errno, ErrorCode::kFileNotFound);
  }
}

void Rename(const std::string& old_path, const std::string& new_path) {
#if defined(__linux__)
  if (::renameat2(AT_FDCWD, old_path.c_str(), AT_FDCWD, new_path.c_str(),
                  RENAME_NOREPLACE) == 0) {
    return;
  }
  if (errno != EINVAL && errno != ENOSYS) {
    FailWithErrno(errno, ErrorCode::kFileNotFound);
  }
#endif
  // Where there is no rename that refuses to replace (other systems, and
  // Linux file systems without it): a hard link cannot replace an existing
  // name either.
  if (::link(old_path.c_str(), new_path.c_str()) != 0) {
    FailWithErrno(errno, ErrorCode::kFileNotFound);
  }
  if (::unlink(old_path.c_str()) != 0) {
    FailWithErrno(errno, ErrorCode::kFileNotFound);
  }
}

void Remove(const std::string& path) {
  if (::unlink(path.c_str()) != 0) {
    FailWithErrno(errno, ErrorCode::kFileNotFound);
  }
}

}  // namespace lumafix::platform
