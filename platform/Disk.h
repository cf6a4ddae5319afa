#pragma once
// The files the program reads and writes, behind a small interface: the real
// disk (RealDisk, POSIX) for runs, an in-memory one (TMemoryDisk) for tests
// that must see a write or a rename fail. Everything the program does with
// files goes through here; storage/kvFileUtils builds its helpers on it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum TFileAccess : unsigned { faRead = 1, faWrite = 2, faReadWrite = 3 };
// What other openers of the same file may do while a handle is open.
enum TFileShare : unsigned { fsNone = 0, fsShareRead = 1, fsShareWrite = 2, fsShareReadWrite = 3 };
enum TFileDisposition { fdOpenExisting, fdOpenAlways, fdCreateAlways };

enum class TFileKind { Missing, Regular, Folder, Other };

struct TFileStat {
  TFileKind kind = TFileKind::Missing;
  int64_t size = 0;
  int64_t mtimeSec = 0;   // last write, seconds since the epoch
  int64_t mtimeNsec = 0;  // and nanoseconds
};

struct TDirEntry {
  std::string name;        // without folder
  int64_t mtimeSec = 0;    // last write, seconds since the epoch
  int64_t mtimeNsec = 0;   // and nanoseconds
  int64_t size = 0;        // bytes
  // Why the file cannot be opened under name on this system, "" when it
  // can: a system that names files in UTF-16 may hold a name with no
  // windows-1251 form (name is then a stand-in that opens nothing), or one
  // its own calls refuse to open.
  std::string nameProblem;
};

// The entries in ascending byte order of their names. Entries are sorted
// through their numbers: moving whole entries about costs more than the
// comparisons at thousands of files.
std::vector<TDirEntry> SortedByName(std::vector<TDirEntry> entries);

enum class TSeekFrom { Begin, Current, End };

// An open file. Destroying it closes the file and gives up its sharing.
class IFile {
 public:
  virtual ~IFile() = default;
  // The open file's kind and size (the name may meanwhile lead elsewhere).
  virtual TFileStat Stat() = 0;
  // The new position, or -1.
  virtual int64_t Seek(int64_t offset, TSeekFrom from) = 0;
  // Up to size bytes at the position: the count, 0 at the end, -1 on an error.
  virtual int64_t Read(char* buffer, size_t size) = 0;
  // Appends everything from the position to the end to content. A read error
  // ends the text like the end of the file (false is returned then).
  virtual bool ReadRest(std::string& content) = 0;
  // Writes all bytes at the position, or returns false.
  virtual bool Write(std::string_view bytes) = 0;
  // Cuts the file at the position.
  virtual bool Truncate() = 0;
  // The data written so far to disk.
  virtual bool Sync() = 0;
};

// A new file that replaces its target only when committed. Until then the
// target keeps its old content; dropping it uncommitted, or a failed Commit,
// removes the new file.
class IAtomicFile {
 public:
  virtual ~IAtomicFile() = default;
  virtual bool Append(std::string_view bytes) = 0;
  // Appends the pieces one after the other, as one Append of them joined
  // would; a disk may hand them to the system as they are, without joining.
  virtual bool AppendPieces(std::span<const std::string_view> pieces);
  // Syncs the new file (durable) and renames it over the target. After a
  // false nothing of it is left; the target is as it was.
  virtual bool Commit() = 0;
};

// A lock held; destroying it gives the lock up.
class ILock {
 public:
  virtual ~ILock() = default;
};

class IDisk {
 public:
  virtual ~IDisk() = default;

  // What path names, links followed. An empty path is missing.
  virtual TFileStat Stat(const std::string& path) = 0;
  // The whole content of a regular file (a pipe or device never blocks).
  virtual bool ReadFile(const std::string& path, std::string& content) = 0;

  // Sharing is enforced between handles of this and other processes of the
  // program: an open fails (nullptr) when it wants an access that a holder's
  // sharing excludes, or when its own sharing excludes an access a holder
  // has. A handle that may write may read too. A folder never opens.
  // writeThrough: every write reaches the disk before it returns.
  virtual std::unique_ptr<IFile> Open(const std::string& path, unsigned access, unsigned share,
                                      TFileDisposition disposition, bool writeThrough) = 0;

  // Starts a new file beside path, with the permissions of the regular file
  // at path. The rename replaces whatever is at path, a link too: nothing is
  // written through a link, and no handle or lock on the old file stops the
  // replacement. durable: Commit syncs it before the rename. nullptr when it
  // cannot be created.
  virtual std::unique_ptr<IAtomicFile> BeginAtomicWrite(const std::string& path, bool durable) = 0;

