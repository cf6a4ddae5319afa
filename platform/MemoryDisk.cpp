/*
 * Keeps each file as a shared TNode that the path map files_, open TFile handles and unfinished
 * TAtomicFile writers all point at, so putting a new node under a key leaves older handles on the
 * old bytes. Every public call and every handle method takes the single recursive mutex_, and the
 * private helpers such as Normalize, FileAt, WriteAt, Resize and Touch expect it to be held. Size
 * changes pass through Resize and the node deleter into used_, which WriteAt measures against
 * limit_. Creating, writing, syncing and renaming steps first ask Fails, and report failure when
 * the hook says so.
 */
#include "platform/MemoryDisk.h"

#include <algorithm>
#include <cstring>

// A file's content and the sharing of the handles open on it. Names and
// handles point at it, so a handle keeps the file (and its bytes) after the
// name moved on to a new one, as on the real disk.
struct TMemoryDisk::TNode {
  // Every change of this length goes through Resize, which keeps used_ equal to the sum of the
  // sizes of all live nodes.
  std::string content;
  // Set from clock_ by Touch; NewNode touches at once, so a live node never shows 0.
  int64_t mtime = 0;
  // How many handles hold each sharing byte (see TShareByte).
  int shares[4] = {};
};

namespace {
// What a handle holds, as the real disk's lock bytes.
enum TShareByte { sbHasRead = 0, sbHasWrite = 1, sbDeniesRead = 2, sbDeniesWrite = 3 };
}  // namespace

// ---- Open files --------------------------------------------------------------

class TMemoryDisk::TFile final : public IFile {
 public:
  // Takes the handle's sharing bytes; the disk is locked.
  TFile(TMemoryDisk& disk, TNodePtr node, std::string path, unsigned access, unsigned share)
      : disk_(disk), node_(std::move(node)), path_(std::move(path)), writes_((access & faWrite) != 0) {
    // A handle that asks for no access counts as a reader, so another handle's refusal to share
    // reading still stops it.
    holds_[sbHasRead] = (access & faRead) != 0 || access == 0;
    holds_[sbHasWrite] = writes_;
    holds_[sbDeniesRead] = (share & fsShareRead) == 0;
    holds_[sbDeniesWrite] = (share & fsShareWrite) == 0;
    // The counts are raised before Open checks SharingAllowed; a refused handle gives them back in
    // its destructor.
    for (int b = 0; b < 4; ++b) node_->shares[b] += holds_[b] ? 1 : 0;
  }

  // Takes the lock itself because a handle may be closed from any thread. When Open refuses a
  // handle, it is destroyed while the lock is already held, which the recursive mutex allows.
  ~TFile() override {
    std::lock_guard lock(disk_.mutex_);
    for (int b = 0; b < 4; ++b) node_->shares[b] -= holds_[b] ? 1 : 0;
  }

  TFile(const TFile&) = delete;
  TFile& operator=(const TFile&) = delete;

  // False when another handle's bytes exclude this one, or this one's
  // sharing excludes another's access; the disk is locked.
  bool SharingAllowed() const {
    // Example: the first handle reads and shares only reading, so it holds sbHasRead and
    // sbDeniesWrite. A second handle asking to write holds sbHasWrite, finds Others(sbDeniesWrite)
    // true and is refused.
    if (holds_[sbHasRead] && Others(sbDeniesRead)) return false;
    if (holds_[sbHasWrite] && Others(sbDeniesWrite)) return false;
    if (holds_[sbDeniesRead] && Others(sbHasRead)) return false;
    if (holds_[sbDeniesWrite] && Others(sbHasWrite)) return false;
    return true;
  }

  // Nanoseconds are always 0, and the time is the clock_ count.
  TFileStat Stat() override {
    std::lock_guard lock(disk_.mutex_);
    return {TFileKind::Regular, static_cast<int64_t>(node_->content.size()), node_->mtime, 0};
  }

  int64_t Seek(int64_t offset, TSeekFrom from) override {
    std::lock_guard lock(disk_.mutex_);
    // Seeking past the end is allowed. Read then returns 0, and Write fills the gap with zero
    // bytes.
    const int64_t base = from == TSeekFrom::Begin     ? 0
                         : from == TSeekFrom::Current ? pos_
                                                      : static_cast<int64_t>(node_->content.size());
    // A target before the start fails with -1 and leaves the position unchanged.
    if (base + offset < 0) return -1;
    pos_ = base + offset;
    return pos_;
  }

