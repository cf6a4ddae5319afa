#include "platform/PosixDisk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

// ---- Low-level helpers -------------------------------------------------------

namespace {

// ---- Failure reasons ---------------------------------------------------------
// Why the last failed call of this thread failed (IDisk::FailureReason). Every
// call that can fail clears it first, so a reason never outlives its call's
// successor.
thread_local std::string tFailureReason;

// strerror_r comes in two forms; each overload takes one of them.
[[maybe_unused]] const char* ErrorText(int result, const char* buffer) {
  return result == 0 ? buffer : "Unknown error";
}
[[maybe_unused]] const char* ErrorText(const char* text, const char*) { return text; }

void ClearReason() { tFailureReason.clear(); }
// Records the system's words for error (errno of the call that just failed).
void NoteError(int error) {
  char buffer[256] = "";
  tFailureReason = ErrorText(strerror_r(error, buffer, sizeof buffer), buffer);
}
void NoteReason(const char* reason) { tFailureReason = reason; }

// Opens without blocking (a pipe with no writer would wait for one), then
// gives the descriptor back its normal blocking reads.
int OpenNonBlocking(const std::string& path, int flags, mode_t mode = 0666) {
  const int fd = open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, mode);
  if (fd < 0) return fd;
  const int fl = fcntl(fd, F_GETFL);
  if (fl >= 0) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  return fd;
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = EIO;  // a write that takes nothing and names no error
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// At most this many pieces a writev (POSIX promises at least 16; Linux
// takes 1024).
constexpr size_t kPiecesPerWrite = IOV_MAX < 1024 ? IOV_MAX : 1024;

// Writes every byte of the vectors, going on after a short write.
bool WriteAllVectors(int fd, std::vector<iovec>& vectors) {
  size_t first = 0;
  while (first < vectors.size()) {
    const ssize_t n = writev(fd, vectors.data() + first, static_cast<int>(vectors.size() - first));
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = EIO;
    if (n <= 0) return false;
    auto left = static_cast<size_t>(n);
    while (first < vectors.size() && left >= vectors[first].iov_len) left -= vectors[first++].iov_len;
    if (left > 0) {
      vectors[first].iov_base = static_cast<char*>(vectors[first].iov_base) + left;
      vectors[first].iov_len -= left;
    }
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

TFileKind KindOf(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return TFileKind::Regular;
  if (S_ISDIR(st.st_mode)) return TFileKind::Folder;
  return TFileKind::Other;
}

TFileStat StatOf(const struct stat& st) {
  return {KindOf(st), static_cast<int64_t>(st.st_size), static_cast<int64_t>(st.st_mtim.tv_sec),
          static_cast<int64_t>(st.st_mtim.tv_nsec)};
}

// Everything from the current position to the end, read in large blocks.
bool ReadRestOf(int fd, std::string& content) {
  // The first block is the rest of the file plus one byte, so a file that does
  // not grow meanwhile is read in one call and its end seen by the next.
  constexpr size_t kBlock = 1 << 16;
  size_t block = kBlock;
  struct stat st {};
  const off_t pos = lseek(fd, 0, SEEK_CUR);
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && pos >= 0 && st.st_size > pos) {
    block = static_cast<size_t>(st.st_size - pos) + 1;
  }
  for (;;) {
    const size_t had = content.size();
    content.resize(had + block);
    const ssize_t n = ReadSome(fd, content.data() + had, block);
    content.resize(had + static_cast<size_t>(std::max<ssize_t>(n, 0)));
    if (n == 0) return true;
    if (n < 0) return false;
    if (static_cast<size_t>(n) < block) {
      // Most likely the end: look with a small buffer rather than zero-fill
      // a whole new block only to read nothing into it.
      char probe[512];
      const ssize_t m = ReadSome(fd, probe, sizeof probe);
      if (m <= 0) return m == 0;
      content.append(probe, static_cast<size_t>(m));
    }
    block = kBlock;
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

std::string FolderOf(const std::string& path) {
  const std::string dir = PathFolder(path);
  return dir.empty() ? std::string("./") : dir;
}

// Creates a new file beside target under a hidden, unpredictable name (the
// input scan skips names beginning with "."). O_EXCL never follows a link.
int CreateTempBeside(const std::string& target, std::string& tempPath) {
  const std::string folder = FolderOf(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = folder + NewTemporaryName();
    const int fd = open(tempPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST) return -1;
  }
  return -1;
}

// The new file keeps the permissions (and, where allowed, the owner) of the
// regular file it replaces. A new name, or a link at the name (which the
// rename replaces, never follows), gives the default permissions.
void CopyModeOf(const std::string& target, int fd) {
  struct stat st {};
  if (lstat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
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


// ---- Open files --------------------------------------------------------------

class TPosixFile final : public IFile {
 public:
  // path: the name the file was opened by, for the fault hook.
  TPosixFile(const TPosixDisk& disk, int fd, std::string path) : disk_(disk), fd_(fd), path_(std::move(path)) {}
  ~TPosixFile() override { close(fd_); }
  TPosixFile(const TPosixFile&) = delete;
  TPosixFile& operator=(const TPosixFile&) = delete;

  TFileStat Stat() override {
    struct stat st {};
    return fstat(fd_, &st) == 0 ? StatOf(st) : TFileStat{};
  }

  int64_t Seek(int64_t offset, TSeekFrom from) override {
    const int whence = from == TSeekFrom::Begin ? SEEK_SET : from == TSeekFrom::Current ? SEEK_CUR : SEEK_END;
    const off_t pos = lseek(fd_, static_cast<off_t>(offset), whence);
    return pos < 0 ? -1 : static_cast<int64_t>(pos);
  }

  int64_t Read(char* buffer, size_t size) override { return ReadSome(fd_, buffer, size); }

  bool ReadRest(std::string& content) override { return ReadRestOf(fd_, content); }

  bool Write(std::string_view bytes) override {
    ClearReason();
    if (disk_.Fails(TDiskOp::Write, path_)) return false;
    if (WriteAll(fd_, bytes.data(), bytes.size())) return true;
    NoteError(errno);
    return false;
  }

  bool Truncate() override {
    const off_t pos = lseek(fd_, 0, SEEK_CUR);
    return pos >= 0 && ftruncate(fd_, pos) == 0;
  }

  bool Sync() override {
    ClearReason();
    if (disk_.Fails(TDiskOp::Sync, path_)) return false;
    if (fdatasync(fd_) == 0) return true;
    NoteError(errno);
    return false;
  }

 private:
  const TPosixDisk& disk_;
  const int fd_;
  const std::string path_;
};

// ---- Atomic replacement ------------------------------------------------------

class TPosixAtomicFile final : public IAtomicFile {
 public:
  // path: as the caller named it; target: the file replaced (a link's target).
  TPosixAtomicFile(const TPosixDisk& disk, std::string path, std::string target, std::string tempPath, int fd,
                   bool durable)
      : disk_(disk),
        path_(std::move(path)),
        target_(std::move(target)),
        tempPath_(std::move(tempPath)),
        fd_(fd),
        durable_(durable) {}
  ~TPosixAtomicFile() override { Discard(); }
  TPosixAtomicFile(const TPosixAtomicFile&) = delete;
  TPosixAtomicFile& operator=(const TPosixAtomicFile&) = delete;

  bool Append(std::string_view bytes) override {
    ClearReason();
    if (fd_ < 0) return false;
    if (disk_.Fails(TDiskOp::Write, path_)) return Discard();
    if (!WriteAll(fd_, bytes.data(), bytes.size())) return Discard(errno);
    written_ += static_cast<int64_t>(bytes.size());
    // A file synced later is handed to the disk as it grows, so that the
    // final sync finds little left to write.
    if (!durable_ && written_ - handedOn_ >= kWritebackStep) HandOn();
    return true;
  }

  // The pieces go to the system a thousand at a time (writev), not copied
  // into one text first: a computer page is a few hundred of them.
  bool AppendPieces(std::span<const std::string_view> pieces) override {
    ClearReason();
    if (fd_ < 0) return false;
    if (disk_.Fails(TDiskOp::Write, path_)) return Discard();
    std::vector<iovec> vectors;
    vectors.reserve(std::min<size_t>(pieces.size(), kPiecesPerWrite));
    for (size_t from = 0; from < pieces.size(); from += kPiecesPerWrite) {
      vectors.clear();
      for (size_t k = from; k < std::min(pieces.size(), from + kPiecesPerWrite); ++k)
        if (!pieces[k].empty()) vectors.push_back({const_cast<char*>(pieces[k].data()), pieces[k].size()});
      if (!WriteAllVectors(fd_, vectors)) return Discard(errno);
    }
    for (const std::string_view piece : pieces) written_ += static_cast<int64_t>(piece.size());
    if (!durable_ && written_ - handedOn_ >= kWritebackStep) HandOn();
    return true;
  }

  bool Commit() override {
    ClearReason();
    if (fd_ < 0) return false;
    if (durable_) {
      if (disk_.Fails(TDiskOp::Sync, path_)) return Discard();
      if (fsync(fd_) != 0) return Discard(errno);
    } else {
      HandOn();
    }
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) return Discard(errno);
    if (disk_.Fails(TDiskOp::Rename, path_)) return Discard();
    // A large file most likely replaces a large one.
    const int replaced = written_ >= kWritebackStep ? HoldLargeFile(target_) : -1;
    if (rename(tempPath_.c_str(), target_.c_str()) != 0) {
      if (replaced >= 0) close(replaced);
      return Discard(errno);
    }
    if (replaced >= 0) disk_.CloseLater(replaced);
    tempPath_.clear();
    if (!durable_) disk_.NoteUnsynced(target_);
    return true;
  }

 private:
  // Closes and removes the unfinished file; the target is left as it was.
  // Always false, for the failure paths; error (an errno) is the failure's
  // reason, 0 for none.
  bool Discard(int error = 0) {
    if (error != 0) NoteError(error);
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!tempPath_.empty()) unlink(tempPath_.c_str());
    tempPath_.clear();
    return false;
  }

  // A large file about to be replaced, held open so that the rename does
  // not free its blocks; -1 for none or a small one.
  static int HoldLargeFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= kWritebackStep) return fd;
    close(fd);
    return -1;
  }

  void HandOn() {
    disk_.StartWriteback(fd_, handedOn_, written_ - handedOn_);
    handedOn_ = written_;
  }

  static constexpr int64_t kWritebackStep = int64_t{8} << 20;

  const TPosixDisk& disk_;
  const std::string path_;
  const std::string target_;
  std::string tempPath_;
  int fd_;
  const bool durable_;
  int64_t written_ = 0;   // bytes appended
  int64_t handedOn_ = 0;  // of them, those whose write-back was asked for
};

}  // namespace

// ---- TPosixDisk --------------------------------------------------------------

bool IsPathSeparator(char c) { return c == '/'; }

bool IsAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

IDisk& RealDisk() {
  static TPosixDisk disk;
  return disk;
}

std::unique_ptr<IDisk> MakeSystemDisk(TDiskFault fault) { return std::make_unique<TPosixDisk>(std::move(fault)); }

TFileStat TPosixDisk::Stat(const std::string& path) {
  struct stat st {};
  if (path.empty() || stat(path.c_str(), &st) != 0) return {};
  return StatOf(st);
}

bool TPosixDisk::ReadFile(const std::string& path, std::string& content) {
  ClearReason();
  content.clear();
  const int fd = OpenNonBlocking(path, O_RDONLY);
  if (fd < 0) {
    NoteError(errno);
    return false;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) NoteError(EISDIR);
    else NoteReason("not a regular file");
    close(fd);
    return false;
  }
  content.reserve(static_cast<size_t>(st.st_size));
  const bool ok = ReadRestOf(fd, content);
  if (!ok) NoteError(errno);
  close(fd);
  return ok;
}