  // Replaces the file at path by content atomically: a new file beside it is
  // written and synced, takes the sharing of (access, share), is renamed over
  // path and the folder is synced. The sharing thus covers the new file from
  // the moment it carries the name. Returns a handle on the new file, or
  // nullptr with the old file untouched. A handle the caller holds on the old
  // file does not stand in the way.
  virtual std::unique_ptr<IFile> ReplaceContent(const std::string& path, const std::string& content,
                                                unsigned access, unsigned share) = 0;

  virtual bool Delete(const std::string& path) = 0;
  // Creates an empty file unless something is at path already; true when
  // this call created it.
  virtual bool CreateIfMissing(const std::string& path) = 0;
  // One folder whose parent exists.
  virtual bool MakeFolder(const std::string& path) = 0;
  // Regular files (links to regular files count) whose names do not begin
  // with "."; sorted by name in ascending byte order. A non-empty suffix
  // (".gif") must end the name, letter case ignored. A missing folder gives
  // no entries.
  virtual std::vector<TDirEntry> List(const std::string& folder, const std::string& suffix) = 0;
  // The names of the files List gives (no suffix), in its order, for a caller
  // that wants neither sizes nor times: a disk that tells a regular file by
  // its folder's entry spares a look at each file.
  virtual std::vector<std::string> ListNames(const std::string& folder);
  // Makes what was written so far without a sync durable on the file system
  // that holds path (a folder, or the folder of a file): the files of atomic
  // writes that were not durable, with their folders, when they are few; else
  // everything on that file system. False when the disk reported that
  // written data was lost.
  virtual bool SyncFileSystemOf(const std::string& path) = 0;
  // The folder bare file names are relative to.
  virtual std::string CurrentFolder() = 0;
  // True when folder is a folder whose entries can be listed.
  virtual bool CanList(const std::string& folder) = 0;
  // True when new files can be created in folder (it is a folder this
  // account may write to). Nothing is written to find out.
  virtual bool CanCreateIn(const std::string& folder) { return CanList(folder); }

  // Why the last call of this thread that failed did so, in the system's
  // words ("Permission denied", "No such file or directory"); "" when the
  // failure has no reason the system gave (a sharing conflict is described
  // in words of its own, an injected fault has none). Read it right after
  // the call that failed: the next call made on this thread replaces it.
  virtual std::string FailureReason() { return {}; }

  // Takes the lock file at path for this process alone until the returned
  // hold is destroyed. The file is created for the owner only and never
  // opened through a link, so no other account can take or block it.
  // nullptr with busy true when another holder has it; with busy false when
  // the file cannot be opened or locked.
  virtual std::unique_ptr<ILock> TryLock(const std::string& path, bool& busy) = 0;
  // Removes from folder the temporary files this disk's atomic writes leave
  // only when a process is killed in the middle of one; the number removed.
  // Call it only while holding the lock of everything that writes there.
  virtual int RemoveLeftoverTemporaries(const std::string& folder) = 0;
  // Makes the regular file at path this account's alone (mode 600 where the
  // system has modes), creating it empty when missing; never through a link.
  // False, with the reason, when something else is in its place or it
  // cannot be made.
  virtual bool MakePrivate(const std::string& path) = 0;
};

// The real disk. It keeps no state, so any thread may use it.
IDisk& RealDisk();

// Tests only: the operations a fault hook can make fail.
enum class TDiskOp {
  Create,  // a new file: the temporary file of an atomic write, an open that may create, a folder
  Write,   // bytes written to a file (for an atomic write: to its temporary file)
  Rename,  // the rename that puts an atomic write's new file in place
  Sync,    // a file's or a file system's data pushed to disk
};
// Answers true to make op on path fail as the system would. path is the name
// the caller gave: for an atomic write, the file being replaced.
using TDiskFault = std::function<bool(TDiskOp op, const std::string& path)>;

// A real disk of this system whose operations consult fault first (tests).
std::unique_ptr<IDisk> MakeSystemDisk(TDiskFault fault);

// Path text shared by the disks: the folder part of path up to and including
// its last "/" ("" without one) and the name after it.
std::string PathFolder(const std::string& path);
std::string PathFileName(const std::string& path);
// The system's path rules, for paths from the settings: True when c
// separates names ("/"; on Windows "\" too), and when path starts from a
// root rather than from the current folder ("/..."; on Windows "C:\...",
// "\\server\..." or "\...").
bool IsPathSeparator(char c);
bool IsAbsolutePath(const std::string& path);
// A fresh name for the temporary file of an atomic write, ".varno_w." with
// twelve random letters and digits and ".tmp" (hidden from the input scan,
// legal wherever a page name is), and the test that a name is one.
std::string NewTemporaryName();
bool IsTemporaryName(const std::string& name);
// True when name ends with suffix, ASCII letter case ignored.
bool EndsWithNoCase(std::string_view name, std::string_view suffix);