  int64_t Read(char* buffer, size_t size) override {
    std::lock_guard lock(disk_.mutex_);
    const size_t pos = static_cast<size_t>(pos_);
    // Also covers a position that Seek moved past the end.
    if (pos >= node_->content.size()) return 0;
    const size_t n = std::min(size, node_->content.size() - pos);
    std::memcpy(buffer, node_->content.data() + pos, n);
    pos_ += static_cast<int64_t>(n);
    return static_cast<int64_t>(n);
  }

  bool ReadRest(std::string& content) override {
    std::lock_guard lock(disk_.mutex_);
    const size_t pos = static_cast<size_t>(pos_);
    if (pos < node_->content.size()) content.append(node_->content, pos);
    // max keeps a position already past the end rather than pulling it back; the call always
    // returns true.
    pos_ = std::max<int64_t>(pos_, static_cast<int64_t>(node_->content.size()));
    return true;
  }

  bool Write(std::string_view bytes) override {
    std::lock_guard lock(disk_.mutex_);
    // A handle opened without write access fails every Write.
    if (!writes_ || disk_.Fails(TDiskOp::Write, path_)) return false;
    size_t written = 0;
    const bool all = disk_.WriteAt(*node_, static_cast<size_t>(pos_), bytes, written);
    // Advances by what the byte limit let in, even when the write fails partway, as a short write
    // would on a full disk.
    pos_ += static_cast<int64_t>(written);
    return all;
  }

  bool Truncate() override {
    std::lock_guard lock(disk_.mutex_);
    if (!writes_) return false;
    // Sets the size to the position, so a position past the end grows the file with zero bytes;
    // the byte limit is not applied here.
    disk_.Resize(*node_, static_cast<size_t>(pos_));
    disk_.Touch(*node_);
    return true;
  }

  bool Sync() override {
    std::lock_guard lock(disk_.mutex_);
    // Only the fault hook can fail a sync.
    return !disk_.Fails(TDiskOp::Sync, path_);
  }

 private:
  // Counts the holders of the byte other than this handle: the node's total minus this handle's
  // own share.
  bool Others(int byte) const { return node_->shares[byte] - (holds_[byte] ? 1 : 0) > 0; }

  // A reference, so every handle must be destroyed before the disk.
  TMemoryDisk& disk_;
  const TNodePtr node_;
  const std::string path_;
  const bool writes_;
  bool holds_[4] = {};
  int64_t pos_ = 0;
};

// ---- Atomic replacement ------------------------------------------------------

class TMemoryDisk::TAtomicFile final : public IAtomicFile {
 public:
  // node is already registered under tempKey, so the unfinished file shows among the folder's
  // names until Commit or Discard.
  TAtomicFile(TMemoryDisk& disk, std::string path, std::string key, std::string tempKey, TNodePtr node,
              bool durable)
      : disk_(disk),
        path_(std::move(path)),
        key_(std::move(key)),
        tempKey_(std::move(tempKey)),
        node_(std::move(node)),
        durable_(durable) {}

  // An atomic file dropped without Commit removes its temporary and leaves the target as it was.
  ~TAtomicFile() override {
    std::lock_guard lock(disk_.mutex_);
    Discard();
  }

  TAtomicFile(const TAtomicFile&) = delete;
  TAtomicFile& operator=(const TAtomicFile&) = delete;

  bool Append(std::string_view bytes) override {
    std::lock_guard lock(disk_.mutex_);
    if (!node_) return false;
    size_t written = 0;
    // A write cut short by the byte limit discards the whole unfinished file, so a later Commit
    // returns false instead of installing partial content.
    if (disk_.Fails(TDiskOp::Write, path_) || !disk_.WriteAt(*node_, node_->content.size(), bytes, written)) {
      return Discard();
    }
    return true;
  }

  bool Commit() override {
    std::lock_guard lock(disk_.mutex_);
    if (!node_) return false;
    // The sync fault is asked only when durable is set.
    if (durable_ && disk_.Fails(TDiskOp::Sync, path_)) return Discard();
    // A folder at the name cannot be replaced by a file.
    if (disk_.Fails(TDiskOp::Rename, path_) || disk_.HasFolder(key_) || !disk_.ParentExists(key_)) {
      return Discard();
    }
    // Replaces the node under the name. Handles opened on the old file keep the old node and its
    // sharing counts, and its bytes are freed only when the last of them closes.
    disk_.files_[key_] = node_;
    disk_.files_.erase(tempKey_);
    // Clearing node_ makes later calls return false and keeps the destructor's Discard from
    // erasing anything.
    node_.reset();
    return true;
  }