std::unique_ptr<IFile> TPosixDisk::Open(const std::string& path, unsigned access, unsigned share,
                                        TFileDisposition disposition, bool writeThrough) {
  ClearReason();
  // A handle that may write never opens through a link.
  int flags = (access & faWrite) ? O_RDWR | O_NOFOLLOW : O_RDONLY;
  if (disposition != fdOpenExisting) {
    if (Fails(TDiskOp::Create, path)) return nullptr;
    flags |= O_CREAT;
  }
  if (writeThrough) flags |= O_DSYNC;
  // A few rounds cover an opener that lost a race with a replacement.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const int fd = OpenNonBlocking(path, flags);
    if (fd < 0) {
      NoteError(errno);
      return nullptr;
    }
    if (IsFolderHandle(fd)) {
      NoteError(EISDIR);
      close(fd);
      return nullptr;
    }
    if (!TakeSharing(fd, access, share)) {
      NoteReason("in use, and its holder does not share it");
      close(fd);
      return nullptr;
    }
    if (!StillNamedBy(fd, path)) {
      close(fd);
      continue;
    }
    // Emptied only once the sharing allowed the open, so a refused open
    // never destroys the holder's file.
    if (disposition == fdCreateAlways && ftruncate(fd, 0) != 0) {
      NoteError(errno);
      close(fd);
      return nullptr;
    }
    return std::make_unique<TPosixFile>(*this, fd, path);
  }
  NoteReason("replaced again and again while it was being opened");
  return nullptr;
}

