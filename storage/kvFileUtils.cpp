#include "storage/kvFileUtils.h"

#include <algorithm>

#include "storage/Errors.h"
#include "storage/kvStrUtils.h"

// ---- Whole files -------------------------------------------------------------

bool FileExists(IDisk& disk, const std::string& path) {
  return !path.empty() && disk.Stat(path).kind == TFileKind::Regular;
}

bool DirExists(IDisk& disk, const std::string& path) {
  return !path.empty() && disk.Stat(path).kind == TFileKind::Folder;
}

bool ReadWholeFile(IDisk& disk, const std::string& path, std::string& content) {
  return disk.ReadFile(path, content);
}

bool WriteFileAtomic(IDisk& disk, const std::string& path, const std::string& content, bool durable) {
  // The folder is not synced here: the synced content already makes the name
  // show the old or the new whole file after a crash, and a run writes one of
  // these per computer, where a second sync each would cost as much again.
  const std::unique_ptr<IAtomicFile> file = disk.BeginAtomicWrite(path, durable);
  return file && file->Append(content) && file->Commit();
}

bool WriteLinesAtomic(IDisk& disk, const std::string& path, const std::vector<std::string>& lines, bool durable) {
  std::vector<std::string_view> pieces;
  pieces.reserve(2 * lines.size());
  for (const std::string& line : lines) {
    pieces.push_back(line);
    pieces.push_back("\r\n");
  }
  const std::unique_ptr<IAtomicFile> file = disk.BeginAtomicWrite(path, durable);
  return file && file->AppendPieces(pieces) && file->Commit();
}

// ---- Streamed atomic file ----------------------------------------------------

namespace {
// Lines are handed to the system in blocks of about this size.
constexpr size_t kWriterBufferSize = 256 * 1024;
// While comparing, this much of the end stays unsettled until Commit, for
// sameEnd to judge.
constexpr size_t kSameEndBytes = 16 * 1024;
}  // namespace

TAtomicFileWriter::TAtomicFileWriter(IDisk& disk, const std::string& path, bool durable)
    : path_(path), disk_(disk), durable_(durable), file_(disk.BeginAtomicWrite(path, durable)) {
  if (!file_) Fail();
  flushAt_ = kWriterBufferSize;
  buffer_.reserve(flushAt_);
}

TAtomicFileWriter::TAtomicFileWriter(IDisk& disk, const std::string& path, TSameEnd sameEnd)
    : path_(path), disk_(disk), durable_(false), sameEnd_(sameEnd) {
  if (disk.Stat(path).kind == TFileKind::Regular)
    old_ = disk.Open(path, faRead, fsShareReadWrite, fdOpenExisting, false);
  if (!old_) {
    file_ = disk.BeginAtomicWrite(path, durable_);
    if (!file_) Fail();
  }
  flushAt_ = kWriterBufferSize + (old_ ? kSameEndBytes : 0);
  buffer_.reserve(kWriterBufferSize + kSameEndBytes);
}

TAtomicFileWriter TAtomicFileWriter::KeepingSame(IDisk& disk, const std::string& path, TSameEnd sameEnd) {
  return TAtomicFileWriter(disk, path, sameEnd);
}

// An uncommitted file is removed with it; path is left as it was.
TAtomicFileWriter::~TAtomicFileWriter() = default;

void TAtomicFileWriter::Append(std::string_view line) {
  AppendBytes(line);
  AppendBytes("\r\n");
}


void TAtomicFileWriter::Commit() {
  if (done_) Fail();
  if (old_) {
    // The rest of the old file against the end of the new one.
    oldBytes_.clear();
    if (old_->ReadRest(oldBytes_) &&
        (sameEnd_ ? sameEnd_(oldBytes_, buffer_) : std::string_view(oldBytes_) == std::string_view(buffer_))) {
      old_.reset();
      buffer_.clear();
      kept_ = done_ = true;
      return;
    }
    Diverge();
  }
  Flush();
  if (!file_->Commit()) Fail();
  file_.reset();
  done_ = true;
}

