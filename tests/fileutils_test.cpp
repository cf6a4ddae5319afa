/*
 * Tests the file helpers on the real disk, inside the folder that ScratchDirTest provides. They
 * cover line reading across CR, LF and CR LF, reads that cross a 100-byte chunk edge, atomic
 * replacement, whole-file reads, file listing, folder creation and the path string helpers. Write
 * creates a file in that folder and returns its path, which each test then opens or passes on.
 * ReadLines is the shared path for line tests: it opens the file read-only and calls ReadTextLine
 * until FileAtEnd says the file is used up.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "storage/StringList.h"
#include "storage/kvFileUtils.h"
#include "tests/ScratchDirTest.h"

namespace fs = std::filesystem;

namespace {

class FileUtilsTest : public ScratchDirTest {
 protected:
  // Every line of the file through ReadTextLine, until FileAtEnd.
  std::vector<std::string> ReadLines(const std::string& content) const {
    const std::string path = Write("lines.txt", content);
    THandle h = OpenFileHandle(RealDisk(), path, faRead, fsShareReadWrite, fdOpenExisting);
    EXPECT_TRUE(h);
    std::vector<std::string> lines;
    while (!FileAtEnd(h)) lines.push_back(ReadTextLine(h));
    return lines;
  }
};

using Lines = std::vector<std::string>;

// CR LF counts as one line end, and a lone CR or a lone LF each count as one; LF followed by CR
// counts as two. A final line end adds no empty last line, yet "\r\n" alone still gives one empty
// line. NUL bytes stay inside their line, so lines are cut by length rather than as C strings.
TEST_F(FileUtilsTest, ReadTextLineEndsLinesAtCrLfLoneCrAndLoneLf) {
  const struct {
    std::string content;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"ab\r\ncd", {"ab", "cd"}},
      {"ab\r\ncd\r\n", {"ab", "cd"}},  // a final line end makes no empty line
      {"ab\ncd\n", {"ab", "cd"}},
      {"ab\rcd\r", {"ab", "cd"}},
      {"ab\r\rcd", {"ab", "", "cd"}},
      {"ab\n\ncd", {"ab", "", "cd"}},
      {"ab\n\rcd", {"ab", "", "cd"}},  // LF then CR are two line ends
      {"a\r\n\rb\n\r\nc", {"a", "", "b", "", "c"}},
      {"\r\n", {""}},
      {std::string("a\0b\nc", 5), {std::string("a\0b", 3), "c"}},
  };
  for (const auto& c : cases) {
    // PrintToString escapes CR, LF and NUL, so a failing case shows the bytes it was given.
    EXPECT_EQ(ReadLines(c.content), c.lines) << "content: " << ::testing::PrintToString(c.content);
  }
}

TEST_F(FileUtilsTest, EmptyFileIsAtEndAndReadsAsEmptyText) {
  THandle h = OpenFileHandle(RealDisk(), Write("empty", ""), faRead, fsShareReadWrite, fdOpenExisting);
  ASSERT_TRUE(h);
  // An empty file is at its end before any read, and a read there gives empty text rather than
  // failing.
  EXPECT_TRUE(FileAtEnd(h));
  EXPECT_EQ(ReadTextLine(h), "");
  CloseFileHandle(h);
  // After CloseFileHandle the handle tests false, and both calls still work on it: FileAtEnd
  // reports true and ReadTextLine gives empty text.
  EXPECT_FALSE(h);
  EXPECT_TRUE(FileAtEnd(h)) << "no file is at its end";
  EXPECT_EQ(ReadTextLine(h), "");
}

TEST_F(FileUtilsTest, ReadTextLineJoinsChunksAndHandlesLineEndsAtTheChunkEdge) {
  // The lengths 99, 100 and 250 put line ends on both sides of the 100-byte chunk edge, and 250
  // spans more than two chunks.
  const std::string l99(99, 'a'), l100(100, 'b'), l250(250, 'c');
  // CR as the 100th byte with its LF as the first byte of the next chunk.
  EXPECT_EQ(ReadLines(l99 + "\r\n" + "x"), (Lines{l99, "x"}));
  // CR as the 100th byte followed by text: the position stays right after it.
  {
    const std::string path = Write("edge", l99 + "\r" + "next");
    THandle h = OpenFileHandle(RealDisk(), path, faRead, fsShareReadWrite, fdOpenExisting);
    EXPECT_EQ(ReadTextLine(h), l99);
    // Position 100 is just past the CR, so looking ahead for an LF in the next chunk did not
    // consume the 'n' of "next".
    EXPECT_EQ(FilePosition(h), 100);
    EXPECT_EQ(ReadTextLine(h), "next");
  }
  // Here the first line's CR LF falls at bytes 101 and 102, just past the first chunk.
  EXPECT_EQ(ReadLines(l100 + "\r\n" + l250 + "\n" + l99), (Lines{l100, l250, l99}));
  EXPECT_EQ(ReadLines(l250), (Lines{l250}));
}

TEST_F(FileUtilsTest, ReadTextLineAgreesWithTheWholeTextSplitter) {
  // Random texts rich in line ends of every kind, checked against the string
  // list's cutting (same rule), so every chunk-edge position is met.
  std::mt19937 random(12345);
  // CR and LF are listed twice, so they come up twice as often as 'a', 'b' or '='; the fixed seed
  // makes every round repeatable.
  const char alphabet[] = {'a', 'b', '\r', '\n', '\r', '\n', '='};
  for (int round = 0; round < 60; ++round) {
    std::string content;
    const int size = static_cast<int>(random() % 700);
    // Each text holds up to 699 bytes, with about one byte in four drawn from the alphabet and the
    // rest 'x'.
    for (int i = 0; i < size; ++i) content += (random() % 4 == 0) ? alphabet[random() % 7] : 'x';
    TStringList expected;
    // TStringList::SetText cuts the whole text at once by the same line-end rule, which makes it
    // the reference for the chunked reader.
    expected.SetText(content);
    EXPECT_EQ(ReadLines(content), expected.Lines()) << ::testing::PrintToString(content);
  }
}

TEST_F(FileUtilsTest, WriteFileAtomicKeepsPermissionsReplacesLinksAndLeavesNoTemporaryFile) {
  SKIP_UNLESS_POSIX("permission bits and symbolic links");
  const std::string path = Write("page.htm", "old");
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(WriteFileAtomic(RealDisk(), path, "new content"));
  EXPECT_EQ(Read(path), "new content");
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  // A link at the name is replaced by the new file; what it pointed to stays.
  fs::create_symlink(path, Path("link.htm"));
  // Writing under the link's name replaces the link itself with a regular file, while its target
  // keeps "new content".
  ASSERT_TRUE(WriteFileAtomic(RealDisk(), Path("link.htm"), "instead of the link"));
  EXPECT_FALSE(fs::is_symlink(Path("link.htm")));
  EXPECT_EQ(Read(Path("link.htm")), "instead of the link");
  EXPECT_EQ(Read(path), "new content");

  EXPECT_TRUE(WriteFileAtomic(RealDisk(), Path("fresh.htm"), "x"));
  // Three entries remain, so no temporary file is left behind after the three writes.
  EXPECT_EQ(EntriesInDir(), 3u);  // page.htm, link.htm, fresh.htm: no temporary left
  // A missing parent folder makes WriteFileAtomic return false; it does not create folders.
  EXPECT_FALSE(WriteFileAtomic(RealDisk(), Path("missing/dir/f"), "x"));
}

TEST_F(FileUtilsTest, ReadWholeFileReadsOnlyRegularFilesAndNeverWaitsOnAPipe) {
  std::string content;
  // The NUL in the middle comes back intact, so the whole file is read by size.
  ASSERT_TRUE(ReadWholeFile(RealDisk(), Write("a", std::string("x\0y", 3)), content));
  EXPECT_EQ(content, std::string("x\0y", 3));
  if (kPosixSystem) {
    // A named pipe (Windows has none in a folder).
    ASSERT_TRUE(MakeFifo(Path("pipe")));
    // A named pipe is refused rather than opened, since reading one would block the test with no
    // writer.
    EXPECT_FALSE(ReadWholeFile(RealDisk(), Path("pipe"), content));
  }
  EXPECT_FALSE(ReadWholeFile(RealDisk(), dir_, content));
  EXPECT_FALSE(ReadWholeFile(RealDisk(), Path("missing"), content));
}

TEST_F(FileUtilsTest, ListFilesCountsLinksToRegularFilesOnly) {
  SKIP_UNLESS_POSIX("symbolic links made by an ordinary account");
  Write("report", "x");
  fs::create_directory(Path("folder"));
  fs::create_symlink(Path("report"), Path("link to report"));
  fs::create_symlink(Path("folder"), Path("link to folder"));
  fs::create_symlink(Path("missing"), Path("dangling"));
  std::vector<std::string> names;
  for (const TDirEntry& e : ListFiles(RealDisk(), dir_)) names.push_back(e.name);
  // The folder, the link to the folder and the dangling link are all left out. Only regular files
  // and links that resolve to one are listed, in this order.
  EXPECT_EQ(names, (Lines{"link to report", "report"}));
  EXPECT_EQ(RealDisk().ListNames(dir_), names);
}

TEST_F(FileUtilsTest, ForceDirsCreatesMissingFoldersTopDown) {
  // A trailing slash is accepted, and both levels are created.
  ForceDirs(RealDisk(), Path("one/two/"));
  EXPECT_TRUE(DirExists(RealDisk(), Path("one")));
  EXPECT_TRUE(DirExists(RealDisk(), Path("one/two")));
  // Each call here must return quietly: an existing path, an empty path, and a path through a
  // regular file.
  ForceDirs(RealDisk(), Path("one/two"));  // existing: nothing to do
  ForceDirs(RealDisk(), "");
  Write("file", "");
  ForceDirs(RealDisk(), Path("file/below"));  // a file in the way: ignored
  EXPECT_FALSE(DirExists(RealDisk(), Path("file/below")));
  EXPECT_TRUE(DirExists(RealDisk(), dir_));
  EXPECT_FALSE(DirExists(RealDisk(), Path("file")));
  EXPECT_FALSE(DirExists(RealDisk(), Path("missing")));
}

TEST(FilePaths, AddBackslashExtractPathAndName) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"/data/web", "/data/web/"}, {"/data/web/", "/data/web/"}, {"", ""}, {"\"/my dir\"", "/my dir/"}, {"\"\"", ""},
  };
  // AddBackslash strips surrounding double quotes and then appends '/' only when it is missing.
  // Empty text, and text that was only quotes, stay empty rather than becoming "/".
  for (const auto& c : cases) EXPECT_EQ(AddBackslash(c.in), c.out) << c.in;
  // ExtractFilePath keeps the trailing slash, and a name with no folder gives empty text.
  EXPECT_EQ(ExtractFilePath("/a/b/c.ini"), "/a/b/");
  EXPECT_EQ(ExtractFileName("/a/b/c.ini"), "c.ini");
  EXPECT_EQ(ExtractFilePath("c.ini"), "");
}

}  // namespace