// The rename replaces whatever stands at path, a link included: nothing is
// ever written through a link. Nor does a lock anyone may take on path stop
// the write.
std::unique_ptr<IAtomicFile> TPosixDisk::BeginAtomicWrite(const std::string& path, bool durable) {
  ClearReason();
  std::string target = path;
  if (Fails(TDiskOp::Create, path)) return nullptr;
  std::string tempPath;
  const int fd = CreateTempBeside(target, tempPath);
  if (fd < 0) {
    NoteError(errno);
    return nullptr;
  }
  CopyModeOf(target, fd);
  return std::make_unique<TPosixAtomicFile>(*this, path, std::move(target), std::move(tempPath), fd, durable);
}

std::unique_ptr<IFile> TPosixDisk::ReplaceContent(const std::string& path, const std::string& content,
                                                  unsigned access, unsigned share) {
  ClearReason();
  const std::string& target = path;
  if (Fails(TDiskOp::Create, path)) return nullptr;
  std::string tempPath;
  const int fd = CreateTempBeside(target, tempPath);
  if (fd < 0) {
    NoteError(errno);
    return nullptr;
  }
  CopyModeOf(target, fd);
  auto give_up = [&](int error) -> std::unique_ptr<IFile> {
    if (error != 0) NoteError(error);
    close(fd);
    unlink(tempPath.c_str());
    return nullptr;
  };
  if (Fails(TDiskOp::Write, path)) return give_up(0);
  if (!WriteAll(fd, content.data(), content.size())) return give_up(errno);
  if (Fails(TDiskOp::Sync, path)) return give_up(0);
  if (fsync(fd) != 0) return give_up(errno);
  // Nobody else knows the new file yet, so taking its sharing cannot conflict.
  TakeSharing(fd, access, share);
  if (Fails(TDiskOp::Rename, path)) return give_up(0);
  if (rename(tempPath.c_str(), target.c_str()) != 0) return give_up(errno);
  SyncFolder(target);
  return std::make_unique<TPosixFile>(*this, fd, path);
}

