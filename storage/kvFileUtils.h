#pragma once
// File helpers, built on the disk of platform/Disk.h. Each takes the disk it
// works on, the real one unless a test hands in another.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Disk.h"

// ---- Whole files -----------------------------------------------------------
bool FileExists(IDisk& disk, const std::string& path);  // a regular file (folders do not count)
bool DirExists(IDisk& disk, const std::string& path);
// Only regular files are read (a pipe or device never blocks the program).
bool ReadWholeFile(IDisk& disk, const std::string& path, std::string& content);
// Writes content to a temporary file in the same folder, syncs it to disk and
// renames it over path: readers, and the disk after a crash, show the old or
// the new file, never a part. A symbolic link is written through.
// Fails, leaving the file alone, when a handle open on it lets others only read.
// durable: the content is synced to disk before the rename. Pages are written
// without it: a crash still leaves the old or the new whole file (rename is
// atomic), and the run syncs the output's file system once before its state
// file claims the pages (SyncFileSystemOf).
bool WriteFileAtomic(IDisk& disk, const std::string& path, const std::string& content, bool durable = true);
// The same for the lines, each followed by CR LF, handed to the disk as
// pieces (a disk that can, writes them without joining them first).
bool WriteLinesAtomic(IDisk& disk, const std::string& path, const std::vector<std::string>& lines, bool durable);
// Writes a file line by line and then replaces path by it atomically, so a
// large page never has to be held whole in memory. The lines go through a
// buffer into a new file beside path (path's permissions; a symbolic link is
// written through); Commit syncs it when durable and renames it over path.
// Until then path keeps its old content; a writer dropped without Commit, or
// one that failed, removes its file. Every failure (creating, writing,
// renaming) throws EFCreateError ("Cannot create file %s") naming path.
//
// A writer that keeps what is the same compares the lines with what path
// holds instead of writing them, as long as the two agree, so that a large
// page that comes out as it was costs no writing (and leaves path, its time
// and any copy of the site alone). Everything but the end must agree byte
// for byte; sameEnd decides on the last few kilobytes, where a page shows
// the time it was made. When they part, the new file begins with a copy of
// the agreeing part of the old one.
class TAtomicFileWriter {
 public:
  using TSameEnd = bool (*)(std::string_view oldEnd, std::string_view newEnd);

  explicit TAtomicFileWriter(IDisk& disk, const std::string& path, bool durable = true);
  // Keeps path when the content comes out the same (sameEnd: null for equal).
  static TAtomicFileWriter KeepingSame(IDisk& disk, const std::string& path, TSameEnd sameEnd = nullptr);
  ~TAtomicFileWriter();
  TAtomicFileWriter(const TAtomicFileWriter&) = delete;
  TAtomicFileWriter& operator=(const TAtomicFileWriter&) = delete;

  // Writes line followed by CR LF.
  void Append(std::string_view line);
  // Writes bytes as they are. Pages are written a few bytes at a time, so
  // the common case stays in the caller.
  void AppendBytes(std::string_view bytes) {
    if (done_) Fail();
    buffer_.append(bytes);
    if (buffer_.size() >= flushAt_) Flush();
  }
  void Commit();
  // After Commit: path kept its file, the content being the same.
  bool Kept() const { return kept_; }
  const std::string& Path() const { return path_; }

 private:
  TAtomicFileWriter(IDisk& disk, const std::string& path, TSameEnd sameEnd);
  void Flush();
  bool SameAsOld(std::string_view bytes);
  void Diverge();
  [[noreturn]] void Fail();

