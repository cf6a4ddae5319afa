// TAtomicFileWriter: a file written line by line replaces its path only when
// committed, and leaves nothing behind when it is not.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "storage/Errors.h"
#include "storage/kvFileUtils.h"
#include "tests/ScratchDirTest.h"

namespace fs = std::filesystem;

namespace {

class AtomicWriterTest : public ScratchDirTest {
 protected:
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(ProgramName(e.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
  }

  // Runs f, which must throw EFCreateError naming path and the cause.
  template <typename F>
  static void ExpectCreateError(const std::string& path, const std::string& cause, F&& f) {
    try {
      f();
      ADD_FAILURE() << "no error";
    } catch (const EVarnoError& e) {
      EXPECT_EQ(e.ClassName(), "EFCreateError");
      EXPECT_EQ(e.Message(), "Cannot create file " + path + ": " + cause);
    }
  }

};

using Names = std::vector<std::string>;

TEST_F(AtomicWriterTest, CommitReplacesTheFileWhichKeepsItsOldContentUntilThen) {
  SKIP_UNLESS_POSIX("the new file keeps the old one's permission bits");
  const std::string path = Write("page.htm", "old");
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  for (const bool durable : {false, true}) {
    SCOPED_TRACE(durable);
    TAtomicFileWriter out(RealDisk(), path, durable);
    out.Append("first");
    out.Append("");
    // More than one buffer's worth, so part of it is on disk before Commit.
    const std::string longLine(300 * 1024, 'x');
    out.Append(longLine);
    out.Append("last");
    EXPECT_EQ(Read(path), "old");
    EXPECT_EQ(Entries().size(), 2u);  // page.htm and the new file beside it
    out.Commit();
    EXPECT_EQ(Read(path), "first\r\n\r\n" + longLine + "\r\nlast\r\n");
    EXPECT_EQ(Entries(), Names{"page.htm"});
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    Write("page.htm", "old");
  }
}

// A page of several buffers' worth whose last line tells the time it was made.
std::vector<std::string> PageLines(const std::string& time) {
  std::vector<std::string> lines;
  for (int i = 0; i < 2000; ++i) lines.push_back("<tr><td>row " + std::to_string(i) + "</td></tr>" + std::string(300, 'r'));
  lines.push_back("made at " + time);
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The end of a page is the same when it differs at most in digits.
bool SameButDigits(std::string_view a, std::string_view b) {
  auto strip = [](std::string_view t) {
    std::string s;
    for (char c : t)
      if (c < '0' || c > '9') s += c;
    return s;
  };
  return strip(a) == strip(b);
}

// Writes lines through a writer that keeps what is the same; true when kept.
bool WriteKeepingSame(const std::string& path, const std::vector<std::string>& lines,
                      TAtomicFileWriter::TSameEnd sameEnd) {
  TAtomicFileWriter out = TAtomicFileWriter::KeepingSame(RealDisk(), path, sameEnd);
  for (const std::string& line : lines) out.Append(line);
  out.Commit();
  return out.Kept();
}

TEST_F(AtomicWriterTest, AWriterKeepingSameLeavesAFileThatComesOutAsItWas) {
  const std::string path = Write("page.htm", Joined(PageLines("10:00")));
  const auto inode = [&] {
    struct stat st{};
    stat(path.c_str(), &st);
    return st.st_ino;
  };
  const ino_t before = inode();
  EXPECT_TRUE(WriteKeepingSame(path, PageLines("10:00"), nullptr));
  EXPECT_TRUE(WriteKeepingSame(path, PageLines("11:30"), SameButDigits));  // its end judged by the caller
  EXPECT_EQ(inode(), before);
  EXPECT_EQ(Read(path), Joined(PageLines("10:00")));
  EXPECT_EQ(Entries(), Names{"page.htm"});
}

TEST_F(AtomicWriterTest, AWriterKeepingSameWritesTheNewFileWhereverTheyPart) {
  const std::vector<std::string> old = PageLines("10:00");
  auto changed = [&](size_t line, const std::string& text) {
    std::vector<std::string> lines = old;
    lines[line] = text;
    return lines;
  };
  std::vector<std::string> longer = old, shorter = old;
  longer.push_back("one more line");
  shorter.pop_back();
  const struct {
    const char* where;
    std::vector<std::string> lines;
    TAtomicFileWriter::TSameEnd sameEnd;
  } cases[] = {
      {"first byte", changed(0, "x"), nullptr},
      {"past the first buffer", changed(1500, "changed"), nullptr},
      {"in the end", changed(1995, "changed"), SameButDigits},
      {"time, compared exactly", PageLines("11:30"), nullptr},
      {"longer", longer, nullptr},
      {"shorter", shorter, nullptr},
      {"empty", {}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    const std::string path = Write("page.htm", Joined(old));
    EXPECT_FALSE(WriteKeepingSame(path, c.lines, c.sameEnd));
    EXPECT_EQ(Read(path), Joined(c.lines));
    EXPECT_EQ(Entries(), Names{"page.htm"});
  }
  EXPECT_FALSE(WriteKeepingSame(Path("new.htm"), old, nullptr));
  EXPECT_EQ(Read(Path("new.htm")), Joined(old));
}

TEST_F(AtomicWriterTest, NoLinesGiveAnEmptyFileAndALinkIsReplacedNeverFollowed) {
  SKIP_UNLESS_POSIX("a symbolic link made by an ordinary account");
  const std::string target = Write("target.htm", "old");
  fs::create_symlink(target, Path("link.htm"));
  {
    TAtomicFileWriter out(RealDisk(), Path("link.htm"), false);
    out.Commit();
  }
  EXPECT_FALSE(fs::is_symlink(Path("link.htm")));
  EXPECT_EQ(Read(Path("link.htm")), "");
  EXPECT_EQ(Read(target), "old");
  EXPECT_EQ(Entries(), (Names{"link.htm", "target.htm"}));
}

TEST_F(AtomicWriterTest, AWriterDroppedWithoutCommitLeavesTheFileAsItWas) {
  const std::string path = Write("page.htm", "old");
  {
    TAtomicFileWriter out(RealDisk(), path, false);
    out.Append(std::string(300 * 1024, 'x'));
  }
  {
    TAtomicFileWriter fresh(RealDisk(), Path("fresh.htm"), false);
    fresh.Append("never committed");
  }
  EXPECT_EQ(Read(path), "old");
  EXPECT_EQ(Entries(), Names{"page.htm"});
}

TEST_F(AtomicWriterTest, AFileThatCannotBeCreatedFailsWithTheCreateError) {
  const std::string inMissingFolder = Path("missing/page.htm");
  ExpectCreateError(inMissingFolder, "No such file or directory; create the folder " + Path("missing"),
                    [&] { TAtomicFileWriter out(RealDisk(), inMissingFolder, false); });

  // A handle on the page that lets others only read does not stop the
  // replacement: a reader must not be able to block a run.
  const std::string held = Write("held.htm", "old");
  THandle h = OpenFileHandle(RealDisk(), held, faRead, fsShareRead, fdOpenExisting);
  ASSERT_TRUE(h);
  {
    TAtomicFileWriter out(RealDisk(), held, false);
    out.Append("new");
    out.Commit();
  }
  CloseFileHandle(h);
  EXPECT_EQ(Read(held), "new\r\n");

  // The folder is a name that a file cannot replace.
  fs::create_directory(Path("folder.htm"));
  ExpectCreateError(Path("folder.htm"), "Is a directory", [&] {
    TAtomicFileWriter out(RealDisk(), Path("folder.htm"), false);
    out.Append("x");
    out.Commit();
  });
  EXPECT_EQ(Entries(), (Names{"folder.htm", "held.htm"}));
}

// A file size limit stands in for a full disk: the write that crosses it fails.
TEST_F(AtomicWriterTest, AFailedWriteThrowsAndRemovesTheUnfinishedFile) {
  SKIP_UNLESS_POSIX("a process's file size limit stands for the full disk");
  const std::string path = Write("page.htm", "old");
  ExpectCreateError(path, "File too large", [&] {
    TFileSizeLimit limit(64 * 1024);
    ASSERT_TRUE(limit.Ok());
    TAtomicFileWriter out(RealDisk(), path, false);
    for (int i = 0; i < 1000; ++i) out.Append(std::string(1000, 'x'));
    out.Commit();
  });
  EXPECT_EQ(Read(path), "old");
  EXPECT_EQ(Entries(), Names{"page.htm"});
}

}  // namespace
