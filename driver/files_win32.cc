// The file layer's system calls on Windows: the wide-character API, with
// the program's UTF-8 paths converted at this border.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <string>
#include <utility>

#include "driver/files_platform.h"
#include "driver/run_error.h"
#include "driver/utf16.h"
#include "driver/warning.h"

namespace lumafix::platform {

namespace {

constexpr char kLinkReason[] = "a link, which lumafix does not write through";
constexpr char kNotRegularReason[] = "not a regular file";

std::wstring Wide(const std::string& text) { return Utf16(text); }

std::string Utf8(const wchar_t* text, std::size_t length) {
  return lumafix::Utf8(std::wstring_view(text, length));
}

// The system's own words for an error, without the final period.
std::string Reason(DWORD error) {
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the system stores its own buffer's address in `text`, hence the cast and
  // the LocalFree below. IGNORE_INSERTS is needed because no arguments are passed for placeholders
  // such as %1.
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
          FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
      reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string reason = length > 0 ? Utf8(text, length) : std::string();
  if (text != nullptr) ::LocalFree(text);
  // System messages usually end in a period and CR LF, which would break up a one-line report.
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                             reason.back() == ' ' || reason.back() == '.')) {
    reason.pop_back();
  }
  return reason.empty() ? "error " + std::to_string(error) : reason;
}

// The one place where a system error becomes the program's error.
ErrorCode CodeFor(DWORD error, ErrorCode missing) {
  // `missing` is the caller's choice for ERROR_FILE_NOT_FOUND alone; the other listed errors have
  // the same meaning for every caller, and an unlisted one becomes kDeviceIoError.
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return missing;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
      return ErrorCode::kPathNotFound;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return ErrorCode::kFileAlreadyExists;
    case ERROR_NOT_SAME_DEVICE:
      return ErrorCode::kRenameAcrossDisks;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_CANT_ACCESS_FILE:
    case ERROR_CANT_RESOLVE_FILENAME:
      return ErrorCode::kPathFileAccessError;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return ErrorCode::kPermissionDenied;
    case ERROR_TOO_MANY_OPEN_FILES:
      return ErrorCode::kTooManyFiles;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ErrorCode::kDiskFull;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
      return ErrorCode::kBadFileName;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ErrorCode::kOutOfMemory;
    case ERROR_NOT_READY:
      return ErrorCode::kDiskNotReady;
    default:
      return ErrorCode::kDeviceIoError;
  }
}

[[noreturn]] void FailWithLastError(ErrorCode missing,
                                    const std::string& path = {}) {
  // Taken first, because the FormatMessageW call in Reason can change the last error. For the same
  // reason this function has to be called directly after the system call that failed.
  const DWORD error = ::GetLastError();
  FailWith(CodeFor(error, missing), path, Reason(error));
}

HANDLE Native(Handle handle) { return reinterpret_cast<HANDLE>(handle); }

// The code for a missing file depends on how it was named: "PAK1.PAK" gives kFileNotFound,
// "..\REF_GL.DLL" gives kPathNotFound.
ErrorCode MissingFor(const std::string& path) {
  return path.find_first_of("/\\") == std::string::npos
             ? ErrorCode::kFileNotFound
             : ErrorCode::kPathNotFound;
}

// On failure this is INVALID_FILE_ATTRIBUTES, which has every bit set, so callers must rule it out
// before they test a single mark. For a link these are the link's own attributes, not its
// target's.
DWORD Attributes(const std::string& path) {
  return ::GetFileAttributesW(Wide(path).c_str());
}

// A file the directory search reports: not a directory, neither hidden nor
// a system file.
bool Listed(DWORD attributes) {
  return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN |
                        FILE_ATTRIBUTE_SYSTEM)) == 0;
}

// Splits a file offset into the two 32-bit halves the system takes: 0x100000005 gives Offset 5 and
// OffsetHigh 1. Passing it with each read or write names the place outright, so no caller depends
// on the handle's file pointer.
OVERLAPPED At(std::int64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

}  // namespace

