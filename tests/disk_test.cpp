// The disk's contract, checked alike on the real disk (in a scratch folder)
// and on the in-memory one: what the one shows the other must show, so a test
// run on the in-memory disk tells the truth about the real one. Faults are
// injected through the same hook on both, so the real disk's own clean-up
// after a failed create, write, sync or rename is walked too.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/MemoryDisk.h"
#include "storage/Errors.h"
#include "storage/StringList.h"
#include "storage/kvFileUtils.h"
#include "storage/kvIniFile.h"
#include "tests/SystemSupport.h"

namespace fs = std::filesystem;

namespace {

using Names = std::vector<std::string>;

// A disk with a scratch folder of its own, and a look at that folder from
// outside the disk. `fault` is consulted on every operation.
class TTestDisk {
 public:
  virtual ~TTestDisk() = default;
  virtual IDisk& Disk() = 0;
  virtual std::string Folder() const = 0;
  virtual void Put(const std::string& path, const std::string& content) = 0;
  virtual std::string Get(const std::string& path) const = 0;
  // Every entry of the scratch folder, hidden ones too, sorted.
  virtual Names Entries() const = 0;

  TDiskFault fault;

 protected:
  bool Fails(TDiskOp op, const std::string& path) const { return fault && fault(op, path); }
};

class TRealTestDisk final : public TTestDisk {
 public:
  TRealTestDisk() : disk_(MakeSystemDisk([this](TDiskOp op, const std::string& path) { return Fails(op, path); })) {
    folder_ = MakeScratchFolder("varno_disk_");
    EXPECT_FALSE(folder_.empty());
  }
  ~TRealTestDisk() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  IDisk& Disk() override { return *disk_; }
  std::string Folder() const override { return folder_; }
  void Put(const std::string& path, const std::string& content) override {
    std::ofstream(FsPath(path), std::ios::binary) << content;
  }
  std::string Get(const std::string& path) const override {
    std::ifstream in(FsPath(path), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  Names Entries() const override {
    Names names;
    for (const auto& e : fs::directory_iterator(folder_)) names.push_back(ProgramName(e.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::unique_ptr<IDisk> disk_;
  std::string folder_;
};

class TMemoryTestDisk final : public TTestDisk {
 public:
  TMemoryTestDisk() : disk_([this](TDiskOp op, const std::string& path) { return Fails(op, path); }) {
    disk_.AddFolder(Folder());
  }
  IDisk& Disk() override { return disk_; }
  std::string Folder() const override { return "/scratch"; }
  void Put(const std::string& path, const std::string& content) override { disk_.AddFile(path, content); }
  std::string Get(const std::string& path) const override { return disk_.FileContent(path); }
  Names Entries() const override { return disk_.Names(Folder()); }

 private:
  TMemoryDisk disk_;
};

class DiskTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "Real") {
      test_ = std::make_unique<TRealTestDisk>();
    } else {
      test_ = std::make_unique<TMemoryTestDisk>();
    }
  }

  IDisk& Disk() { return test_->Disk(); }
  std::string Path(const std::string& name) const { return test_->Folder() + "/" + name; }
  std::string Put(const std::string& name, const std::string& content) {
    test_->Put(Path(name), content);
    return Path(name);
  }
  std::string Get(const std::string& path) const { return test_->Get(path); }
  Names Entries() const { return test_->Entries(); }
  // From now on op fails on path (and only there).
  void FailOn(TDiskOp op, const std::string& path) {
    test_->fault = [op, path](TDiskOp o, const std::string& p) { return o == op && p == path; };
  }
  void NoFaults() { test_->fault = nullptr; }

  THandle Open(const std::string& path, unsigned access, unsigned share,
               TFileDisposition disposition = fdOpenExisting) {
    return OpenFileHandle(Disk(), path, access, share, disposition, false);
  }

  std::unique_ptr<TTestDisk> test_;
};

TEST_P(DiskTest, SharingModesDecideWhetherASecondOpenSucceeds) {
  const struct {
    unsigned access1, share1, access2, share2;
    bool secondOpens;
  } cases[] = {
      {faReadWrite, fsShareRead, faReadWrite, fsShareRead, false},   // two writers
      {faReadWrite, fsShareRead, faRead, fsShareReadWrite, true},    // a writer and a reader
      {faRead, fsShareReadWrite, faReadWrite, fsShareRead, true},    // reader first
      {faRead, fsShareRead, faReadWrite, fsShareReadWrite, false},   // the reader refuses writers
      {faRead, fsShareReadWrite, faRead, fsShareWrite, false},       // the newcomer refuses readers
      {faReadWrite, fsShareReadWrite, faReadWrite, fsShareReadWrite, true},  // the run log's way
      {faWrite, fsShareRead, faRead, fsShareRead, false},            // refuses a holder that writes
  };
  const std::string path = Put("shared", "data");
  for (const auto& c : cases) {
    THandle first = Open(path, c.access1, c.share1);
    ASSERT_TRUE(first);
    THandle second = Open(path, c.access2, c.share2);
    EXPECT_EQ(second != nullptr, c.secondOpens)
        << c.access1 << "/" << c.share1 << " then " << c.access2 << "/" << c.share2;
    second.reset();
    first.reset();
    EXPECT_TRUE(Open(path, c.access2, c.share2)) << "closing the first handle releases the file";
  }
}

TEST_P(DiskTest, RefusedCreateAlwaysLeavesTheHoldersFileWhole) {
  const std::string path = Put("held", "keep me");
  THandle holder = Open(path, faReadWrite, fsShareRead);
  ASSERT_TRUE(holder);
  EXPECT_FALSE(Open(path, faWrite, fsShareRead, fdCreateAlways));
  EXPECT_EQ(Get(path), "keep me");
  // Sharing guards opens; an atomic replacement takes no handle on the old
  // file, so no holder (a reader with a lock) can stop it.
  EXPECT_TRUE(WriteFileAtomic(Disk(), path, "replaced", true));
  EXPECT_EQ(Get(path), "replaced");
  CloseFileHandle(holder);
}

TEST_P(DiskTest, OpenFailuresGiveAnEmptyHandle) {
  EXPECT_FALSE(Open(Path("missing"), faRead, fsShareReadWrite));
  EXPECT_FALSE(Open(Path("no/such/folder/f"), faReadWrite, fsShareRead, fdOpenAlways));
  EXPECT_FALSE(Open(test_->Folder(), faRead, fsShareReadWrite));
  THandle created = Open(Path("new"), faReadWrite, fsShareRead, fdOpenAlways);
  EXPECT_TRUE(created);
  EXPECT_TRUE(FileExists(Disk(), Path("new")));
}

TEST_P(DiskTest, WriteLineSeekTruncateAndFlush) {
  const std::string path = Path("out");
  THandle h = Open(path, faReadWrite, fsShareRead, fdCreateAlways);
  ASSERT_TRUE(h);
  WriteTextLine(h, "first");
  WriteTextLine(h, "");
  WriteTextLine(h, "a longer third line");
  EXPECT_EQ(FilePosition(h), 30);
  ASSERT_EQ(h->Seek(9, TSeekFrom::Begin), 9);
  EXPECT_TRUE(TruncateHandle(h));
  EXPECT_TRUE(FileSeekEnd(h));
  EXPECT_TRUE(WriteRaw(h, "end"));
  EXPECT_TRUE(FlushHandle(h));
  CloseFileHandle(h);
  EXPECT_EQ(Get(path), "first\r\n\r\nend");

  THandle reader = Open(path, faRead, fsShareReadWrite);
  EXPECT_FALSE(WriteRaw(reader, "x")) << "a handle opened for reading does not write";
  EXPECT_FALSE(TruncateHandle(reader));
  std::string content;
  EXPECT_TRUE(ReadToEnd(reader, content));
  EXPECT_EQ(content, "first\r\n\r\nend");
  EXPECT_TRUE(FileAtEnd(reader));
}

TEST_P(DiskTest, ReplaceFileContentCarriesTheSharingToTheNewFile) {
  const std::string path = Put("state", "old");
  THandle h = Open(path, faReadWrite, fsShareRead);
  ASSERT_TRUE(h);

  // A replacement whose rename fails leaves file and handle as they were.
  FailOn(TDiskOp::Rename, path);
  const IFile* before = h.get();
  EXPECT_FALSE(ReplaceFileContent(Disk(), h, path, "lost", faReadWrite, fsShareRead));
  EXPECT_EQ(h.get(), before);
  EXPECT_EQ(Get(path), "old");
  EXPECT_EQ(Entries(), Names{"state"});
  NoFaults();

  ASSERT_TRUE(ReplaceFileContent(Disk(), h, path, "new", faReadWrite, fsShareRead));
  EXPECT_TRUE(h);
  EXPECT_EQ(Get(path), "new");
  EXPECT_FALSE(Open(path, faReadWrite, fsShareRead)) << "the new file is guarded";
  EXPECT_TRUE(Open(path, faRead, fsShareReadWrite));
  CloseFileHandle(h);
  EXPECT_TRUE(Open(path, faReadWrite, fsShareRead));
}

TEST_P(DiskTest, AHandleKeepsTheFileItOpenedWhenTheNameIsReplaced) {
  const std::string path = Put("page.htm", "old");
  THandle reader = Open(path, faRead, fsShareReadWrite);
  ASSERT_TRUE(reader);
  ASSERT_TRUE(WriteFileAtomic(Disk(), path, "new", false));
  std::string seen;
  ReadToEnd(reader, seen);
  EXPECT_EQ(seen, "old");
  std::string now;
  ASSERT_TRUE(ReadWholeFile(Disk(), path, now));
  EXPECT_EQ(now, "new");
}

// The writers of the program, each as a user meets it. `arm` switches the
// fault on just before the write; the result says whether the writer
// reported a failure.
struct TWriter {
  const char* name;
  bool durable;          // the new file is synced before the rename
  bool reportsFailure;   // the document's write-back is silent by design
  std::string written;   // the file's content after a successful write of "new"
  std::function<bool(IDisk&, const std::string& path, const std::function<void()>& arm)> write;
};

bool ThrowsCreateError(const std::string& path, const std::function<void()>& f) {
  try {
    f();
  } catch (const EVarnoError& e) {
    EXPECT_EQ(e.ClassName(), "EFCreateError");
    EXPECT_EQ(e.Message(), "Cannot create file " + path);
    return true;
  }
  return false;
}

std::string OpName(TDiskOp op) {
  switch (op) {
    case TDiskOp::Create: return "create";
    case TDiskOp::Write: return "write";
    case TDiskOp::Sync: return "sync";
    case TDiskOp::Rename: return "rename";
  }
  return "?";
}

const std::string kOldFile = "[S]\r\nk=old\r\n\r\n";

std::vector<TWriter> Writers() {
  return {
      {"WriteFileAtomic", true, true, "new",
       [](IDisk& disk, const std::string& path, const std::function<void()>& arm) {
         arm();
         return !WriteFileAtomic(disk, path, "new", true);
       }},
      {"WriteFileAtomic page", false, true, "new",
       [](IDisk& disk, const std::string& path, const std::function<void()>& arm) {
         arm();
         return !WriteFileAtomic(disk, path, "new", false);
       }},
      {"TAtomicFileWriter", false, true, "new\r\n",
       [](IDisk& disk, const std::string& path, const std::function<void()>& arm) {
         arm();
         return ThrowsCreateError(path, [&] {
           TAtomicFileWriter out(disk, path, false);
           out.Append("new");
           out.Commit();
         });
       }},
      {"TStringList::SaveToFile", true, true, "new\r\n",
       [](IDisk& disk, const std::string& path, const std::function<void()>& arm) {
         arm();
         return ThrowsCreateError(path, [&] { TStringList({"new"}).SaveToFile(disk, path, true); });
       }},
      {"TkvIniFile write-back", true, false, "[S]\r\nk=new\r\n\r\n",
       [](IDisk& disk, const std::string& path, const std::function<void()>& arm) {
         TkvIniFile ini(disk, path, false);
         ini.WriteString("S", "k", "new");
         arm();
         ini.UpdateFile();
         return false;
       }},
  };
}

TEST_P(DiskTest, EveryWriterLeavesTheOldFileWholeWhenAStepFails) {
  const std::string path = Path("state.ini");
  for (const TWriter& writer : Writers()) {
    for (const TDiskOp op : {TDiskOp::Create, TDiskOp::Write, TDiskOp::Sync, TDiskOp::Rename}) {
      SCOPED_TRACE(std::string(writer.name) + ", failing " + OpName(op));
      Put("state.ini", kOldFile);
      NoFaults();
      const bool reported = writer.write(Disk(), path, [&] { FailOn(op, path); });
      NoFaults();
      // A page is synced with the whole output later, so a failing sync
      // cannot stop its write.
      const bool fails = op != TDiskOp::Sync || writer.durable;
      EXPECT_EQ(Get(path), fails ? kOldFile : writer.written);
      EXPECT_EQ(reported, fails && writer.reportsFailure);
      EXPECT_EQ(Entries(), Names{"state.ini"}) << "no temporary file is left";
    }
  }
}

// A large page is handed to the disk while it is written, and the large file
// it replaces is let go of in the background: neither may change what the
// name shows, whether the write succeeds or fails.
TEST_P(DiskTest, ALargePageReplacesALargeFileWholeOrNotAtAll) {
  const std::string path = Path("svod7.htm");
  const std::string oldPage(9 << 20, 'o');
  const std::string line(1023, 'n');  // with CR LF, a kilobyte
  const int lines = 12 << 10;
  auto write = [&] {
    TAtomicFileWriter out(Disk(), path, false);
    for (int i = 0; i < lines; ++i) out.Append(line);
    out.Commit();
  };
  for (const TDiskOp op : {TDiskOp::Write, TDiskOp::Rename}) {
    SCOPED_TRACE("failing " + OpName(op));
    Put("svod7.htm", oldPage);
    FailOn(op, path);
    EXPECT_TRUE(ThrowsCreateError(path, write));
    NoFaults();
    EXPECT_TRUE(Get(path) == oldPage);
    EXPECT_EQ(Entries(), Names{"svod7.htm"}) << "no temporary file is left";
  }
  write();
  EXPECT_TRUE(SyncFileSystemOf(Disk(), test_->Folder()));
  const std::string page = Get(path);
  EXPECT_EQ(page.size(), size_t{lines} * 1025);
  EXPECT_TRUE(page.starts_with(line + "\r\n") && page.ends_with(line + "\r\n"));
  EXPECT_EQ(page.find('o'), std::string::npos);
}

TEST_P(DiskTest, PiecesGoIntoTheFileInTheirOrder) {
  // More pieces than one system call takes, empty ones among them, and one
  // larger than a block.
  std::vector<std::string> texts;
  for (int i = 0; i < 2500; ++i) texts.push_back(i % 7 == 0 ? "" : std::to_string(i) + ",");
  texts.push_back(std::string(100000, 'x'));
  std::vector<std::string_view> pieces(texts.begin(), texts.end());
  std::string joined;
  for (const std::string& t : texts) joined += t;
  const std::string path = Path("pieces.htm");
  const std::unique_ptr<IAtomicFile> file = Disk().BeginAtomicWrite(path, false);
  ASSERT_TRUE(file);
  ASSERT_TRUE(file->AppendPieces(pieces));
  ASSERT_TRUE(file->Append("end"));
  ASSERT_TRUE(file->Commit());
  EXPECT_EQ(Get(path), joined + "end");
}

TEST_P(DiskTest, ListShowsVisibleRegularFilesInByteOrder) {
  for (const char* name : {"b.GIF", "a.gif", ".hidden.gif", "Z.txt", "\xC0.gif", "c.gi"}) Put(name, "x");
  ForceDirs(Disk(), Path("folder.gif"));
  auto names = [&](const std::string& suffix) {
    Names out;
    for (const TDirEntry& e : ListFiles(Disk(), test_->Folder(), suffix)) out.push_back(e.name);
    return out;
  };
  EXPECT_EQ(names(""), (Names{"Z.txt", "a.gif", "b.GIF", "c.gi", "\xC0.gif"}));
  EXPECT_EQ(names(".gif"), (Names{"a.gif", "b.GIF", "\xC0.gif"}));
  EXPECT_TRUE(ListFiles(Disk(), Path("missing"), "").empty());
  // The names alone come as the listing gives them.
  EXPECT_EQ(Disk().ListNames(test_->Folder()), names(""));
  EXPECT_TRUE(Disk().ListNames(Path("missing")).empty());
}

TEST_P(DiskTest, CreateIfMissingNeverTouchesWhatIsThere) {
  const std::string path = Put("state.files", "[S]\r\nk=v\r\n");
  EXPECT_TRUE(CreateFileIfMissing(Disk(), path));
  EXPECT_EQ(Get(path), "[S]\r\nk=v\r\n");
  EXPECT_TRUE(CreateFileIfMissing(Disk(), Path("fresh")));
  EXPECT_EQ(Get(Path("fresh")), "");
  EXPECT_FALSE(CreateFileIfMissing(Disk(), Path("missing/fresh")));
  EXPECT_FALSE(CreateFileIfMissing(Disk(), test_->Folder()));
  EXPECT_TRUE(DeleteFileAt(Disk(), Path("fresh")));
  EXPECT_FALSE(DeleteFileAt(Disk(), Path("fresh")));
  EXPECT_EQ(Entries(), Names{"state.files"});
}

TEST_P(DiskTest, SyncReachesTheFileSystemOfAFolderAFileOrANewName) {
  const std::string file = Put("page.htm", "x");
  EXPECT_TRUE(SyncFileSystemOf(Disk(), test_->Folder()));
  EXPECT_TRUE(SyncFileSystemOf(Disk(), file));
  EXPECT_TRUE(SyncFileSystemOf(Disk(), Path("not-yet-written.htm")));
  // Pages written without a sync, one of them gone again before the sync,
  // and more of them than are synced one by one.
  for (const int pages : {3, 600}) {
    for (int i = 0; i < pages; ++i) ASSERT_TRUE(WriteFileAtomic(Disk(), Path(std::to_string(i) + ".htm"), "page", false));
    EXPECT_TRUE(DeleteFileAt(Disk(), Path("1.htm")));
    EXPECT_TRUE(SyncFileSystemOf(Disk(), test_->Folder()));
    EXPECT_EQ(Get(Path("2.htm")), "page");
  }
}

INSTANTIATE_TEST_SUITE_P(Disks, DiskTest, ::testing::Values("Real", "Memory"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// ---- The in-memory disk's own faults and clock ----------------------------------

TEST(MemoryDisk, AFullDiskFailsEveryWriterAndKeepsTheOldFile) {
  for (const TWriter& writer : Writers()) {
    SCOPED_TRACE(writer.name);
    TMemoryDisk disk;
    disk.AddFile("/site/state.ini", kOldFile);
    const bool reported = writer.write(disk, "/site/state.ini", [&] { disk.SetFreeBytes(2); });
    EXPECT_EQ(disk.FileContent("/site/state.ini"), kOldFile);
    EXPECT_EQ(reported, writer.reportsFailure);
    EXPECT_EQ(disk.Names("/site"), Names{"state.ini"});
  }
}

TEST(MemoryDisk, AFullDiskWritesWhatFitsAndRemovedFilesGiveTheirBytesBack) {
  TMemoryDisk disk;
  disk.AddFile("/site/old.htm", std::string(10, 'o'));
  disk.SetFreeBytes(4);
  THandle log = OpenFileHandle(disk, "/site/varno_w.log", faReadWrite, fsShareReadWrite, fdOpenAlways, true);
  ASSERT_TRUE(log);
  EXPECT_FALSE(WriteRaw(log, "0123456789"));
  EXPECT_EQ(disk.FileContent("/site/varno_w.log"), "0123");
  ASSERT_TRUE(DeleteFileAt(disk, "/site/old.htm"));
  EXPECT_TRUE(WriteRaw(log, "456789"));
  EXPECT_EQ(disk.FileContent("/site/varno_w.log"), "0123456789");
}

TEST(MemoryDisk, EveryChangeAdvancesTheLastWriteTime) {
  TMemoryDisk disk;
  disk.AddFile("/in/a", "1");
  disk.AddFile("/in/b", "1");
  auto times = [&] {
    std::vector<int64_t> out;
    for (const TDirEntry& e : ListFiles(disk, "/in", "")) out.push_back(e.mtimeSec);
    return out;
  };
  const std::vector<int64_t> first = times();
  ASSERT_LT(first[0], first[1]);
  ASSERT_TRUE(WriteFileAtomic(disk, "/in/a", "2", true));
  const std::vector<int64_t> second = times();
  EXPECT_GT(second[0], first[1]);
  EXPECT_EQ(second[1], first[1]);
  EXPECT_EQ(disk.Stat("/in/a").mtimeSec, second[0]);
}

}  // namespace