 private:
  // Removes the unfinished file; always false, for the failure paths. The
  // disk is locked.
  bool Discard() {
    // Only a writer that has not committed still owns its temporary name.
    if (node_) disk_.files_.erase(tempKey_);
    node_.reset();
    return false;
  }

  TMemoryDisk& disk_;
  const std::string path_;
  const std::string key_;
  const std::string tempKey_;
  TNodePtr node_;  // null once committed or discarded
  const bool durable_;
};

// ---- Paths and nodes -----------------------------------------------------------

TMemoryDisk::TMemoryDisk(TDiskFault fault)
    : fault_(std::move(fault)), used_(std::make_shared<std::atomic<int64_t>>(0)) {
  // The root always exists, so ParentExists succeeds for a top-level name such as "/a".
  folders_.insert("/");
}

TMemoryDisk::~TMemoryDisk() = default;

// The absolute path without empty, "." and ".." parts; "" for an empty path.
std::string TMemoryDisk::Normalize(const std::string& path) const {
  // Relative paths are taken from the root, which is this disk's current folder.
  if (path.empty()) return "";
  const std::string full = path[0] == '/' ? path : "/" + path;
  std::vector<std::string> parts;
  size_t start = 0;
  // The <= runs one last round after the final character, so a last part with no slash after it is
  // kept.
  while (start <= full.size()) {
    const size_t slash = std::min(full.find('/', start), full.size());
    const std::string part = full.substr(start, slash - start);
    // Example: "a/./b/../c" becomes "/a/c"; ".." at the root is dropped, so "/../x" becomes "/x".
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = slash + 1;
  }
  std::string key;
  for (const auto& part : parts) key += "/" + part;
  // A path made only of slashes and dots normalizes to the root.
  return key.empty() ? "/" : key;
}

bool TMemoryDisk::ParentExists(const std::string& key) const {
  // Example: "/a/b" checks folder "/a"; "/a" finds its slash at 0 and checks "/".
  const size_t slash = key.rfind('/');
  return HasFolder(slash == 0 ? "/" : key.substr(0, slash));
}

TMemoryDisk::TNodePtr TMemoryDisk::FileAt(const std::string& key) const {
  const auto it = files_.find(key);
  return it == files_.end() ? nullptr : it->second;
}

TMemoryDisk::TNodePtr TMemoryDisk::NewNode() {
  auto used = used_;
  // The deleter holds its own copy of the used_ pointer and gives the node's bytes back when the
  // last name or handle lets go.
  TNodePtr node(new TNode, [used](TNode* n) {
    *used -= static_cast<int64_t>(n->content.size());
    delete n;
  });
  Touch(*node);
  return node;
}

// The pre-increment gives each change a distinct mtime, larger than any before it and starting at
// 1.
void TMemoryDisk::Touch(TNode& node) { node.mtime = ++clock_; }

void TMemoryDisk::Resize(TNode& node, size_t size) {
  *used_ += static_cast<int64_t>(size) - static_cast<int64_t>(node.content.size());
  node.content.resize(size);
}

bool TMemoryDisk::WriteAt(TNode& node, size_t pos, std::string_view bytes, size_t& written) {
  written = bytes.size();
  const size_t end = pos + bytes.size();
  // Only bytes beyond the file's current end count against the limit, so overwriting inside the
  // file always fits.
  if (limit_ >= 0 && end > node.content.size()) {
    const int64_t room = std::max<int64_t>(0, limit_ - used_->load());
    const size_t reachable = node.content.size() + static_cast<size_t>(room);
    // Example: with limit_ 100 and used 90, writing 20 bytes at pos 3 of a 5-byte file gives room
    // 10 and reachable 15. So 12 bytes are written and the call returns false.
    if (end > reachable) written = reachable > pos ? reachable - pos : 0;
  }
  // When nothing fits, the call is true only for an empty write, and the node and its mtime stay
  // untouched.
  if (written == 0) return bytes.empty();
  // Growing through Resize counts the new bytes, and any gap between the old end and pos is filled
  // with zero bytes.
  if (pos + written > node.content.size()) Resize(node, pos + written);
  node.content.replace(pos, written, bytes.data(), written);
  Touch(node);
  return written == bytes.size();
}

