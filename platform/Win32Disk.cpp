#include "platform/Win32Disk.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <cwctype>

// ---- Text and paths ----------------------------------------------------------

namespace {

// The program's texts are windows-1251 whatever the machine's ANSI code page.
constexpr UINT kCp1251 = 1251;

}  // namespace

std::wstring WideFromCp1251(const std::string& bytes) {
  if (bytes.empty()) return {};
  const int size = static_cast<int>(bytes.size());
  const int n = MultiByteToWideChar(kCp1251, 0, bytes.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(std::max(n, 0)), L'\0');
  if (n > 0) MultiByteToWideChar(kCp1251, 0, bytes.data(), size, wide.data(), n);
  return wide;
}

std::string Cp1251FromWide(const std::wstring& wide, bool* exact) {
  if (exact) *exact = true;
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  BOOL usedDefault = FALSE;
  // No best fit: a character without a windows-1251 form must not turn into
  // a look-alike that names another file.
  const int n = WideCharToMultiByte(kCp1251, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr, 0, "?", &usedDefault);
  std::string bytes(static_cast<size_t>(std::max(n, 0)), '\0');
  if (n > 0) WideCharToMultiByte(kCp1251, WC_NO_BEST_FIT_CHARS, wide.data(), size, bytes.data(), n, "?", &usedDefault);
  if (exact) *exact = !usedDefault;
  return bytes;
}

namespace {

// The 8.3 form of a path (ASCII); empty when the volume keeps no short
// names or the path does not exist.
std::wstring ShortPath(const std::wstring& path) {
  const DWORD need = GetShortPathNameW(path.c_str(), nullptr, 0);
  if (need == 0) return {};
  std::wstring shortPath(need, L'\0');
  const DWORD got = GetShortPathNameW(path.c_str(), shortPath.data(), need);
  if (got == 0 || got >= need) return {};
  shortPath.resize(got);
  return shortPath;
}

}  // namespace

std::string Cp1251PathFromWide(const std::wstring& path) {
  bool exact = true;
  const std::string bytes = Cp1251FromWide(path, &exact);
  if (exact) return bytes;
  const std::wstring shortPath = ShortPath(path);
  return shortPath.empty() ? bytes : Cp1251FromWide(shortPath);
}

