#include "storage/kvFileUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "storage/Errors.h"
#include "storage/kvStrUtils.h"

// ---- Low-level helpers -------------------------------------------------------

namespace {

// Opens without blocking (a pipe with no writer would wait for one), then
// gives the descriptor back its normal blocking reads.
int OpenNonBlocking(const std::string& path, int flags, mode_t mode = 0666) {
  const int fd = open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, mode);
  if (fd < 0) return fd;
  const int fl = fcntl(fd, F_GETFL);
  if (fl >= 0) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  return fd;
}

// A handle of 0 means "none", so a descriptor that came out as 0 (standard
// input closed) is moved to a higher number.
int AwayFromZero(int fd) {
  if (fd != 0) return fd;
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 1);
  close(fd);
  return moved;
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

ssize_t ReadSome(int fd, char* buf, size_t size) {
  for (;;) {
    const ssize_t n = read(fd, buf, size);
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

// ---- Sharing modes -----------------------------------------------------------
// Each open handle carries shared open-file-description locks on four bytes
// far beyond any real file content: one per access it has and one per access
// its sharing refuses to others. Such locks belong to the open file, not to
// the process, so two handles of one process meet exactly as two processes do.
// An opener first takes its own bytes, then tests (F_OFD_GETLK) whether any
// other handle holds a byte that excludes it. Two openers racing may both see
// each other and both fail; two conflicting handles never both succeed.
constexpr off_t kShareLockBase = static_cast<off_t>(1) << 62;
enum TShareByte : off_t { sbHasRead = 0, sbHasWrite = 1, sbDeniesRead = 2, sbDeniesWrite = 3 };

struct flock ShareLock(short type, TShareByte byte) {
  struct flock lk {};
  lk.l_type = type;
  lk.l_whence = SEEK_SET;
  lk.l_start = kShareLockBase + byte;
  lk.l_len = 1;
  return lk;
}

// Takes the shared lock standing for one access held or refused. A file
// system without lock support leaves the sharing unenforced rather than
// making every file unusable.
void HoldShareByte(int fd, TShareByte byte) {
  struct flock lk = ShareLock(F_RDLCK, byte);
  fcntl(fd, F_OFD_SETLK, &lk);
}

// True when a handle other than fd holds the byte.
bool OtherHolds(int fd, TShareByte byte) {
  struct flock lk = ShareLock(F_WRLCK, byte);
  if (fcntl(fd, F_OFD_GETLK, &lk) != 0) return false;
  return lk.l_type != F_UNLCK;
}

bool TakeSharing(int fd, unsigned access, unsigned share) {
  const bool reads = (access & faRead) != 0 || access == 0;
  const bool writes = (access & faWrite) != 0;
  const bool othersMayRead = (share & fsShareRead) != 0;
  const bool othersMayWrite = (share & fsShareWrite) != 0;
  if (reads) HoldShareByte(fd, sbHasRead);
  if (writes) HoldShareByte(fd, sbHasWrite);
  if (!othersMayRead) HoldShareByte(fd, sbDeniesRead);
  if (!othersMayWrite) HoldShareByte(fd, sbDeniesWrite);
  if (reads && OtherHolds(fd, sbDeniesRead)) return false;
  if (writes && OtherHolds(fd, sbDeniesWrite)) return false;
  if (!othersMayRead && OtherHolds(fd, sbHasRead)) return false;
  if (!othersMayWrite && OtherHolds(fd, sbHasWrite)) return false;
  return true;
}

// A folder opens for reading on this system but is no file to read lines
// from: its reads fail while its size says there is more to come.
bool IsFolderHandle(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

// True when fd is still the file that path names. Files are replaced by
// renaming a new file over them, so an opener that raced with a replacement
// may hold the old, nameless file and must open again.
bool StillNamedBy(int fd, const std::string& path) {
  struct stat byFd {}, byName {};
  if (fstat(fd, &byFd) != 0 || stat(path.c_str(), &byName) != 0) return false;
  return byFd.st_dev == byName.st_dev && byFd.st_ino == byName.st_ino;
}

// Writes through a symbolic link instead of replacing the link by a file.
std::string ResolveFinalLink(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return path;
  std::string resolved = real;
  free(real);
  return resolved;
}

std::string FolderOf(const std::string& path) {
  const std::string dir = ExtractFilePath(path);
  return dir.empty() ? std::string("./") : dir;
}

// Creates a new file beside target under a hidden, unpredictable name (the
// input scan skips names beginning with ".").
int CreateTempBeside(const std::string& target, std::string& tempPath) {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::random_device random;
  const std::string prefix = FolderOf(target) + "." + ExtractFileName(target) + ".";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string suffix;
    for (int i = 0; i < 8; ++i) suffix += kDigits[random() % 36];
    tempPath = prefix + suffix + ".tmp";
    const int fd = open(tempPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd >= 0) return AwayFromZero(fd);
    if (errno != EEXIST) return -1;
  }
  return -1;
}

// The new file keeps the permissions (and, where allowed, the owner) of the
// file it replaces; a new name gets the default permissions.
void CopyModeOf(const std::string& target, int fd) {
  struct stat st {};
  if (stat(target.c_str(), &st) != 0) return;
  if (fchown(fd, st.st_uid, st.st_gid) != 0) {
    // Only the owner or root may give a file away; keep ours then.
  }
  fchmod(fd, st.st_mode & 07777);
}

// Syncing the folder makes the rename itself durable.
void SyncFolder(const std::string& path) {
  const int dfd = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return;
  fsync(dfd);
  close(dfd);
}

// A file synced later with all others (SyncAllFiles) is handed to the disk
// now, in the background, so that the final sync finds little left to write.
bool StartWriteback(int fd) {
  sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);  // only a hint: failure changes nothing
  return true;
}

// Writes content into a temporary file beside target, synced to disk unless
// the caller syncs later; returns its descriptor (or -1, nothing left behind).
int WriteSyncedTemp(const std::string& target, const std::string& content, std::string& tempPath,
                    bool sync = true) {
  const int fd = CreateTempBeside(target, tempPath);
  if (fd < 0) return -1;
  CopyModeOf(target, fd);
  if (WriteAll(fd, content.data(), content.size()) && (sync ? fsync(fd) == 0 : StartWriteback(fd))) return fd;
  close(fd);
  unlink(tempPath.c_str());
  return -1;
}

// True when a handle open on the existing file at path lets others only read.
bool WritersRefused(const std::string& path) {
  const int fd = OpenNonBlocking(path, O_RDONLY);
  if (fd < 0) return false;
  const bool refused = OtherHolds(fd, sbDeniesWrite);
  close(fd);
  return refused;
}

}  // namespace