// Named as the real disk names them: fixed length, whatever the target's name.
std::string TMemoryDisk::NewTempName(const std::string& key) {
  // The counter gives each temporary its own name for the life of the disk.
  std::string number = std::to_string(++tempCounter_);
  // Pads to 12 digits, so the name part is 9 + 12 + 4 = 25 characters, the shape IsMemoryTempName
  // recognizes.
  number.insert(0, 12 - std::min<size_t>(number.size(), 12), '0');
  return PathFolder(key) + ".varno_w." + number + ".tmp";
}

std::unique_ptr<TMemoryDisk::TFile> TMemoryDisk::NewHandle(const TNodePtr& node, const std::string& path,
                                                           unsigned access, unsigned share) {
  return std::make_unique<TFile>(*this, node, path, access, share);
}

// ---- Set-up and inspection -----------------------------------------------------

void TMemoryDisk::AddFolder(const std::string& path) {
  std::lock_guard lock(mutex_);
  const std::string key = Normalize(path);
  // Example: "/a/b/c" adds "/a" and "/a/b" here, then "/a/b/c" below.
  for (size_t slash = key.find('/', 1); slash != std::string::npos; slash = key.find('/', slash + 1)) {
    folders_.insert(key.substr(0, slash));
  }
  folders_.insert(key);
}

void TMemoryDisk::AddFile(const std::string& path, const std::string& content) {
  const std::string key = Normalize(path);
  // AddFolder takes the lock on its own before this call takes it.
  AddFolder(PathFolder(key));
  std::lock_guard lock(mutex_);
  // An existing node is reused, so handles already open on the file see the new content.
  TNodePtr& node = files_[key];
  if (!node) node = NewNode();
  // Resized first so used_ counts the new length; the assignment then keeps that length.
  Resize(*node, content.size());
  node->content = content;
  Touch(*node);
}

std::string TMemoryDisk::FileContent(const std::string& path) const {
  std::lock_guard lock(mutex_);
  const TNodePtr node = FileAt(Normalize(path));
  return node ? node->content : std::string();
}

std::vector<std::string> TMemoryDisk::Names(const std::string& folder) const {
  std::lock_guard lock(mutex_);
  const std::string key = Normalize(folder);
  // Example: folder "/a" collects "/a/x" but not "/a/x/y". Both files_ and folders_ are scanned,
  // and temporaries are not skipped.
  const std::string prefix = key == "/" ? "/" : key + "/";
  std::vector<std::string> names;
  auto collect = [&](const std::string& entry) {
    if (entry.size() > prefix.size() && entry.compare(0, prefix.size(), prefix) == 0 &&
        entry.find('/', prefix.size()) == std::string::npos) {
      names.push_back(entry.substr(prefix.size()));
    }
  };
  for (const auto& [entry, node] : files_) collect(entry);
  for (const auto& entry : folders_) collect(entry);
  std::sort(names.begin(), names.end());
  return names;
}

void TMemoryDisk::SetFreeBytes(int64_t bytes) {
  std::lock_guard lock(mutex_);
  // Example: with 1000 bytes used, SetFreeBytes(50) sets limit_ to 1050. Releasing a deleted
  // file's node lowers used_ and so frees room.
  limit_ = used_->load() + bytes;
}

void TMemoryDisk::RemoveByteLimit() {
  std::lock_guard lock(mutex_);
  limit_ = -1;
}

// ---- IDisk -------------------------------------------------------------------------

TFileStat TMemoryDisk::Stat(const std::string& path) {
  std::lock_guard lock(mutex_);
  const std::string key = Normalize(path);
  // A folder is reported with size and times 0, and a missing path gives an empty TFileStat.
  if (HasFolder(key)) return {TFileKind::Folder, 0, 0, 0};
  const TNodePtr node = FileAt(key);
  if (!node) return {};
  return {TFileKind::Regular, static_cast<int64_t>(node->content.size()), node->mtime, 0};
}

bool TMemoryDisk::ReadFile(const std::string& path, std::string& content) {
  std::lock_guard lock(mutex_);
  // Cleared first, so content is empty when the read fails.
  content.clear();
  const TNodePtr node = FileAt(Normalize(path));
  if (!node) return false;
  content = node->content;
  return true;
}