std::string WindowsNameProblem(const std::wstring& name) {
  if (name.empty()) return {};
  if (name.back() == L'.' || name.back() == L' ') return "Windows drops the dot or blank it ends in";
  // The device names count with any extension ("nul.txt") and, before it,
  // any trailing blanks.
  std::wstring stem = name.substr(0, name.find(L'.'));
  while (!stem.empty() && stem.back() == L' ') stem.pop_back();
  for (wchar_t& c : stem) c = static_cast<wchar_t>(std::towupper(c));
  static const wchar_t* const kDevices[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
  for (const wchar_t* device : kDevices)
    if (stem == device) return "Windows reserves it for a device";
  if (stem.size() == 4 && (stem.rfind(L"COM", 0) == 0 || stem.rfind(L"LPT", 0) == 0) && stem[3] >= L'0' &&
      stem[3] <= L'9')
    return "Windows reserves it for a device";
  return {};
}

namespace {

// ---- Failure reasons ---------------------------------------------------------
// Why the last failed call of this thread failed (IDisk::FailureReason). Every
// call that can fail clears it first, so a reason never outlives its call's
// successor. The common errors are given in the words the program uses on
// every system; the rest in the system's own.
thread_local std::string tFailureReason;

void ClearReason() { tFailureReason.clear(); }
void NoteReason(const char* reason) { tFailureReason = reason; }

std::string SystemErrorText(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring wide = n > 0 && text ? std::wstring(text, n) : std::wstring();
  if (text) LocalFree(text);
  while (!wide.empty() && (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L'.' || wide.back() == L' '))
    wide.pop_back();
  if (wide.empty()) return "error " + std::to_string(error);
  return Cp1251FromWide(wide);
}

void NoteError(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return NoteReason("No such file or directory");
    case ERROR_ACCESS_DENIED:
      return NoteReason("Permission denied");
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return NoteReason("in use, and its holder does not share it");
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return NoteReason("No space left on device");
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return NoteReason("File exists");
    case ERROR_WRITE_PROTECT:
      return NoteReason("Read-only file system");
    case ERROR_DIRECTORY:
      return NoteReason("Not a directory");
    default:
      tFailureReason = SystemErrorText(error);
  }
}
void NoteLastError() { NoteError(GetLastError()); }

// The folder part of path, with its separator ("" when there is none); a
// drive ("C:name") counts as a folder.
std::string FolderPart(const std::string& path) {
  for (size_t i = path.size(); i > 0; --i) {
    if (IsPathSeparator(path[i - 1]) || (i == 2 && path[1] == ':')) return path.substr(0, i);
  }
  return {};
}

// The path as the system takes it: UTF-16 with backslashes. A path too long
// for the classic limit becomes an extended-length one (\\?\C:\... or
// \\?\UNC\server\...), which takes no "." or ".." and so is made full first.
std::wstring SystemPath(const std::string& path) {
  std::wstring wide = WideFromCp1251(path);
  std::replace(wide.begin(), wide.end(), L'/', L'\\');
  if (wide.size() < MAX_PATH - 12 || wide.rfind(L"\\\\?\\", 0) == 0) return wide;
  const DWORD need = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (need == 0) return wide;
  std::wstring full(need, L'\0');
  const DWORD got = GetFullPathNameW(wide.c_str(), need, full.data(), nullptr);
  if (got == 0 || got >= need) return wide;
  full.resize(got);
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

// The pattern that lists every entry of folder.
std::wstring ListPattern(const std::string& folder) {
  std::string f = folder.empty() ? std::string(".") : folder;
  if (!IsPathSeparator(f.back())) f += '\\';
  return SystemPath(f + "*");
}

// ---- Times and kinds ---------------------------------------------------------

// 100-nanosecond ticks from 1601-01-01 to 1970-01-01.
constexpr int64_t kEpochTicks = 116444736000000000LL;

void SetTime(const FILETIME& ft, int64_t& sec, int64_t& nsec) {
  const int64_t ticks = (static_cast<int64_t>(ft.dwHighDateTime) << 32 | ft.dwLowDateTime) - kEpochTicks;
  sec = ticks / 10000000;
  nsec = ticks % 10000000 * 100;
  if (nsec < 0) {
    --sec;
    nsec += 1000000000;
  }
}

TFileStat StatOfHandle(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info {};
  if (!GetFileInformationByHandle(h, &info)) {
    // Pipes and devices have no file information.
    return {GetFileType(h) == FILE_TYPE_UNKNOWN ? TFileKind::Missing : TFileKind::Other, 0, 0, 0};
  }
  TFileStat st;
  st.kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? TFileKind::Folder
            : GetFileType(h) == FILE_TYPE_DISK                ? TFileKind::Regular
                                                               : TFileKind::Other;
  st.size = static_cast<int64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
  SetTime(info.ftLastWriteTime, st.mtimeSec, st.mtimeNsec);
  return st;
}

// What path names with links followed: the link's target is opened (for no
// access at all, which no sharing refuses) and asked.
TFileStat StatFollowingLinks(const std::wstring& path) {
  const HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return {};
  const TFileStat st = StatOfHandle(h);
  CloseHandle(h);
  return st;
}

bool SameFile(HANDLE a, HANDLE b) {
  BY_HANDLE_FILE_INFORMATION ia {}, ib {};
  return GetFileInformationByHandle(a, &ia) && GetFileInformationByHandle(b, &ib) &&
         ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
         ia.nFileIndexLow == ib.nFileIndexLow;
}

// True when handle is still the file that path names. Files are replaced by
// renaming a new file over them, so an opener that raced with a replacement
// may hold the old, nameless file and must open again.
bool StillNamedBy(HANDLE h, const std::wstring& path) {
  const HANDLE byName = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (byName == INVALID_HANDLE_VALUE) return false;
  const bool same = SameFile(h, byName);
  CloseHandle(byName);
  return same;
}

bool IsLink(HANDLE h) {
  FILE_ATTRIBUTE_TAG_INFO tag {};
  return GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag) &&
         (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// ---- Reading and writing -----------------------------------------------------

// Windows reads and writes at most 4 GiB - 1 per call; a block stays well below.
constexpr DWORD kMaxIo = 1 << 30;

bool WriteAll(HANDLE h, const char* data, size_t size) {
  while (size > 0) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size, kMaxIo));
    if (!WriteFile(h, data, chunk, &written, nullptr) || written == 0) return false;
    data += written;
    size -= written;
  }
  return true;
}