bool TPosixDisk::Delete(const std::string& path) {
  ClearReason();
  if (unlink(path.c_str()) == 0) return true;
  NoteError(errno);
  return false;
}

bool TPosixDisk::CreateIfMissing(const std::string& path) {
  ClearReason();
  if (Fails(TDiskOp::Create, path)) return false;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) {
    NoteError(errno);
    return false;
  }
  close(fd);
  return true;
}

bool TPosixDisk::MakeFolder(const std::string& path) {
  ClearReason();
  if (Fails(TDiskOp::Create, path)) return false;
  if (mkdir(path.c_str(), 0777) == 0) return true;  // the umask decides
  NoteError(errno);
  return false;
}

std::vector<TDirEntry> TPosixDisk::List(const std::string& folder, const std::string& suffix) {
  std::vector<TDirEntry> out;
  DIR* d = opendir(folder.empty() ? "." : folder.c_str());
  if (!d) return out;
  // Each entry is looked at relative to the open folder: the kernel then
  // resolves one name per file, not the folder's whole path again.
  const int folderFd = dirfd(d);
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name.empty() || name[0] == '.') continue;
    if (!suffix.empty() && !EndsWithNoCase(name, suffix)) continue;
    // A name that is plainly not a file (a folder, a device) needs no stat.
    if (e->d_type != DT_UNKNOWN && e->d_type != DT_REG && e->d_type != DT_LNK) continue;
    struct stat st {};
    if (fstatat(folderFd, name.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
    out.push_back({name, static_cast<int64_t>(st.st_mtim.tv_sec), static_cast<int64_t>(st.st_mtim.tv_nsec),
                   static_cast<int64_t>(st.st_size), {}});
  }
  closedir(d);
  return SortedByName(std::move(out));
}

