#pragma once
// The disk of a Windows system. Paths are the program's windows-1251 bytes,
// with "/" or "\" between names; they reach the system as UTF-16 converted
// with code page 1251 (never the ANSI code page, which differs from machine
// to machine). Every handle shares delete, so a file the program holds open
// can still be replaced by a rename; sharing is the system's own.
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/Disk.h"

class TWin32Disk final : public IDisk {
 public:
  explicit TWin32Disk(TDiskFault fault = nullptr) : fault_(std::move(fault)) {}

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
  bool CanCreateIn(const std::string& folder) override;
  std::string FailureReason() override;
  std::unique_ptr<ILock> TryLock(const std::string& path, bool& busy) override;
  int RemoveLeftoverTemporaries(const std::string& folder) override;
  bool MakePrivate(const std::string& path) override;

  // True when the fault hook fails op on path.
  bool Fails(TDiskOp op, const std::string& path) const { return fault_ && fault_(op, path); }
  // A file committed without being flushed: SyncFileSystemOf flushes it.
  void FlushLater(const std::string& path);

 private:
  const TDiskFault fault_;
  // Windows has no call that flushes one file system for an ordinary
  // account, so the files written since the last sync are flushed one by one.
  std::mutex unflushedMutex_;
  std::set<std::string> unflushed_;
};

// Conversions between the program's windows-1251 bytes and the system's
// UTF-16. exact is false when a character had no windows-1251 form.
std::wstring WideFromCp1251(const std::string& bytes);
std::string Cp1251FromWide(const std::wstring& wide, bool* exact = nullptr);
// An existing path as the program keeps it: its windows-1251 bytes, or its
// 8.3 form when a name has none (a folder named in another script), so the
// path still opens; lossy only on a volume without short names.
std::string Cp1251PathFromWide(const std::wstring& path);
// Why Windows refuses to open a file under name through the ordinary calls
// ("" when it does not): a device name (CON, NUL, COM1, ...) with or without
// an extension, or a final dot or blank, which the system drops. Such names
// reach a Windows folder from other systems through a network share.
std::string WindowsNameProblem(const std::wstring& name);