int64_t ReadSome(HANDLE h, char* buffer, size_t size) {
  DWORD got = 0;
  const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size, kMaxIo));
  if (!::ReadFile(h, buffer, chunk, &got, nullptr)) return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
  return got;
}

bool ReadRestOf(HANDLE h, std::string& content) {
  // The first block is the rest of the file plus one byte, so a file that does
  // not grow meanwhile is read in one call and its end seen by the next.
  constexpr size_t kBlock = 1 << 16;
  size_t block = kBlock;
  LARGE_INTEGER size {}, pos {}, zero {};
  if (GetFileType(h) == FILE_TYPE_DISK && GetFileSizeEx(h, &size) && SetFilePointerEx(h, zero, &pos, FILE_CURRENT) &&
      size.QuadPart > pos.QuadPart) {
    block = static_cast<size_t>(std::min<LONGLONG>(size.QuadPart - pos.QuadPart, kMaxIo - 1)) + 1;
  }
  for (;;) {
    const size_t had = content.size();
    content.resize(had + block);
    const int64_t n = ReadSome(h, content.data() + had, block);
    content.resize(had + static_cast<size_t>(std::max<int64_t>(n, 0)));
    if (n == 0) return true;
    if (n < 0) return false;
    block = kBlock;
  }
}

DWORD ShareMode(unsigned share) {
  // Delete is always shared: the program replaces files by renaming a new
  // one over them, which a handle without it would stop.
  DWORD mode = FILE_SHARE_DELETE;
  if (share & fsShareRead) mode |= FILE_SHARE_READ;
  if (share & fsShareWrite) mode |= FILE_SHARE_WRITE;
  return mode;
}

DWORD DesiredAccess(unsigned access) {
  // A handle that may write may read too.
  return (access & faWrite) ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
}

// ---- Atomic replacement ------------------------------------------------------

// A virus scanner or an indexer that opened the new file (or the old one) a
// moment ago makes the rename fail for as long as it looks; a few short
// waits get past it.
constexpr int kRenameTries = 10;