std::vector<std::string> TPosixDisk::ListNames(const std::string& folder) {
  std::vector<std::string> names;
  DIR* d = opendir(folder.empty() ? "." : folder.c_str());
  if (!d) return names;
  const int folderFd = dirfd(d);
  while (dirent* e = readdir(d)) {
    const char* name = e->d_name;
    if (name[0] == '\0' || name[0] == '.') continue;
    // A link, or an entry of a file system that does not say, is looked at.
    if (e->d_type != DT_REG) {
      if (e->d_type != DT_UNKNOWN && e->d_type != DT_LNK) continue;
      struct stat st {};
      if (fstatat(folderFd, name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
    }
    names.emplace_back(name);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

namespace {
// Up to this many files written without a sync are synced one by one; a run
// that wrote more (a full conversion) syncs their whole file system at once.
constexpr size_t kFilesSyncedOneByOne = 512;
}  // namespace

void TPosixDisk::NoteUnsynced(const std::string& path) const {
  std::lock_guard<std::mutex> lock(unsyncedMutex_);
  if (tooManyUnsynced_) return;
  if (unsynced_.size() >= kFilesSyncedOneByOne) {
    tooManyUnsynced_ = true;
    unsynced_.clear();
    return;
  }
  unsynced_.push_back(path);
}

// A few files are synced each with its folder: a sync of the whole file
// system would wait for everything anybody wrote to it, and on a share that
// every computer writes into (or just after a full conversion) that can be
// gigabytes.
bool TPosixDisk::SyncFileSystemOf(const std::string& path) {
  ClearReason();
  if (Fails(TDiskOp::Sync, path)) return false;
  std::vector<std::string> files;
  bool tooMany = false;
  {
    std::lock_guard<std::mutex> lock(unsyncedMutex_);
    files.swap(unsynced_);
    tooMany = std::exchange(tooManyUnsynced_, false);
  }
  if (!tooMany) return SyncUnsyncedFiles(files);
  return SyncWholeFileSystemOf(path);
}

bool TPosixDisk::SyncUnsyncedFiles(const std::vector<std::string>& files) {
  int error = 0;
  std::vector<std::string> folders;
  for (const std::string& file : files) {
    // A file replaced or removed since is no longer this run's to sync.
    const int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) continue;
    if (fdatasync(fd) != 0 && error == 0) error = errno;
    close(fd);
    folders.push_back(FolderOf(file));
  }
  std::sort(folders.begin(), folders.end());
  folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
  for (const std::string& folder : folders) {
    const int dfd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) continue;
    if (fsync(dfd) != 0 && error == 0 && errno != EINVAL) error = errno;
    close(dfd);
  }
  if (error == 0) return true;
  NoteError(error);
  return false;
}

// syncfs reaches only the file system of the descriptor's folder, where a
// global sync would wait for every disk of the host (network shares, backups
// in progress). A folder that cannot be opened, or a kernel without syncfs,
// falls back to the global sync.
bool TPosixDisk::SyncWholeFileSystemOf(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) fd = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    sync();
    return true;
  }
  const bool synced = syncfs(fd) == 0;
  const int error = errno;
  close(fd);
  if (synced) return true;
  sync();
  // A write-back error (EIO, ENOSPC) means data was lost; a kernel that has
  // no syncfs only had to be helped by the global sync.
  if (error == ENOSYS) return true;
  NoteError(error);
  return false;
}