// ---- Whole files -------------------------------------------------------------

bool FileExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ReadWholeFile(const std::string& path, std::string& content) {
  content.clear();
  const int fd = OpenNonBlocking(path, O_RDONLY);
  if (fd < 0) return false;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  content.reserve(static_cast<size_t>(st.st_size));
  const bool ok = ReadToEnd(fd, content);
  close(fd);
  return ok;
}

bool WriteFileAtomic(const std::string& path, const std::string& content, bool durable) {
  const std::string target = ResolveFinalLink(path);
  if (WritersRefused(target)) return false;
  std::string tempPath;
  const int fd = WriteSyncedTemp(target, content, tempPath, durable);
  if (fd < 0) return false;
  const bool closed = close(fd) == 0;
  if (!closed || rename(tempPath.c_str(), target.c_str()) != 0) {
    unlink(tempPath.c_str());
    return false;
  }
  // The folder is not synced here: the synced content already makes the name
  // show the old or the new whole file after a crash, and a run writes one of
  // these per computer, where a second sync each would cost as much again.
  return true;
}

// ---- Streamed atomic file ----------------------------------------------------

namespace {
// Lines are handed to the system in blocks of about this size.
constexpr size_t kWriterBufferSize = 256 * 1024;
}  // namespace

TAtomicFileWriter::TAtomicFileWriter(const std::string& path, bool durable)
    : path_(path), target_(ResolveFinalLink(path)), durable_(durable) {
  if (WritersRefused(target_)) Fail();
  fd_ = CreateTempBeside(target_, tempPath_);
  if (fd_ < 0) Fail();
  CopyModeOf(target_, fd_);
  buffer_.reserve(kWriterBufferSize);
}

TAtomicFileWriter::~TAtomicFileWriter() { Discard(); }

void TAtomicFileWriter::Append(std::string_view line) {
  if (fd_ < 0) Fail();
  buffer_.append(line);
  buffer_ += "\r\n";
  if (buffer_.size() >= kWriterBufferSize) Flush();
}

void TAtomicFileWriter::Commit() {
  if (fd_ < 0) Fail();
  Flush();
  if (durable_ ? fsync(fd_) != 0 : !StartWriteback(fd_)) Fail();
  const int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0 || rename(tempPath_.c_str(), target_.c_str()) != 0) {
    unlink(tempPath_.c_str());
    tempPath_.clear();
    Fail();
  }
  tempPath_.clear();
}