// Returns a handle the caller must pass to CloseFile; on each failure after the open, the handle
// is closed before the error is raised. Only kCreateNew can make a file, and it fails if the name
// is taken. kTruncateExisting needs an access that includes writing, since the file is emptied
// through this same handle.
Handle OpenFile(const std::string& path, Access access, Creation creation) {
  DWORD desired = 0;
  switch (access) {
    case Access::kRead:
      desired = GENERIC_READ;
      break;
    case Access::kWrite:
      desired = GENERIC_WRITE;
      break;
    case Access::kReadWrite:
      desired = GENERIC_READ | GENERIC_WRITE;
      break;
  }
  const bool writes = access != Access::kRead;
  // For writing, the link itself is opened, to be refused below.
  const DWORD flags =
      FILE_ATTRIBUTE_NORMAL | (writes ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  // Others may read and write the file meanwhile, but FILE_SHARE_DELETE is left out, so it cannot
  // be renamed or deleted while this handle is open. Truncation also goes through OPEN_EXISTING,
  // which leaves the contents alone until the checks below have passed.
  const HANDLE handle = ::CreateFileW(
      Wide(path).c_str(), desired, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
      creation == Creation::kCreateNew ? CREATE_NEW : OPEN_EXISTING, flags,
      nullptr);
  if (handle == INVALID_HANDLE_VALUE) FailWithLastError(MissingFor(path), path);
  BY_HANDLE_FILE_INFORMATION info{};
  // Names such as NUL or CON open successfully as devices, so the type of the handle is asked for,
  // not just whether the open worked.
  const bool disk_file =
      ::GetFileType(handle) == FILE_TYPE_DISK &&
      ::GetFileInformationByHandle(handle, &info) != 0 &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  if (!disk_file) {
    ::CloseHandle(handle);
    FailWith(ErrorCode::kPathFileAccessError, path, kNotRegularReason);
  }
  // Reads follow a link to its target; only a write handle was opened on the link itself.
  if (writes && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    ::CloseHandle(handle);
    FailWith(ErrorCode::kPathFileAccessError, path, kLinkReason);
  }
  // Emptied only now that it is known to be a regular file of its own.
  if (creation == Creation::kTruncateExisting && ::SetEndOfFile(handle) == 0) {
    // SetEndOfFile cuts at the file pointer, which is 0 on a fresh handle. Its error is saved here
    // because CloseHandle could replace it.
    const DWORD error = ::GetLastError();
    ::CloseHandle(handle);
    FailWith(CodeFor(error, ErrorCode::kDiskFull), path, Reason(error));
  }
  return reinterpret_cast<Handle>(handle);
}

void CloseFile(Handle handle) {
  if (::CloseHandle(Native(handle)) == 0) {
    FailWithLastError(ErrorCode::kDeviceIoError);
  }
}

// Returns fewer than `count` bytes only at the end of the file. Asked for 8 bytes at offset 0 of a
// 5-byte file, the first call gets 5, the second finds the end at offset 5, and the result is 5.
// The rest of the buffer is left untouched.
std::size_t ReadAt(Handle handle, std::int64_t offset, void* buffer,
                   std::size_t count) {
  std::size_t done = 0;
  auto* bytes = static_cast<char*>(buffer);
  while (done < count) {
    OVERLAPPED at = At(offset + static_cast<std::int64_t>(done));
    // The system takes a 32-bit count, and a plain cast would turn exactly 4 GiB into 0. In pieces
    // of at most 1 GiB, a 3 GiB request takes at least three calls.
    const DWORD piece =
        static_cast<DWORD>(std::min<std::size_t>(count - done, 1 << 30));
    DWORD got = 0;
    if (::ReadFile(Native(handle), bytes + done, piece, &got, &at) == 0) {
      // With an OVERLAPPED offset, a read at the end of the file fails with this error; it is the
      // normal end here, not a fault.
      if (::GetLastError() == ERROR_HANDLE_EOF) break;
      FailWithLastError(ErrorCode::kDeviceIoError);
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

// Either all `count` bytes are written or an error is raised, and in that case some of them may
// already be in the file. A count of 0 makes no system call.
void WriteAt(Handle handle, std::int64_t offset, const void* bytes,
             std::size_t count) {
  std::size_t done = 0;
  const auto* data = static_cast<const char*>(bytes);
  while (done < count) {
    OVERLAPPED at = At(offset + static_cast<std::int64_t>(done));
    const DWORD piece =
        static_cast<DWORD>(std::min<std::size_t>(count - done, 1 << 30));
    DWORD put = 0;
    if (::WriteFile(Native(handle), data + done, piece, &put, &at) == 0) {
      FailWithLastError(ErrorCode::kDiskFull);
    }
    // A write that succeeds with nothing written would otherwise repeat forever.
    if (put == 0) FailWith(ErrorCode::kDiskFull, "", Reason(ERROR_DISK_FULL));
    done += put;
  }
}

// The handle must have been opened for writing, or the system refuses the flush.
void Sync(Handle handle) {
  if (::FlushFileBuffers(Native(handle)) == 0) {
    FailWithLastError(ErrorCode::kDiskFull);
  }
}

std::int64_t Length(Handle handle) {
  LARGE_INTEGER size{};
  if (::GetFileSizeEx(Native(handle), &size) == 0) {
    FailWithLastError(ErrorCode::kDeviceIoError);
  }
  return size.QuadPart;
}

std::vector<std::string> ListRegularFiles(
    const std::string& directory, std::vector<std::string>* other_links) {
  const std::string pattern = (directory.empty() ? "." : directory) + "\\*";
  WIN32_FIND_DATAW entry{};
  const HANDLE search = ::FindFirstFileW(Wide(pattern).c_str(), &entry);
  std::vector<std::string> names;
  if (other_links != nullptr) other_links->clear();
  if (search == INVALID_HANDLE_VALUE) {
    if (::GetLastError() == ERROR_FILE_NOT_FOUND) return names;
    FailWithLastError(ErrorCode::kPathNotFound,
                      directory.empty() ? "." : directory);
  }
  do {
    const std::string name = Utf8(entry.cFileName, ::wcslen(entry.cFileName));
    if (Listed(entry.dwFileAttributes)) {
      names.push_back(name);
    } else if (other_links != nullptr &&
               (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      // A link to a directory (a link to a file is listed as one).
      other_links->push_back(name);
    }
  } while (::FindNextFileW(search, &entry) != 0);
  ::FindClose(search);
  std::sort(names.begin(), names.end());
  if (other_links != nullptr) {
    std::sort(other_links->begin(), other_links->end());
  }
  return names;
}

// Hidden and system files count as absent here, though EntryExists still reports them: such a file
// is not found, but its name is taken.
bool IsRegularFile(const std::string& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && Listed(attributes);
}

bool IsDirectory(const std::string& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool EntryExists(const std::string& path) {
  return Attributes(path) != INVALID_FILE_ATTRIBUTES;
}

// Any reparse point counts, junctions as well as symbolic links.
bool EntryIsLink(const std::string& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

namespace {

// The volume and the file index of what `path` names, or false.
bool IdentityOf(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
  // Asking for no access (0) reads only metadata, so this works even on a file another program has
  // open without sharing. BACKUP_SEMANTICS is what lets a directory be opened, and
  // OPEN_REPARSE_POINT identifies a link rather than its target.
  const HANDLE handle = ::CreateFileW(
      Wide(path).c_str(), 0,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
      nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool known = ::GetFileInformationByHandle(handle, &info) != 0;
  ::CloseHandle(handle);
  return known;
}

}  // namespace

// False if either path cannot be opened. Two spellings of one file match, and so do two hard links
// to it, since they share one file index.
bool SameFile(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION first{};
  BY_HANDLE_FILE_INFORMATION second{};
  return IdentityOf(a, first) && IdentityOf(b, second) &&
         first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
}

// The mark does not stop writing inside a directory, so directories answer false, as do links and
// missing files.
bool IsReadOnly(const std::string& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes &
          (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) == 0 &&
         (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// Never replaces: without MOVEFILE_REPLACE_EXISTING a taken name is an error, and without
// MOVEFILE_COPY_ALLOWED a move to another volume fails instead of turning into a copy.
void Rename(const std::string& old_path, const std::string& new_path) {
  // Written through: the rename is on the disk when it returns.
  if (::MoveFileExW(Wide(old_path).c_str(), Wide(new_path).c_str(),
                    MOVEFILE_WRITE_THROUGH) == 0) {
    const DWORD error = ::GetLastError();
    // The error names the path at fault: the new one if it is taken, otherwise the old one.
    const bool taken =
        error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS;
    FailWith(CodeFor(error, ErrorCode::kFileNotFound),
             taken ? new_path : old_path, Reason(error));
  }
}

void Replace(const std::string& old_path, const std::string& new_path) {
  // A replace refuses a read-only target (players mark CONFIG.CFG so).
  const DWORD attributes = Attributes(new_path);
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    // The other marks stay: 0x21 (read-only and archive) becomes 0x20. If read-only was the only
    // mark, nothing is left, and the system wants FILE_ATTRIBUTE_NORMAL for "no marks" instead of
    // 0.
    const DWORD cleared =
        attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
    if (::SetFileAttributesW(Wide(new_path).c_str(),
                             cleared == 0 ? FILE_ATTRIBUTE_NORMAL : cleared) ==
        0) {
      FailWithLastError(ErrorCode::kFileNotFound, new_path);
    }
  }
  if (::MoveFileExW(Wide(old_path).c_str(), Wide(new_path).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    FailWithLastError(ErrorCode::kFileNotFound, new_path);
  }
}

namespace {

// The marks that make a file the player's, as a copy or a replacing file
// keeps them.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
    FILE_ATTRIBUTE_ARCHIVE;

// The marks a player sets on purpose; the archive mark is the system's.
constexpr DWORD kPlayersAttributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// Gives the new file open at `handle` the kept marks `attributes` of the
// file `path`, only where its own differ. Where the file system keeps no
// such marks (the call is not supported) the run goes on; where it refuses
// them, the run goes on too, and a mark the player set is named in a
// warning; any other failure stops the run.
void SetAttributes(HANDLE handle, DWORD attributes, const std::string& path) {
  BY_HANDLE_FILE_INFORMATION now{};
  if (::GetFileInformationByHandle(handle, &now) == 0) {
    FailWithLastError(ErrorCode::kDeviceIoError, path);
  }
  const DWORD had = now.dwFileAttributes & kKeptAttributes;
  if (had == attributes) return;
  FILE_BASIC_INFO info{};
  info.FileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
  if (::SetFileInformationByHandle(handle, FileBasicInfo, &info, sizeof info) !=
      0) {
    return;
  }
  const DWORD error = ::GetLastError();
  if (error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION ||
      error == ERROR_INVALID_PARAMETER) {
    return;
  }
  if (error != ERROR_ACCESS_DENIED) {
    FailWith(CodeFor(error, ErrorCode::kDiskFull), path, Reason(error));
  }
  const DWORD lost = attributes & kPlayersAttributes & ~had;
  if (lost == 0) return;
  std::string marks;
  for (const auto& [mark, words] :
       {std::pair{FILE_ATTRIBUTE_READONLY, "read-only"},
        std::pair{FILE_ATTRIBUTE_HIDDEN, "hidden"},
        std::pair{FILE_ATTRIBUTE_SYSTEM, "system"}}) {
    if ((lost & mark) == 0) continue;
    marks += (marks.empty() ? "" : ", ") + std::string(words);
  }
  ShowWarning(path + ": mark " + marks + " not kept (" + Reason(error) + ")");
}

}  // namespace

void CopyToNew(const std::string& path, const std::string& new_path) {
  const HANDLE from = ::CreateFileW(
      Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (from == INVALID_HANDLE_VALUE) {
    FailWithLastError(ErrorCode::kFileNotFound, path);
  }
  const DWORD attributes = Attributes(path);
  const HANDLE to =
      ::CreateFileW(Wide(new_path).c_str(), GENERIC_WRITE, 0, nullptr,
                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (to == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    ::CloseHandle(from);
    FailWith(CodeFor(error, ErrorCode::kFileNotFound), new_path, Reason(error));
  }
  try {
    // The bytes the file holds when the copy begins, and no others: one
    // that ends before them, or goes on after them, was written meanwhile
    // (the game writes its config.cfg in place when it quits), and the copy
    // is no file the player ever had.
    const std::int64_t length = Length(reinterpret_cast<Handle>(from));
    const auto changed = [&] {
      FailWith(ErrorCode::kPermissionDenied, path,
               "it changed while lumafix copied it: quit the game, then run "
               "lumafix again");
    };
    char buffer[65536];
    std::int64_t offset = 0;
    while (offset < length) {
      const auto count = static_cast<std::size_t>(
          std::min<std::int64_t>(length - offset, sizeof buffer));
      const std::size_t got =
          ReadAt(reinterpret_cast<Handle>(from), offset, buffer, count);
      if (got == 0) changed();
      WriteAt(reinterpret_cast<Handle>(to), offset, buffer, got);
      offset += static_cast<std::int64_t>(got);
    }
    char more = 0;
    if (ReadAt(reinterpret_cast<Handle>(from), length, &more, 1) != 0) {
      changed();
    }
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      SetAttributes(to, attributes & kKeptAttributes, path);
    }
    Sync(reinterpret_cast<Handle>(to));
  } catch (const RunError& error) {
    ::CloseHandle(from);
    ::CloseHandle(to);
    ::SetFileAttributesW(Wide(new_path).c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(Wide(new_path).c_str());
    // The copy is the run's own: a full disk is the player's file's.
    FailNaming(error, path);
  }
  ::CloseHandle(from);
  ::CloseHandle(to);
}

bool SameMarks(const std::string& a, const std::string& b) {
  const DWORD first = Attributes(a);
  const DWORD second = Attributes(b);
  return first != INVALID_FILE_ATTRIBUTES &&
         second != INVALID_FILE_ATTRIBUTES &&
         (first & kKeptAttributes & ~FILE_ATTRIBUTE_ARCHIVE) ==
             (second & kKeptAttributes & ~FILE_ATTRIBUTE_ARCHIVE);
}

// Gives the open file the marks of the one it is to replace. It has to run before Replace, which
// clears the read-only mark and then puts another file at that path. If there is no plain file at
// `replaced_path`, the new file keeps the marks it has.
void KeepOwnerAndMode(Handle handle, const std::string& replaced_path) {
  const DWORD attributes = Attributes(replaced_path);
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes &
       (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    return;
  }
  SetAttributes(Native(handle), attributes & kKeptAttributes, replaced_path);
}

// A read-only file is refused here with kPathFileAccessError; RemoveOwn is the one that clears the
// mark first.
void Remove(const std::string& path) {
  if (::DeleteFileW(Wide(path).c_str()) == 0) {
    FailWithLastError(ErrorCode::kFileNotFound, path);
  }
}

void RemoveOwn(const std::string& path) {
  // A link to a directory goes as a directory does, the directory it leads
  // to untouched.
  const DWORD attributes = Attributes(path);
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    if (::RemoveDirectoryW(Wide(path).c_str()) == 0) {
      FailWithLastError(ErrorCode::kFileNotFound, path);
    }
    return;
  }
  // A delete refuses a read-only file; the mark is the program's own here.
  ::SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_NORMAL);
  Remove(path);
}

Handle HoldOwnFile(Handle handle, const std::string& path) {
  // The handle, open without FILE_SHARE_DELETE, keeps the file from being
  // deleted while it is written; it is still the one at `path` when the
  // two are one file.
  BY_HANDLE_FILE_INFORMATION open{};
  BY_HANDLE_FILE_INFORMATION named{};
  const bool same = ::GetFileInformationByHandle(Native(handle), &open) != 0 &&
                    IdentityOf(path, named) &&
                    open.dwVolumeSerialNumber == named.dwVolumeSerialNumber &&
                    open.nFileIndexHigh == named.nFileIndexHigh &&
                    open.nFileIndexLow == named.nFileIndexLow;
  return same ? 0 : -1;
}

void ReleaseOwnFile(Handle) {}

bool RemoveLeftover(const std::string& path) {
  const std::wstring wide = Wide(path);
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
  }
  const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return link && ::RemoveDirectoryW(wide.c_str()) != 0;
  }
  if (::DeleteFileW(wide.c_str()) != 0) return true;
  if ((attributes & FILE_ATTRIBUTE_READONLY) == 0 ||
      ::GetLastError() != ERROR_ACCESS_DENIED) {
    // A running program's file, open without sharing its delete.
    return false;
  }
  // A read-only leftover: the mark is the program's own.
  const DWORD cleared =
      attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  ::SetFileAttributesW(wide.c_str(),
                       cleared == 0 ? FILE_ATTRIBUTE_NORMAL : cleared);
  if (::DeleteFileW(wide.c_str()) != 0) return true;
  ::SetFileAttributesW(wide.c_str(), attributes);
  return false;
}

void SyncDirectory(const std::string&) {
  // Every rename here is written through (MOVEFILE_WRITE_THROUGH).
}

void CheckRenamable(const std::string& path) {
  // The access a rename or a delete needs, with the sharing it needs: a
  // program that holds the file open without letting it be deleted (the
  // game) makes this fail as the rename would.
  const HANDLE handle = ::CreateFileW(
      Wide(path).c_str(), DELETE,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
      nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    // A file held without delete sharing gives ERROR_SHARING_VIOLATION, which becomes
    // kPermissionDenied. Nothing stays open after the check, so a program that opens the file
    // later can still make the rename fail.
    FailWithLastError(MissingFor(path), path);
  }
  ::CloseHandle(handle);
}

void CheckCreatable(const std::string&, const std::string&) {
  // The system cannot tell beforehand; a refused create is reported by the
  // create itself.
}

// Returns a handle to keep for as long as the lock is wanted, -1 if another run has it, or -2 if
// the directory could not be identified or the mutex not made.
Handle TryLockDirectory(const std::string& directory) {
  // A named mutex for the directory's identity, its volume and file index,
  // so that every spelling of the folder ("\\?\", a junction, a subst
  // drive) meets the same lock: it exists only while a run that made it
  // lives, so a second run finds it and stops, and it vanishes with the
  // process however that ends. The process's own handle on its current
  // directory rules out locking the directory itself.
  const HANDLE folder = ::CreateFileW(
      directory.empty() ? L"." : Wide(directory).c_str(), 0,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return -2;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = ::GetFileInformationByHandle(folder, &info) != 0;
  ::CloseHandle(folder);
  if (!known) return -2;
  // The longest name fits: 14 characters of prefix, 8 digits, a hyphen, 16 digits and the
  // terminator make 40. The fixed widths keep the two halves of the index from running together
  // ambiguously.
  wchar_t name[64];
  ::swprintf(name, 64, L"Local\\lumafix-%08lx-%08lx%08lx",
             static_cast<unsigned long>(info.dwVolumeSerialNumber),
             static_cast<unsigned long>(info.nFileIndexHigh),
             static_cast<unsigned long>(info.nFileIndexLow));
  // Nobody waits on the mutex or owns it (FALSE); that the name exists is the whole lock.
  const HANDLE mutex = ::CreateMutexW(nullptr, FALSE, name);
  if (mutex == nullptr) return -2;
  // CreateMutexW also succeeds for an existing name and hands out a handle to it. That handle must
  // be closed, or this run would keep the name alive after the other one ends.
  if (::GetLastError() == ERROR_ALREADY_EXISTS) {
    ::CloseHandle(mutex);
    return -1;
  }
  return reinterpret_cast<Handle>(mutex);
}

// Accepts the -1 and -2 of TryLockDirectory and does nothing for them. Closing the last handle
// makes the mutex, and with it the lock, disappear.
void Unlock(Handle lock) {
  if (lock >= 0) ::CloseHandle(Native(lock));
}

std::string CurrentDirectory() {
  wchar_t full[32768];
  const DWORD length = ::GetCurrentDirectoryW(32768, full);
  // 0 means the call failed; a value that does not fit is the size needed, not a length written.
  // Either way the caller gets an empty string.
  if (length == 0 || length >= 32768) return "";
  return Utf8(full, length);
}

}  // namespace lumafix::platform