  std::string path_;  // as given, for the error text
  IDisk& disk_;       // for the failure's reason
  bool durable_ = true;
  std::unique_ptr<IAtomicFile> file_;  // null once committed or failed, and while comparing
  std::string buffer_;
  size_t flushAt_ = 0;  // the buffer's size that hands it on
  // While comparing: the old file, how much of it agreed so far, the rule
  // for its end.
  std::unique_ptr<IFile> old_;
  int64_t agreed_ = 0;
  TSameEnd sameEnd_ = nullptr;
  std::string oldBytes_;
  bool kept_ = false;
  bool done_ = false;
};
bool DeleteFileAt(IDisk& disk, const std::string& path);
// Creates an empty file at path unless something is there already. True when
// a file exists at path afterwards.
bool CreateFileIfMissing(IDisk& disk, const std::string& path);
// Copies src over dst (replacing it atomically). False on failure.
bool CopyFileTo(IDisk& disk, const std::string& src, const std::string& dst);
// Flushes everything written so far on the file system that holds path (a
// folder, or a file's folder) to disk. False when the disk reported that
// written data was lost.
bool SyncFileSystemOf(IDisk& disk, const std::string& path);

// Regular files (symlinks to regular files count) whose names do not begin
// with "."; sorted by name in ascending byte order. An optional suffix filter
// matches case-insensitively (".gif"). A missing folder gives no entries.
std::vector<TDirEntry> ListFiles(IDisk& disk, const std::string& dir, const std::string& suffix = "");

// ---- Files by handle -------------------------------------------------------
// An open file; empty when none (a failed open gives an empty handle).
// Destroying or resetting it closes the file.
using THandle = std::unique_ptr<IFile>;

// Sharing is enforced between handles of this and other processes of the
// program through advisory locks: an open fails (empty handle) when it wants
// an access that a holder's sharing excludes, or when its own sharing excludes
// an access a holder has. A handle that may write is opened for reading too.
THandle OpenFileHandle(IDisk& disk, const std::string& name, unsigned access, unsigned share, TFileDisposition disposition,
                       bool writeThrough = false);
void CloseFileHandle(THandle& handle);
int64_t FilePosition(const THandle& handle);
bool FileAtEnd(const THandle& handle);
bool FileSeekEnd(const THandle& handle);
bool IsRegularFileHandle(const THandle& handle);
// The next line: ends at CR LF, a lone CR or a lone LF; read in 100-byte chunks.
std::string ReadTextLine(const THandle& handle);
// Writes text + CR LF; the byte count is not checked.
void WriteTextLine(const THandle& handle, const std::string& text);
bool WriteRaw(const THandle& handle, const std::string& bytes);
bool FlushHandle(const THandle& handle);
bool TruncateHandle(const THandle& handle);  // cuts the file at the current position
// Everything from the current position to the end, read in large blocks. A
// read error ends the text like the end of the file (false is returned then).
bool ReadToEnd(const THandle& handle, std::string& content);
// Replaces the file at path by content atomically: a new file beside it is
// written and synced, takes the sharing of (access, share), is renamed over
// path and the folder is synced. The sharing thus covers the new file from the
// moment it carries the name. On success `handle` (closed first when open)
// becomes a handle on the new file; on failure the old file and `handle` are
// untouched.
bool ReplaceFileContent(IDisk& disk, THandle& handle, const std::string& path, const std::string& content, unsigned access,
                        unsigned share);

// ---- Folders and paths -----------------------------------------------------
void ForceDirs(IDisk& disk, const std::string& path);
std::string AddBackslash(const std::string& path);  // appends the platform separator "/"
std::string ExtractFilePath(const std::string& path);  // up to and including the last "/"
std::string ExtractFileName(const std::string& path);
std::string GetWinDir(IDisk& disk);
// path as the system resolves it from here: a relative path put after the
// current folder (nothing else is changed).
std::string AbsolutePath(IDisk& disk, const std::string& path);
// True when folder is a folder whose entries can be listed.
bool FolderReadable(IDisk& disk, const std::string& folder);  // stands in for the Windows folder: the current folder
// True when new files can be made in folder; nothing is written to find out.
bool FolderWritable(IDisk& disk, const std::string& folder);

// ---- Why a file operation failed -------------------------------------------
// The cause of the failure the last call on disk reported for path, for the
// end of an error message: the system's reason ("Permission denied"), and
// what to do when the folder path lies in is missing ("No such file or
// directory; create the folder /site/www/configs"). "" when the disk gave no
// reason. Call it right after the call that failed.
std::string FailureCause(IDisk& disk, const std::string& path);