void TAtomicFileWriter::Flush() {
  if (!WriteAll(fd_, buffer_.data(), buffer_.size())) Fail();
  buffer_.clear();
}

void TAtomicFileWriter::Fail() {
  Discard();
  throw EFCreateError(path_);
}

// Closes and removes the unfinished file; path is left as it was.
void TAtomicFileWriter::Discard() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!tempPath_.empty()) unlink(tempPath_.c_str());
  tempPath_.clear();
  buffer_.clear();
}

bool ReplaceFileContent(THandle& handle, const std::string& path, const std::string& content, unsigned access,
                        unsigned share, const std::function<bool()>& beforeRename) {
  const std::string target = ResolveFinalLink(path);
  std::string tempPath;
  const int fd = WriteSyncedTemp(target, content, tempPath);
  if (fd < 0) return false;
  // Nobody else knows the new file yet, so taking its sharing cannot conflict.
  TakeSharing(fd, access, share);
  const bool proceed = !beforeRename || beforeRename();
  if (!proceed || rename(tempPath.c_str(), target.c_str()) != 0) {
    close(fd);
    unlink(tempPath.c_str());
    return false;
  }
  SyncFolder(target);
  CloseFileHandle(handle);
  handle = fd;
  return true;
}

bool DeleteFileAt(const std::string& path) { return unlink(path.c_str()) == 0; }

bool CreateFileIfMissing(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd >= 0) close(fd);
  return FileExists(path);
}

bool CopyFileTo(const std::string& src, const std::string& dst) {
  std::string content;
  return ReadWholeFile(src, content) && WriteFileAtomic(dst, content);
}

void SyncAllFiles() { sync(); }

namespace {
bool EndsWithNoCase(const std::string& name, const std::string& suffix) {
  if (name.size() < suffix.size()) return false;
  return LowerCaseAscii(name.substr(name.size() - suffix.size())) == LowerCaseAscii(suffix);
}
}  // namespace

std::vector<TDirEntry> ListFiles(const std::string& dir, const std::string& suffix) {
  std::vector<TDirEntry> out;
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return out;
  const std::string base = AddBackslash(dir);
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name.empty() || name[0] == '.') continue;
    if (!suffix.empty() && !EndsWithNoCase(name, suffix)) continue;
    struct stat st {};
    if (stat((base + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    out.push_back({name, static_cast<int64_t>(st.st_mtim.tv_sec), static_cast<int64_t>(st.st_mtim.tv_nsec)});
  }
  closedir(d);
  std::sort(out.begin(), out.end(), [](const TDirEntry& a, const TDirEntry& b) { return a.name < b.name; });
  return out;
}

// ---- Files by handle ---------------------------------------------------------

THandle OpenFileHandle(const std::string& name, unsigned access, unsigned share, TFileDisposition disposition,
                       bool writeThrough) {
  int flags = (access & faWrite) ? O_RDWR : O_RDONLY;
  if (disposition != fdOpenExisting) flags |= O_CREAT;
  if (writeThrough) flags |= O_DSYNC;
  // A few rounds cover an opener that lost a race with a replacement.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const int fd = AwayFromZero(OpenNonBlocking(name, flags));
    if (fd < 0) return -1;
    if (IsFolderHandle(fd) || !TakeSharing(fd, access, share)) {
      close(fd);
      return -1;
    }
    if (!StillNamedBy(fd, name)) {
      close(fd);
      continue;
    }
    // Emptied only once the sharing allowed the open, so a refused open
    // never destroys the holder's file.
    if (disposition == fdCreateAlways && ftruncate(fd, 0) != 0) {
      close(fd);
      return -1;
    }
    return fd;
  }
  return -1;
}

void CloseFileHandle(THandle& handle) {
  if (handle > 0) close(handle);
  handle = kNoHandle;
}

int64_t FilePosition(THandle handle) {
  if (handle <= 0) return 0;
  const off_t pos = lseek(handle, 0, SEEK_CUR);
  return pos < 0 ? 0 : static_cast<int64_t>(pos);
}

bool FileAtEnd(THandle handle) {
  struct stat st {};
  if (handle <= 0 || fstat(handle, &st) != 0) return true;
  return FilePosition(handle) >= static_cast<int64_t>(st.st_size);
}