std::unique_ptr<IFile> TMemoryDisk::Open(const std::string& path, unsigned access, unsigned share,
                                         TFileDisposition disposition, bool /*writeThrough*/) {
  std::lock_guard lock(mutex_);
  // Only an open that may create asks the create fault, and it asks with the caller's path before
  // normalizing it.
  if (disposition != fdOpenExisting && Fails(TDiskOp::Create, path)) return nullptr;
  const std::string key = Normalize(path);
  if (key.empty() || HasFolder(key)) return nullptr;
  TNodePtr node = FileAt(key);
  if (!node) {
    // A missing file is created only when the disposition allows it and its folder exists.
    if (disposition == fdOpenExisting || !ParentExists(key)) return nullptr;
    node = NewNode();
    files_[key] = node;
  }
  std::unique_ptr<TFile> handle = NewHandle(node, path, access, share);
  // A refused handle is destroyed on return while the lock is held, which gives back its sharing
  // counts.
  if (!handle->SharingAllowed()) return nullptr;
  // Emptied only once the sharing allowed the open, as on the real disk.
  if (disposition == fdCreateAlways) {
    Resize(*node, 0);
    Touch(*node);
  }
  return handle;
}

std::unique_ptr<IAtomicFile> TMemoryDisk::BeginAtomicWrite(const std::string& path, bool durable) {
  std::lock_guard lock(mutex_);
  const std::string key = Normalize(path);
  if (key.empty()) return nullptr;
  // As on the real disk, no holder's sharing stops a replacement.
  if (Fails(TDiskOp::Create, path) || !ParentExists(key)) return nullptr;
  // Registered at once, so Names and RemoveLeftoverTemporaries see the temporary.
  std::string tempKey = NewTempName(key);
  TNodePtr node = NewNode();
  files_[tempKey] = node;
  return std::make_unique<TAtomicFile>(*this, path, key, std::move(tempKey), std::move(node), durable);
}

std::unique_ptr<IFile> TMemoryDisk::ReplaceContent(const std::string& path, const std::string& content,
                                                   unsigned access, unsigned share) {
  std::lock_guard lock(mutex_);
  const std::string key = Normalize(path);
  if (key.empty() || Fails(TDiskOp::Create, path) || !ParentExists(key)) return nullptr;
  const std::string tempKey = NewTempName(key);
  const TNodePtr node = NewNode();
  files_[tempKey] = node;
  size_t written = 0;
  // Any fault, or a write cut short by the byte limit, leaves synced false.
  const bool synced = !Fails(TDiskOp::Write, path) && WriteAt(*node, 0, content, written) &&
                      !Fails(TDiskOp::Sync, path);
  // Nobody else knows the new file yet, so taking its sharing cannot conflict.
  std::unique_ptr<TFile> handle = synced ? NewHandle(node, path, access, share) : nullptr;
  // The handle is reset before its temporary is erased, so its sharing counts leave the node
  // first. A folder at the name also blocks the replacement.
  if (!synced || Fails(TDiskOp::Rename, path) || HasFolder(key)) {
    handle.reset();
    files_.erase(tempKey);
    return nullptr;
  }
  // As in Commit, handles on the replaced node keep it.
  files_[key] = node;
  files_.erase(tempKey);
  return handle;
}

bool TMemoryDisk::Delete(const std::string& path) {
  std::lock_guard lock(mutex_);
  // Removes only the name. Open handles keep the node, and its bytes count in used_ until the last
  // one closes. Folders are not removed here.
  return files_.erase(Normalize(path)) != 0;
}

bool TMemoryDisk::CreateIfMissing(const std::string& path) {
  std::lock_guard lock(mutex_);
  const std::string key = Normalize(path);
  if (key.empty() || HasFolder(key) || FileAt(key)) return false;
  if (Fails(TDiskOp::Create, path) || !ParentExists(key)) return false;
  files_[key] = NewNode();
  return true;
}

bool TMemoryDisk::MakeFolder(const std::string& path) {
  std::lock_guard lock(mutex_);
  const std::string key = Normalize(path);
  if (key.empty() || HasFolder(key) || FileAt(key)) return false;
  // Unlike AddFolder, this needs the parent to exist already and makes only one level.
  if (Fails(TDiskOp::Create, path) || !ParentExists(key)) return false;
  folders_.insert(key);
  return true;
}