bool Transient(DWORD error) {
  return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

void WaitBeforeTry(int attempt) { Sleep(static_cast<DWORD>(std::min(5 << attempt, 200))); }

// FileRenameInfoEx (Windows 10 1607), which the headers only declare for a
// target version they cannot express.
constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

// Renames the open file h over target. POSIX semantics (Windows 10 and
// later on NTFS) replace a target that others hold open; the classic rename
// is the fallback.
bool RenameByHandle(HANDLE h, const std::wstring& target) {
  const size_t nameBytes = target.size() * sizeof(wchar_t);
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(nameBytes);
  std::memcpy(info->FileName, target.c_str(), nameBytes);
  for (int attempt = 0; attempt < kRenameTries; ++attempt) {
    info->Flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
    if (SetFileInformationByHandle(h, kFileRenameInfoEx, info, static_cast<DWORD>(buffer.size()))) return true;
    DWORD error = GetLastError();
    if (!Transient(error)) {
      info->Flags = 0;
      info->ReplaceIfExists = TRUE;
      if (SetFileInformationByHandle(h, FileRenameInfo, info, static_cast<DWORD>(buffer.size()))) return true;
      error = GetLastError();
    }
    if (!Transient(error)) return false;
    WaitBeforeTry(attempt);
  }
  return false;
}

// The rename by name, for a system that cannot rename an open file:
// ReplaceFileW keeps the old file's attributes and security, MoveFileExW
// puts a new name in place.
bool RenameByName(const std::wstring& from, const std::wstring& target) {
  for (int attempt = 0; attempt < kRenameTries; ++attempt) {
    if (ReplaceFileW(target.c_str(), from.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
      return true;
    if (MoveFileExW(from.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    if (!Transient(GetLastError())) return false;
    WaitBeforeTry(attempt);
  }
  return false;
}

// Creates a new file beside target under a fresh temporary name, open for
// the given access (and delete, for the rename) and sharing.
HANDLE CreateTempBeside(const std::string& target, DWORD access, DWORD share, std::string& tempPath) {
  const std::string folder = FolderPart(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = folder + NewTemporaryName();
    const HANDLE h = CreateFileW(SystemPath(tempPath).c_str(), access | DELETE, share, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) return h;
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  tempPath.clear();
  return INVALID_HANDLE_VALUE;
}

// Puts the new file, open as h, at target. On success h is still open on it
// or, when the system could only rename it by name, closed
// (INVALID_HANDLE_VALUE). On failure h is closed and the new file removed.
bool PutInPlace(HANDLE& h, const std::string& tempPath, const std::string& target) {
  const std::wstring wideTarget = SystemPath(target);
  const std::wstring wideTemp = SystemPath(tempPath);
  // A folder in the way is never replaced: the rename would only be refused
  // as "access denied" after every retry (or, by some systems' ReplaceFileW,
  // carried out by moving the folder aside).
  const DWORD attributes = GetFileAttributesW(wideTarget.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
      !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    CloseHandle(h);
    h = INVALID_HANDLE_VALUE;
    DeleteFileW(wideTemp.c_str());
    NoteReason("Is a directory");
    return false;
  }
  if (RenameByHandle(h, wideTarget)) return true;
  CloseHandle(h);
  h = INVALID_HANDLE_VALUE;
  if (RenameByName(wideTemp, wideTarget)) return true;
  const DWORD error = GetLastError();
  DeleteFileW(wideTemp.c_str());
  NoteError(error);
  return false;
}

// folder's entry name as the system takes it.
std::wstring EntryPath(const std::string& folder, const std::wstring& name) {
  std::wstring wide = SystemPath(folder.empty() ? std::string(".") : folder);
  while (!wide.empty() && (wide.back() == L'\\' || wide.back() == L'/')) wide.pop_back();
  return wide + L"\\" + name;
}

// ---- Open files --------------------------------------------------------------

class TWin32File final : public IFile {
 public:
  // path: the name the file was opened by, for the fault hook.
  TWin32File(const TWin32Disk& disk, HANDLE h, std::string path) : disk_(disk), h_(h), path_(std::move(path)) {}
  ~TWin32File() override { CloseHandle(h_); }
  TWin32File(const TWin32File&) = delete;
  TWin32File& operator=(const TWin32File&) = delete;

  TFileStat Stat() override { return StatOfHandle(h_); }

  int64_t Seek(int64_t offset, TSeekFrom from) override {
    const DWORD method = from == TSeekFrom::Begin ? FILE_BEGIN : from == TSeekFrom::Current ? FILE_CURRENT : FILE_END;
    LARGE_INTEGER distance {}, pos {};
    distance.QuadPart = offset;
    if (!SetFilePointerEx(h_, distance, &pos, method)) return -1;
    return pos.QuadPart;
  }

  int64_t Read(char* buffer, size_t size) override { return ReadSome(h_, buffer, size); }

  bool ReadRest(std::string& content) override { return ReadRestOf(h_, content); }

  bool Write(std::string_view bytes) override {
    ClearReason();
    if (disk_.Fails(TDiskOp::Write, path_)) return false;
    if (WriteAll(h_, bytes.data(), bytes.size())) return true;
    NoteLastError();
    return false;
  }

  bool Truncate() override { return SetEndOfFile(h_) != 0; }

  bool Sync() override {
    ClearReason();
    if (disk_.Fails(TDiskOp::Sync, path_)) return false;
    if (FlushFileBuffers(h_)) return true;
    NoteLastError();
    return false;
  }

 private:
  const TWin32Disk& disk_;
  const HANDLE h_;
  const std::string path_;
};

class TWin32AtomicFile final : public IAtomicFile {
 public:
  TWin32AtomicFile(TWin32Disk& disk, std::string path, std::string tempPath, HANDLE h, bool durable)
      : disk_(disk), path_(std::move(path)), tempPath_(std::move(tempPath)), h_(h), durable_(durable) {}
  ~TWin32AtomicFile() override { Discard(); }
  TWin32AtomicFile(const TWin32AtomicFile&) = delete;
  TWin32AtomicFile& operator=(const TWin32AtomicFile&) = delete;

  bool Append(std::string_view bytes) override {
    ClearReason();
    if (h_ == INVALID_HANDLE_VALUE) return false;
    if (disk_.Fails(TDiskOp::Write, path_)) return Discard();
    if (!WriteAll(h_, bytes.data(), bytes.size())) return Discard(GetLastError());
    return true;
  }

  bool Commit() override {
    ClearReason();
    if (h_ == INVALID_HANDLE_VALUE) return false;
    if (durable_) {
      if (disk_.Fails(TDiskOp::Sync, path_)) return Discard();
      if (!FlushFileBuffers(h_)) return Discard(GetLastError());
    }
    if (disk_.Fails(TDiskOp::Rename, path_)) return Discard();
    const bool placed = PutInPlace(h_, tempPath_, path_);
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
    tempPath_.clear();
    if (!placed) return false;
    if (!durable_) disk_.FlushLater(path_);
    return true;
  }

 private:
  // Closes and removes the unfinished file; the target is left as it was.
  // Always false, for the failure paths; error is the failure's reason
  // (ERROR_SUCCESS for none).
  bool Discard(DWORD error = ERROR_SUCCESS) {
    if (error != ERROR_SUCCESS) NoteError(error);
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
    if (!tempPath_.empty()) DeleteFileW(SystemPath(tempPath_).c_str());
    tempPath_.clear();
    return false;
  }

  TWin32Disk& disk_;
  const std::string path_;
  std::string tempPath_;
  HANDLE h_;
  const bool durable_;
};

class TWin32Lock final : public ILock {
 public:
  explicit TWin32Lock(HANDLE h) : h_(h) {}
  ~TWin32Lock() override { CloseHandle(h_); }  // closing gives up the lock
  TWin32Lock(const TWin32Lock&) = delete;
  TWin32Lock& operator=(const TWin32Lock&) = delete;

 private:
  const HANDLE h_;
};

// Calls visit(name, find data) for every entry of folder but "." and "..".
template <typename Visit>
bool ForEachEntry(const std::string& folder, Visit visit) {
  WIN32_FIND_DATAW data {};
  const HANDLE find = FindFirstFileExW(ListPattern(folder).c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                       nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    const std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    visit(name, data);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return true;
}

}  // namespace

// ---- TWin32Disk --------------------------------------------------------------

bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

bool IsAbsolutePath(const std::string& path) {
  if (!path.empty() && IsPathSeparator(path[0])) return true;
  return path.size() >= 3 && path[1] == ':' && IsPathSeparator(path[2]);
}

IDisk& RealDisk() {
  static TWin32Disk disk;
  return disk;
}

std::unique_ptr<IDisk> MakeSystemDisk(TDiskFault fault) { return std::make_unique<TWin32Disk>(std::move(fault)); }

void TWin32Disk::FlushLater(const std::string& path) {
  const std::lock_guard<std::mutex> hold(unflushedMutex_);
  unflushed_.insert(path);
}

TFileStat TWin32Disk::Stat(const std::string& path) {
  if (path.empty()) return {};
  const std::wstring wide = SystemPath(path);
  WIN32_FILE_ATTRIBUTE_DATA data {};
  if (!GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) return {};
  if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return StatFollowingLinks(wide);
  TFileStat st;
  st.kind = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? TFileKind::Folder
            : (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE)  ? TFileKind::Other
                                                                : TFileKind::Regular;
  st.size = static_cast<int64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
  SetTime(data.ftLastWriteTime, st.mtimeSec, st.mtimeNsec);
  return st;
}

bool TWin32Disk::ReadFile(const std::string& path, std::string& content) {
  ClearReason();
  content.clear();
  const HANDLE h = CreateFileW(SystemPath(path).c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    NoteLastError();
    return false;
  }
  const TFileStat st = StatOfHandle(h);
  bool ok = false;
  if (st.kind == TFileKind::Regular) {
    content.reserve(static_cast<size_t>(st.size));
    ok = ReadRestOf(h, content);
    if (!ok) NoteLastError();
  } else {
    NoteReason(st.kind == TFileKind::Folder ? "Is a directory" : "not a regular file");
  }
  CloseHandle(h);
  return ok;
}

std::unique_ptr<IFile> TWin32Disk::Open(const std::string& path, unsigned access, unsigned share,
                                        TFileDisposition disposition, bool writeThrough) {
  ClearReason();
  const bool writes = (access & faWrite) != 0;
  if (disposition != fdOpenExisting && Fails(TDiskOp::Create, path)) return nullptr;
  const std::wstring wide = SystemPath(path);
  // A handle that may write opens the link itself, and is then refused:
  // nothing is written through a link.
  DWORD flags = FILE_ATTRIBUTE_NORMAL;
  if (writes) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  if (writeThrough) flags |= FILE_FLAG_WRITE_THROUGH;
  const DWORD creation = disposition == fdOpenExisting ? OPEN_EXISTING : OPEN_ALWAYS;
  // A few rounds cover an opener that lost a race with a replacement.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const HANDLE h = CreateFileW(wide.c_str(), DesiredAccess(access), ShareMode(share), nullptr, creation, flags,
                                 nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      // A folder opened without backup semantics is "access denied".
      if (error == ERROR_ACCESS_DENIED && Stat(path).kind == TFileKind::Folder) NoteReason("Is a directory");
      else NoteError(error);
      return nullptr;
    }
    if (StatOfHandle(h).kind == TFileKind::Folder || (writes && IsLink(h))) {
      NoteReason(writes && IsLink(h) ? "a link, which the program never writes through" : "Is a directory");
      CloseHandle(h);
      return nullptr;
    }
    if (!StillNamedBy(h, wide)) {
      CloseHandle(h);
      continue;
    }
    // Emptied only once the sharing allowed the open, so a refused open
    // never destroys the holder's file.
    if (disposition == fdCreateAlways && !SetEndOfFile(h)) {
      NoteLastError();
      CloseHandle(h);
      return nullptr;
    }
    return std::make_unique<TWin32File>(*this, h, path);
  }
  NoteReason("replaced again and again while it was being opened");
  return nullptr;
}

// The rename replaces whatever stands at path, a link included: nothing is
// ever written through a link. A handle anyone holds on path shares delete
// (every handle of the program does), so it does not stop the replacement.
// The new file gets the security of its folder, as any new file there.
std::unique_ptr<IAtomicFile> TWin32Disk::BeginAtomicWrite(const std::string& path, bool durable) {
  ClearReason();
  if (Fails(TDiskOp::Create, path)) return nullptr;
  std::string tempPath;
  const HANDLE h = CreateTempBeside(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, tempPath);
  if (h == INVALID_HANDLE_VALUE) {
    NoteLastError();
    return nullptr;
  }
  return std::make_unique<TWin32AtomicFile>(*this, path, std::move(tempPath), h, durable);
}

std::unique_ptr<IFile> TWin32Disk::ReplaceContent(const std::string& path, const std::string& content,
                                                  unsigned access, unsigned share) {
  ClearReason();
  if (Fails(TDiskOp::Create, path)) return nullptr;
  std::string tempPath;
  // The new file is created with the sharing it keeps, so the sharing covers
  // it from the moment it carries the name.
  HANDLE h = CreateTempBeside(path, DesiredAccess(access), ShareMode(share), tempPath);
  if (h == INVALID_HANDLE_VALUE) {
    NoteLastError();
    return nullptr;
  }
  auto give_up = [&](DWORD error) -> std::unique_ptr<IFile> {
    if (error != ERROR_SUCCESS) NoteError(error);
    CloseHandle(h);
    DeleteFileW(SystemPath(tempPath).c_str());
    return nullptr;
  };
  if (Fails(TDiskOp::Write, path)) return give_up(ERROR_SUCCESS);
  if (!WriteAll(h, content.data(), content.size())) return give_up(GetLastError());
  if (Fails(TDiskOp::Sync, path)) return give_up(ERROR_SUCCESS);
  if (!FlushFileBuffers(h)) return give_up(GetLastError());
  if (Fails(TDiskOp::Rename, path)) return give_up(ERROR_SUCCESS);
  if (!PutInPlace(h, tempPath, path)) return nullptr;
  if (h == INVALID_HANDLE_VALUE) {
    // Renamed by name: the sharing is taken again at once.
    h = CreateFileW(SystemPath(path).c_str(), DesiredAccess(access), ShareMode(share), nullptr, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      NoteLastError();
      return nullptr;
    }
  }
  return std::make_unique<TWin32File>(*this, h, path);
}

bool TWin32Disk::Delete(const std::string& path) {
  ClearReason();
  if (DeleteFileW(SystemPath(path).c_str())) return true;
  NoteLastError();
  return false;
}

bool TWin32Disk::CreateIfMissing(const std::string& path) {
  ClearReason();
  if (Fails(TDiskOp::Create, path)) return false;
  const HANDLE h = CreateFileW(SystemPath(path).c_str(), GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    NoteLastError();
    return false;
  }
  CloseHandle(h);
  return true;
}

bool TWin32Disk::MakeFolder(const std::string& path) {
  ClearReason();
  if (Fails(TDiskOp::Create, path)) return false;
  if (CreateDirectoryW(SystemPath(path).c_str(), nullptr)) return true;
  NoteLastError();
  return false;
}

// A name with no windows-1251 form is listed under a stand-in ('?' for the
// characters it lacks), and a name the ordinary calls cannot open as it is;
// both carry their problem, so the run can say why it skips them.
std::vector<TDirEntry> TWin32Disk::List(const std::string& folder, const std::string& suffix) {
  std::vector<TDirEntry> out;
  ForEachEntry(folder, [&](const std::wstring& wideName, const WIN32_FIND_DATAW& data) {
    if (wideName[0] == L'.' || (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return;
    bool exact = true;
    TDirEntry e;
    e.name = Cp1251FromWide(wideName, &exact);
    e.nameProblem = exact ? WindowsNameProblem(wideName) : "it has no windows-1251 form";
    if (!suffix.empty() && !EndsWithNoCase(e.name, suffix)) return;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      // A link counts when it leads to a regular file, with that file's time.
      const TFileStat st = StatFollowingLinks(EntryPath(folder, wideName));
      if (st.kind != TFileKind::Regular) return;
      e.mtimeSec = st.mtimeSec;
      e.mtimeNsec = st.mtimeNsec;
      e.size = st.size;
    } else {
      SetTime(data.ftLastWriteTime, e.mtimeSec, e.mtimeNsec);
      e.size = static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
    }
    out.push_back(std::move(e));
  });
  return SortedByName(std::move(out));
}

// What Linux does with one sync of the file system: every file committed
// since the last sync is flushed. Only a failed flush of a file that is
// still there counts as lost data.
bool TWin32Disk::SyncFileSystemOf(const std::string& path) {
  ClearReason();
  if (Fails(TDiskOp::Sync, path)) return false;
  std::set<std::string> files;
  {
    const std::lock_guard<std::mutex> hold(unflushedMutex_);
    files.swap(unflushed_);
  }
  bool ok = true;
  for (const std::string& file : files) {
    const HANDLE h = CreateFileW(SystemPath(file).c_str(), GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) continue;
    if (!FlushFileBuffers(h)) {
      NoteLastError();
      ok = false;
    }
    CloseHandle(h);
  }
  return ok;
}

std::string TWin32Disk::CurrentFolder() {
  const DWORD need = GetCurrentDirectoryW(0, nullptr);
  if (need == 0) return ".";
  std::wstring wide(need, L'\0');
  const DWORD got = GetCurrentDirectoryW(need, wide.data());
  if (got == 0 || got >= need) return ".";
  wide.resize(got);
  std::replace(wide.begin(), wide.end(), L'\\', L'/');
  return Cp1251FromWide(wide);
}

bool TWin32Disk::CanList(const std::string& folder) {
  ClearReason();
  if (ForEachEntry(folder, [](const std::wstring&, const WIN32_FIND_DATAW&) {})) return true;
  NoteLastError();
  return false;
}

// Windows decides write access by the folder's security, which only an
// access check against the account's token can tell without writing.
bool TWin32Disk::CanCreateIn(const std::string& folder) {
  ClearReason();
  const std::wstring wide = SystemPath(folder.empty() ? std::string(".") : folder);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    NoteLastError();
    return false;
  }
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    NoteReason("Not a directory");
    return false;
  }
  // A handle asking for the right to add files is granted exactly when the
  // account may create files there.
  const HANDLE h = CreateFileW(wide.c_str(), FILE_ADD_FILE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    NoteLastError();
    return false;
  }
  CloseHandle(h);
  return true;
}

std::string TWin32Disk::FailureReason() { return tFailureReason; }

// The lock file is opened itself, never through a link, and locked with a
// byte-range lock: readers may open it, but only one holder can lock it.
std::unique_ptr<ILock> TWin32Disk::TryLock(const std::string& path, bool& busy) {
  ClearReason();
  busy = false;
  if (Fails(TDiskOp::Create, path)) return nullptr;
  const HANDLE h = CreateFileW(SystemPath(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    NoteLastError();
    return nullptr;
  }
  if (StatOfHandle(h).kind != TFileKind::Regular || IsLink(h)) {
    NoteReason("not a regular file");
    CloseHandle(h);
    return nullptr;
  }
  OVERLAPPED at {};
  if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    const DWORD error = GetLastError();
    busy = error == ERROR_LOCK_VIOLATION;
    if (busy) NoteReason("held by another process");
    else NoteError(error);
    CloseHandle(h);
    return nullptr;
  }
  return std::make_unique<TWin32Lock>(h);
}

// The file takes the access rules of the program's folder; what matters here
// is that it is a regular file, not a link.
bool TWin32Disk::MakePrivate(const std::string& path) {
  ClearReason();
  if (Fails(TDiskOp::Create, path)) return false;
  const HANDLE h = CreateFileW(SystemPath(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    NoteLastError();
    return false;
  }
  const bool regular = StatOfHandle(h).kind == TFileKind::Regular && !IsLink(h);
  if (!regular) NoteReason("not a regular file");
  CloseHandle(h);
  return regular;
}

int TWin32Disk::RemoveLeftoverTemporaries(const std::string& folder) {
  int removed = 0;
  ForEachEntry(folder, [&](const std::wstring& wideName, const WIN32_FIND_DATAW& data) {
    if (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) return;
    bool exact = true;
    if (!IsTemporaryName(Cp1251FromWide(wideName, &exact)) || !exact) return;
    if (DeleteFileW(EntryPath(folder, wideName).c_str())) ++removed;
  });
  return removed;
}