bool FileSeekEnd(THandle handle) { return handle > 0 && lseek(handle, 0, SEEK_END) >= 0; }

bool IsRegularFileHandle(THandle handle) {
  struct stat st {};
  return handle > 0 && fstat(handle, &st) == 0 && S_ISREG(st.st_mode);
}

namespace {
constexpr size_t kLineChunk = 100;

size_t FindLineEnd(const char* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\r' || data[i] == '\n') return i;
  }
  return size;
}

// Bytes taken by the line end starting at chunk[at]: CR LF counts as one line
// end. A CR that is the chunk's last byte looks at the next byte of the file.
// Leaves the file position right after the line end.
void SkipLineEnd(THandle handle, const char* chunk, size_t size, size_t at) {
  size_t consumed = at + 1;
  if (chunk[at] == '\r' && consumed < size && chunk[consumed] == '\n') ++consumed;
  if (consumed < size) {
    lseek(handle, -static_cast<off_t>(size - consumed), SEEK_CUR);
    return;
  }
  if (chunk[at] != '\r') return;
  char next = 0;
  if (ReadSome(handle, &next, 1) == 1 && next != '\n') lseek(handle, -1, SEEK_CUR);
}
}  // namespace

std::string ReadTextLine(THandle handle) {
  std::string result;
  if (handle <= 0) return result;
  char chunk[kLineChunk];
  for (;;) {
    const ssize_t n = ReadSome(handle, chunk, sizeof chunk);
    if (n <= 0) return result;  // end of the file or a read error
    const size_t size = static_cast<size_t>(n);
    const size_t end = FindLineEnd(chunk, size);
    result.append(chunk, end);
    if (end == size) continue;  // the line goes on in the next chunk
    SkipLineEnd(handle, chunk, size, end);
    return result;
  }
}

void WriteTextLine(THandle handle, const std::string& text) { WriteRaw(handle, text + "\r\n"); }

bool WriteRaw(THandle handle, const std::string& bytes) {
  return handle > 0 && WriteAll(handle, bytes.data(), bytes.size());
}

bool FlushHandle(THandle handle) { return handle > 0 && fdatasync(handle) == 0; }

bool TruncateHandle(THandle handle) {
  if (handle <= 0) return false;
  const off_t pos = lseek(handle, 0, SEEK_CUR);
  return pos >= 0 && ftruncate(handle, pos) == 0;
}

bool ReadToEnd(THandle handle, std::string& content) {
  if (handle <= 0) return false;
  // The first block is the rest of the file plus one byte, so a file that does
  // not grow meanwhile is read in one call and its end seen by the next.
  constexpr size_t kBlock = 1 << 16;
  size_t block = kBlock;
  struct stat st {};
  const off_t pos = lseek(handle, 0, SEEK_CUR);
  if (fstat(handle, &st) == 0 && S_ISREG(st.st_mode) && pos >= 0 && st.st_size > pos) {
    block = static_cast<size_t>(st.st_size - pos) + 1;
  }
  for (;;) {
    const size_t had = content.size();
    content.resize(had + block);
    const ssize_t n = ReadSome(handle, content.data() + had, block);
    content.resize(had + static_cast<size_t>(std::max<ssize_t>(n, 0)));
    if (n == 0) return true;
    if (n < 0) return false;
    if (static_cast<size_t>(n) < block) {
      // Most likely the end: look with a small buffer rather than zero-fill
      // a whole new block only to read nothing into it.
      char probe[512];
      const ssize_t m = ReadSome(handle, probe, sizeof probe);
      if (m <= 0) return m == 0;
      content.append(probe, static_cast<size_t>(m));
    }
    block = kBlock;
  }
}

// ---- Folders and paths -------------------------------------------------------

std::string AddBackslash(const std::string& path) {
  std::string p = UnquoteStr(path, '"');
  if (!p.empty() && p.back() != '/') p += '/';
  return p;
}

std::string ExtractFilePath(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ExtractFileName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string GetWinDir() {
  char buf[PATH_MAX];
  if (getcwd(buf, sizeof buf)) return buf;
  return ".";
}

void ForceDirs(const std::string& path) {
  if (path.empty()) return;
  std::string p = path;
  if (p.size() > 1 && p.back() == '/') p.pop_back();
  if (p.empty() || DirExists(p)) return;
  const std::string parent = ExtractFilePath(p);
  if (!parent.empty() && parent != p && parent != "/") ForceDirs(parent);
  mkdir(p.c_str(), 0777);  // the umask decides; a failure is ignored
}