std::string TPosixDisk::CurrentFolder() {
  char buf[PATH_MAX];
  if (getcwd(buf, sizeof buf)) return buf;
  return ".";
}


namespace {

class TPosixLock : public ILock {
 public:
  explicit TPosixLock(int fd) : fd_(fd) {}
  ~TPosixLock() override { close(fd_); }  // closing gives up the flock

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<ILock> TPosixDisk::TryLock(const std::string& path, bool& busy) {
  ClearReason();
  busy = false;
  if (Fails(TDiskOp::Create, path)) return nullptr;
  // flock, unlike the share-mode locks, needs write permission only to
  // create the file, and a file of mode 600 opens for no other account.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
  if (fd < 0) {
    NoteError(errno);
    return nullptr;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    NoteReason("not a regular file");
    close(fd);
    return nullptr;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    busy = errno == EWOULDBLOCK;
    if (busy) NoteReason("held by another process");
    else NoteError(errno);
    close(fd);
    return nullptr;
  }
  return std::make_unique<TPosixLock>(fd);
}

bool TPosixDisk::MakePrivate(const std::string& path) {
  ClearReason();
  if (Fails(TDiskOp::Create, path)) return false;
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
  if (fd < 0) {
    NoteError(errno);
    return false;
  }
  struct stat st {};
  const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (!regular) NoteReason("not a regular file");
  const bool made = regular && ((st.st_mode & 0777) == 0600 || fchmod(fd, 0600) == 0);
  if (regular && !made) NoteError(errno);
  close(fd);
  return made;
}

int TPosixDisk::RemoveLeftoverTemporaries(const std::string& folder) {
  DIR* d = opendir(folder.empty() ? "." : folder.c_str());
  if (!d) return 0;
  const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  int removed = 0;
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (!IsTemporaryName(name)) continue;
    struct stat st {};
    if (lstat((base + name).c_str(), &st) == 0 && S_ISREG(st.st_mode) && unlink((base + name).c_str()) == 0) ++removed;
  }
  closedir(d);
  return removed;
}

bool TPosixDisk::CanList(const std::string& folder) {
  ClearReason();
  DIR* d = opendir(folder.empty() ? "." : folder.c_str());
  if (!d) {
    NoteError(errno);
    return false;
  }
  closedir(d);
  return true;
}

bool TPosixDisk::CanCreateIn(const std::string& folder) {
  ClearReason();
  const char* path = folder.empty() ? "." : folder.c_str();
  struct stat st {};
  if (stat(path, &st) != 0) {
    NoteError(errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    NoteError(ENOTDIR);
    return false;
  }
  // The effective account decides, as it does for the files created later.
  if (faccessat(AT_FDCWD, path, W_OK | X_OK, AT_EACCESS) != 0) {
    NoteError(errno);
    return false;
  }
  return true;
}

std::string TPosixDisk::FailureReason() { return tFailureReason; }