// A large page is written block by block; a stop request ends it between
// two blocks (the unfinished file goes with the writer).
void TAtomicFileWriter::Flush() {
  ThrowIfStopped();
  if (old_) {
    // All but the unsettled end is compared and, when it agrees, let go.
    const size_t settled = buffer_.size() > kSameEndBytes ? buffer_.size() - kSameEndBytes : 0;
    if (SameAsOld(std::string_view(buffer_).substr(0, settled))) {
      buffer_.erase(0, settled);
      agreed_ += static_cast<int64_t>(settled);
      return;
    }
    Diverge();
  }
  if (!buffer_.empty() && !file_->Append(buffer_)) Fail();
  buffer_.clear();
}

// Whether the old file goes on with bytes (read from where the agreement
// ends; a short or failed read disagrees).
bool TAtomicFileWriter::SameAsOld(std::string_view bytes) {
  oldBytes_.resize(bytes.size());
  size_t got = 0;
  while (got < bytes.size()) {
    const int64_t n = old_->Read(oldBytes_.data() + got, bytes.size() - got);
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return std::string_view(oldBytes_) == bytes;
}

// The content parts from the old file: the new file begins with the part
// that agreed, copied from the old one, and from then on is written.
void TAtomicFileWriter::Diverge() {
  std::unique_ptr<IFile> old = std::move(old_);
  flushAt_ = kWriterBufferSize;
  file_ = disk_.BeginAtomicWrite(path_, durable_);
  if (!file_ || old->Seek(0, TSeekFrom::Begin) != 0) Fail();
  for (int64_t copied = 0; copied < agreed_;) {
    ThrowIfStopped();
    oldBytes_.resize(static_cast<size_t>(std::min<int64_t>(agreed_ - copied, kWriterBufferSize)));
    const int64_t n = old->Read(oldBytes_.data(), oldBytes_.size());
    if (n <= 0 || !file_->Append(std::string_view(oldBytes_).substr(0, static_cast<size_t>(n)))) Fail();
    copied += n;
  }
  oldBytes_.clear();
  oldBytes_.shrink_to_fit();
}

void TAtomicFileWriter::Fail() {
  const std::string cause = FailureCause(disk_, path_);
  file_.reset();
  old_.reset();
  done_ = true;
  buffer_.clear();
  throw EFCreateError(path_, cause);
}

bool ReplaceFileContent(IDisk& disk, THandle& handle, const std::string& path, const std::string& content, unsigned access,
                        unsigned share) {
  THandle fresh = disk.ReplaceContent(path, content, access, share);
  if (!fresh) return false;
  handle = std::move(fresh);
  return true;
}

bool DeleteFileAt(IDisk& disk, const std::string& path) { return disk.Delete(path); }

bool CreateFileIfMissing(IDisk& disk, const std::string& path) {
  disk.CreateIfMissing(path);
  return FileExists(disk, path);
}

bool CopyFileTo(IDisk& disk, const std::string& src, const std::string& dst) {
  std::string content;
  return ReadWholeFile(disk, src, content) && WriteFileAtomic(disk, dst, content, true);
}

bool SyncFileSystemOf(IDisk& disk, const std::string& path) { return disk.SyncFileSystemOf(path); }


std::vector<TDirEntry> ListFiles(IDisk& disk, const std::string& dir, const std::string& suffix) {
  return disk.List(dir, suffix);
}

// ---- Files by handle ---------------------------------------------------------

THandle OpenFileHandle(IDisk& disk, const std::string& name, unsigned access, unsigned share, TFileDisposition disposition,
                       bool writeThrough) {
  return disk.Open(name, access, share, disposition, writeThrough);
}

void CloseFileHandle(THandle& handle) { handle.reset(); }

int64_t FilePosition(const THandle& handle) {
  if (!handle) return 0;
  const int64_t pos = handle->Seek(0, TSeekFrom::Current);
  return pos < 0 ? 0 : pos;
}

bool FileAtEnd(const THandle& handle) {
  if (!handle) return true;
  const TFileStat st = handle->Stat();
  if (st.kind == TFileKind::Missing) return true;
  return FilePosition(handle) >= st.size;
}

bool FileSeekEnd(const THandle& handle) { return handle && handle->Seek(0, TSeekFrom::End) >= 0; }

bool IsRegularFileHandle(const THandle& handle) { return handle && handle->Stat().kind == TFileKind::Regular; }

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
void SkipLineEnd(IFile& file, const char* chunk, size_t size, size_t at) {
  size_t consumed = at + 1;
  if (chunk[at] == '\r' && consumed < size && chunk[consumed] == '\n') ++consumed;
  if (consumed < size) {
    file.Seek(-static_cast<int64_t>(size - consumed), TSeekFrom::Current);
    return;
  }
  if (chunk[at] != '\r') return;
  char next = 0;
  if (file.Read(&next, 1) == 1 && next != '\n') file.Seek(-1, TSeekFrom::Current);
}
}  // namespace

