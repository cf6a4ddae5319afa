#pragma once
// The disk of a POSIX system. RealDisk() is one without faults; tests build
// their own with a fault hook to walk the real failure paths.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Disk.h"
#include "platform/PosixWriteback.h"

class TPosixDisk final : public IDisk {
 public:
  explicit TPosixDisk(TDiskFault fault = nullptr) : fault_(std::move(fault)) {}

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
  std::vector<std::string> ListNames(const std::string& folder) override;
  bool SyncFileSystemOf(const std::string& path) override;
  std::string CurrentFolder() override;
  bool CanList(const std::string& folder) override;
  bool CanCreateIn(const std::string& folder) override;
  std::string FailureReason() override;
  std::unique_ptr<ILock> TryLock(const std::string& path, bool& busy) override;
  int RemoveLeftoverTemporaries(const std::string& folder) override;
  bool MakePrivate(const std::string& path) override;

  // True when the fault hook fails op on path.
  bool Fails(TDiskOp op, const std::string& path) const { return fault_ && fault_(op, path); }
  // A file put in place by an atomic write that was not synced.
  void NoteUnsynced(const std::string& path) const;
  // Starts writing bytes [from, from + length) of a file that is synced
  // later (SyncFileSystemOf) to disk, without waiting.
  void StartWriteback(int fd, int64_t from, int64_t length) const { writeback_.Start(fd, from, length); }
  // Closes fd in the background (a replaced file's last descriptor).
  void CloseLater(int fd) const { writeback_.Close(fd); }

 private:
  bool SyncUnsyncedFiles(const std::vector<std::string>& files);
  bool SyncWholeFileSystemOf(const std::string& path);

  const TDiskFault fault_;
  // The files written without a sync since the last SyncFileSystemOf, while
  // they are few enough to be synced one by one.
  mutable std::mutex unsyncedMutex_;
  mutable std::vector<std::string> unsynced_;
  mutable bool tooManyUnsynced_ = false;
  mutable TPosixWriteback writeback_;
};

