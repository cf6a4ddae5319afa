#pragma once
// File helpers. Every call of the operating system that touches files lives
// here (and in platform/), so that another platform needs only these.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// ---- Whole files -----------------------------------------------------------
bool FileExists(const std::string& path);  // a regular file (folders do not count)
bool DirExists(const std::string& path);
// Only regular files are read (a pipe or device never blocks the program).
bool ReadWholeFile(const std::string& path, std::string& content);
// Writes content to a temporary file in the same folder, syncs it to disk and
// renames it over path: readers, and the disk after a crash, show the old or
// the new file, never a part. A symbolic link is written through.
// Fails, leaving the file alone, when a handle open on it lets others only read.
// durable: the content is synced to disk before the rename. Pages are written
// without it: a crash still leaves the old or the new whole file (rename is
// atomic), and the run syncs everything once before its state file claims
// the pages (SyncAllFiles).
bool WriteFileAtomic(const std::string& path, const std::string& content, bool durable = true);
// Writes a file line by line and then replaces path by it atomically, so a
// large page never has to be held whole in memory. The lines go through a
// buffer into a new file beside path (path's permissions; a symbolic link is
// written through); Commit syncs it when durable and renames it over path.
// Until then path keeps its old content; a writer dropped without Commit, or
// one that failed, removes its file. Every failure (creating, writing,
// renaming) throws EFCreateError ("Cannot create file %s") naming path.
class TAtomicFileWriter {
 public:
  explicit TAtomicFileWriter(const std::string& path, bool durable = true);
  ~TAtomicFileWriter();
  TAtomicFileWriter(const TAtomicFileWriter&) = delete;
  TAtomicFileWriter& operator=(const TAtomicFileWriter&) = delete;

  // Writes line followed by CR LF.
  void Append(std::string_view line);
  void Commit();

 private:
  void Flush();
  [[noreturn]] void Fail();
  void Discard();

  std::string path_;      // as given, for the error text
  std::string target_;    // the file that is replaced (a link's target)
  std::string tempPath_;
  int fd_ = -1;
  bool durable_;
  std::string buffer_;
};
bool DeleteFileAt(const std::string& path);
// Creates an empty file at path unless something is there already. True when
// a file exists at path afterwards.
bool CreateFileIfMissing(const std::string& path);
// Copies src over dst (replacing it atomically). False on failure.
bool CopyFileTo(const std::string& src, const std::string& dst);
// Flushes everything written so far to disk (one sync of the file systems).
void SyncAllFiles();

struct TDirEntry {
  std::string name;        // without folder
  int64_t mtimeSec = 0;    // last write, seconds since the epoch
  int64_t mtimeNsec = 0;   // and nanoseconds
};
// Regular files (symlinks to regular files count) whose names do not begin
// with "."; sorted by name in ascending byte order. An optional suffix filter
// matches case-insensitively (".gif"). A missing folder gives no entries.
std::vector<TDirEntry> ListFiles(const std::string& dir, const std::string& suffix = "");

// ---- Files by handle -------------------------------------------------------
using THandle = int;  // 0 = none; a failed open gives a value of 0 or less
constexpr THandle kNoHandle = 0;

enum TFileAccess : unsigned { faRead = 1, faWrite = 2, faReadWrite = 3 };
// What other openers of the same file may do while this handle is open.
enum TFileShare : unsigned { fsNone = 0, fsShareRead = 1, fsShareWrite = 2, fsShareReadWrite = 3 };
enum TFileDisposition { fdOpenExisting, fdOpenAlways, fdCreateAlways };

// Sharing is enforced between handles of this and other processes of the
// program through advisory locks: an open fails (invalid handle) when it wants
// an access that a holder's sharing excludes, or when its own sharing excludes
// an access a holder has. A handle that may write is opened for reading too.
THandle OpenFileHandle(const std::string& name, unsigned access, unsigned share, TFileDisposition disposition,
                       bool writeThrough = false);
void CloseFileHandle(THandle& handle);
int64_t FilePosition(THandle handle);
bool FileAtEnd(THandle handle);
bool FileSeekEnd(THandle handle);
bool IsRegularFileHandle(THandle handle);
// The next line: ends at CR LF, a lone CR or a lone LF; read in 100-byte chunks.
std::string ReadTextLine(THandle handle);
// Writes text + CR LF; the byte count is not checked.
void WriteTextLine(THandle handle, const std::string& text);
bool WriteRaw(THandle handle, const std::string& bytes);
bool FlushHandle(THandle handle);
bool TruncateHandle(THandle handle);  // cuts the file at the current position
// Everything from the current position to the end, read in large blocks. A
// read error ends the text like the end of the file (false is returned then).
bool ReadToEnd(THandle handle, std::string& content);
// Replaces the file at path by content atomically: a new file beside it is
// written and synced, takes the sharing of (access, share), is renamed over
// path and the folder is synced. The sharing thus covers the new file from the
// moment it carries the name. On success `handle` (closed first when open)
// becomes a handle on the new file; on failure the old file and `handle` are
// untouched. beforeRename, when given, runs just before the rename; false
// makes the replacement fail there (tests use it to fail a write-back).
bool ReplaceFileContent(THandle& handle, const std::string& path, const std::string& content, unsigned access,
                        unsigned share, const std::function<bool()>& beforeRename = {});

// ---- Folders and paths -----------------------------------------------------
void ForceDirs(const std::string& path);
std::string AddBackslash(const std::string& path);  // appends the platform separator "/"
std::string ExtractFilePath(const std::string& path);  // up to and including the last "/"
std::string ExtractFileName(const std::string& path);
std::string GetWinDir();  // stands in for the Windows folder: the current folder