std::string ReadTextLine(const THandle& handle) {
  std::string result;
  if (!handle) return result;
  char chunk[kLineChunk];
  for (;;) {
    const int64_t n = handle->Read(chunk, sizeof chunk);
    if (n <= 0) return result;  // end of the file or a read error
    const size_t size = static_cast<size_t>(n);
    const size_t end = FindLineEnd(chunk, size);
    result.append(chunk, end);
    if (end == size) continue;  // the line goes on in the next chunk
    SkipLineEnd(*handle, chunk, size, end);
    return result;
  }
}

void WriteTextLine(const THandle& handle, const std::string& text) { WriteRaw(handle, text + "\r\n"); }

bool WriteRaw(const THandle& handle, const std::string& bytes) { return handle && handle->Write(bytes); }

bool FlushHandle(const THandle& handle) { return handle && handle->Sync(); }

bool TruncateHandle(const THandle& handle) { return handle && handle->Truncate(); }

bool ReadToEnd(const THandle& handle, std::string& content) { return handle && handle->ReadRest(content); }

// ---- Folders and paths -------------------------------------------------------

std::string AddBackslash(const std::string& path) {
  std::string p = UnquoteStr(path, '"');
  if (!p.empty() && !IsPathSeparator(p.back())) p += '/';
  return p;
}

std::string ExtractFilePath(const std::string& path) { return PathFolder(path); }

std::string ExtractFileName(const std::string& path) { return PathFileName(path); }

std::string GetWinDir(IDisk& disk) { return disk.CurrentFolder(); }

void ForceDirs(IDisk& disk, const std::string& path) {
  if (path.empty()) return;
  std::string p = path;
  if (p.size() > 1 && IsPathSeparator(p.back())) p.pop_back();
  if (p.empty() || DirExists(disk, p)) return;
  const std::string parent = ExtractFilePath(p);
  if (!parent.empty() && parent != p && !(parent.size() == 1 && IsPathSeparator(parent[0]))) ForceDirs(disk, parent);
  disk.MakeFolder(p);  // a failure is ignored
}

std::string AbsolutePath(IDisk& disk, const std::string& path) {
  if (IsAbsolutePath(path)) return path;
  return AddBackslash(disk.CurrentFolder()) + path;
}

bool FolderReadable(IDisk& disk, const std::string& folder) { return disk.CanList(folder); }

bool FolderWritable(IDisk& disk, const std::string& folder) { return disk.CanCreateIn(folder); }

// ---- Why a file operation failed ---------------------------------------------

std::string FailureCause(IDisk& disk, const std::string& path) {
  // The reason first: the look at the folder below is a call of its own.
  const std::string reason = disk.FailureReason();
  if (reason.empty()) return reason;
  std::string folder = ExtractFilePath(path);
  if (folder.size() > 1 && IsPathSeparator(folder.back())) folder.pop_back();
  if (!folder.empty() && disk.Stat(folder).kind == TFileKind::Missing) return reason + "; create the folder " + folder;
  return reason;
}
