#pragma once
// A disk held in memory, for tests: a test sees what the program wrote without
// a real folder, and can make a chosen create, write, rename or sync fail, or
// the disk run full, where a real disk would have to be broken to show it.
//
// Files and folders live in maps under absolute paths ("/site/www/a.htm"; a
// relative path starts at CurrentFolder, "/"). Last-write times come from a
// counter that every change advances. Handles share a file exactly as on the
// real disk (the same access and sharing rules, which follow the file, not its
// name, across a replacement). Atomic writes put their new file beside the
// target under a hidden name and rename it over the target. There are no
// links and no permissions. Any thread may use it; handles must be closed
// before the disk goes.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/Disk.h"

class TMemoryDisk final : public IDisk {
 public:
  // fault: tests' hook that fails chosen operations (see TDiskFault).
  explicit TMemoryDisk(TDiskFault fault = nullptr);
  ~TMemoryDisk() override;
  TMemoryDisk(const TMemoryDisk&) = delete;
  TMemoryDisk& operator=(const TMemoryDisk&) = delete;

  // ---- Set-up and inspection (no faults, no byte limit) ----
  // Creates the folder and the folders above it.
  void AddFolder(const std::string& path);
  // Puts a file with content at path (its folders are created).
  void AddFile(const std::string& path, const std::string& content);
  // The content of the file at path; "" when there is none.
  std::string FileContent(const std::string& path) const;
  // Every name in the folder (files, folders, hidden temporary files), sorted.
  std::vector<std::string> Names(const std::string& folder) const;
  // From now on writes may add only this many bytes to what the files hold
  // (removed files give theirs back); a write that does not fit writes what
  // fits and fails, as on a full disk.
  void SetFreeBytes(int64_t bytes);
  void RemoveByteLimit();

  // ---- IDisk ----
  TFileStat Stat(const std::string& path) override;
  bool ReadFile(const std::string& path, std::string& content) override;
  std::unique_ptr<IFile> Open(const std::string& path, unsigned access, unsigned share,
                              TFileDisposition disposition, bool writeThrough) override;
  std::unique_ptr<IAtomicFile> BeginAtomicWrite(const std::string& path, bool durable) override;
  std::unique_ptr<IFile> ReplaceContent(const std::string& path, const std::string& content, unsigned access,
                                        unsigned share) override;
  bool Delete(const std::string& path) override;
  bool CreateIfMissing(const std::string& path) override;
  bool MakeFolder(const std::string& path) override;
  std::vector<TDirEntry> List(const std::string& folder, const std::string& suffix) override;
  bool SyncFileSystemOf(const std::string& path) override;
  std::string CurrentFolder() override;
  bool CanList(const std::string& folder) override;
  std::unique_ptr<ILock> TryLock(const std::string& path, bool& busy) override;
  int RemoveLeftoverTemporaries(const std::string& folder) override;
  bool MakePrivate(const std::string& path) override;

 private:
  struct TNode;
  class TFile;
  class TAtomicFile;
  using TNodePtr = std::shared_ptr<TNode>;

  std::string Normalize(const std::string& path) const;
  bool Fails(TDiskOp op, const std::string& path) const { return fault_ && fault_(op, path); }
  bool HasFolder(const std::string& key) const { return folders_.count(key) != 0; }
  bool ParentExists(const std::string& key) const;
  TNodePtr FileAt(const std::string& key) const;
  TNodePtr NewNode();
  void Touch(TNode& node);
  // Writes bytes at pos as far as the byte limit lets them; false when cut short.
  bool WriteAt(TNode& node, size_t pos, std::string_view bytes, size_t& written);
  void Resize(TNode& node, size_t size);
  std::string NewTempName(const std::string& key);
  std::unique_ptr<TFile> NewHandle(const TNodePtr& node, const std::string& path, unsigned access,
                                   unsigned share);

  const TDiskFault fault_;
  // Recursive: a handle refused while the disk is locked closes under the lock.
  mutable std::recursive_mutex mutex_;
  std::map<std::string, TNodePtr> files_;
  std::set<std::string> folders_;
  std::set<std::string> locks_;  // paths of the locks held
  int64_t clock_ = 0;
  uint64_t tempCounter_ = 0;
  // Bytes held by all files, named or still open; shared with the nodes,
  // which give theirs back when the last name and handle let go of them.
  std::shared_ptr<std::atomic<int64_t>> used_;
  int64_t limit_ = -1;  // bytes the files may hold; -1: no limit
};