std::vector<TDirEntry> TMemoryDisk::List(const std::string& folder, const std::string& suffix) {
  std::lock_guard lock(mutex_);
  // An empty folder means the current folder, "/".
  const std::string key = Normalize(folder.empty() ? CurrentFolder() : folder);
  std::vector<TDirEntry> out;
  if (!HasFolder(key)) return out;
  const std::string prefix = key == "/" ? "/" : key + "/";
  // The map is sorted, so the entries under the prefix run on from lower_bound, and the loop stops
  // at the first one that does not match.
  for (auto it = files_.lower_bound(prefix); it != files_.end(); ++it) {
    const std::string& entry = it->first;
    if (entry.compare(0, prefix.size(), prefix) != 0) break;
    const std::string name = entry.substr(prefix.size());
    // Skips entries in subfolders and names starting with ".", which hides temporaries. Folders
    // never appear because only files_ is scanned.
    if (name.find('/') != std::string::npos || name[0] == '.') continue;
    if (!suffix.empty() && !EndsWithNoCase(name, suffix)) continue;
    // Nanoseconds are always 0.
    out.push_back({name, it->second->mtime, 0, static_cast<int64_t>(it->second->content.size()), {}});
  }
  return SortedByName(std::move(out));
}

bool TMemoryDisk::SyncFileSystemOf(const std::string& path) {
  std::lock_guard lock(mutex_);
  return !Fails(TDiskOp::Sync, path);
}

std::string TMemoryDisk::CurrentFolder() { return "/"; }

namespace {

class TMemoryLock : public ILock {
 public:
  TMemoryLock(std::recursive_mutex& mutex, std::set<std::string>& locks, std::string key)
      : mutex_(mutex), locks_(locks), key_(std::move(key)) {}
  ~TMemoryLock() override {
    std::lock_guard lock(mutex_);
    // Releases the name under the disk's mutex. The lock holds references into the disk, so it
    // must be destroyed first.
    locks_.erase(key_);
  }

 private:
  std::recursive_mutex& mutex_;
  std::set<std::string>& locks_;
  std::string key_;
};

bool IsMemoryTempName(const std::string& name) {
  // Only a 25-character name with the prefix and ".tmp" at fixed places matches, which is the
  // shape NewTempName makes.
  return name.size() == 25 && name.compare(0, 9, ".varno_w.") == 0 && name.compare(21, 4, ".tmp") == 0;
}

}  // namespace

std::unique_ptr<ILock> TMemoryDisk::TryLock(const std::string& path, bool& busy) {
  std::lock_guard lock(mutex_);
  busy = false;
  const std::string key = Normalize(path);
  if (key.empty() || HasFolder(key) || Fails(TDiskOp::Create, path) || !ParentExists(key)) return nullptr;
  // An empty file is made at the path and stays after the lock is released.
  if (!FileAt(key)) files_[key] = NewNode();
  // A key already in locks_ means a lock from this disk is still alive, and only then is busy set.
  if (!locks_.insert(key).second) {
    busy = true;
    return nullptr;
  }
  return std::make_unique<TMemoryLock>(mutex_, locks_, key);
}

bool TMemoryDisk::MakePrivate(const std::string& path) {
  std::lock_guard lock(mutex_);
  const std::string key = Normalize(path);
  if (key.empty() || HasFolder(key) || Fails(TDiskOp::Create, path) || !ParentExists(key)) return false;
  // There are no permissions, so making a file private only ensures that it exists.
  if (!FileAt(key)) files_[key] = NewNode();
  return true;
}

int TMemoryDisk::RemoveLeftoverTemporaries(const std::string& folder) {
  std::lock_guard lock(mutex_);
  const std::string key = Normalize(folder.empty() ? CurrentFolder() : folder);
  const std::string prefix = key == "/" ? "/" : key + "/";
  int removed = 0;
  // erase returns the next iterator, so the scan goes on past each removal.
  for (auto it = files_.lower_bound(prefix); it != files_.end();) {
    if (it->first.compare(0, prefix.size(), prefix) != 0) break;
    const std::string name = it->first.substr(prefix.size());
    // Only direct children are removed, and only their names; nodes still held stay alive.
    if (name.find('/') == std::string::npos && IsMemoryTempName(name)) {
      it = files_.erase(it);
      ++removed;
    } else {
      ++it;
    }
  }
  return removed;
}

bool TMemoryDisk::CanList(const std::string& folder) {
  std::lock_guard lock(mutex_);
  // Listable exactly when the normalized folder is known.
  return HasFolder(Normalize(folder.empty() ? CurrentFolder() : folder));
}
