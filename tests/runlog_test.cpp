/*
 * Tests TRunLog against a real folder or an in-memory disk. The first line of a run writes an open
 * marker, and Write2Log with empty text writes the closed marker. Each entry starts with a
 * "dd.mm.yyyy hh:mm:ss " stamp and ends in CR LF, and a second text stands on its own unstamped
 * line. Messages() reads the file back with the stamps cut off, so the tests compare entries
 * without depending on the clock. TearDown gives the owner back every permission before removing
 * the folder, because one test takes away its write bit.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/RunLog.h"
#include "platform/MemoryDisk.h"
#include "storage/kvFileUtils.h"
#include "tests/SystemSupport.h"

namespace fs = std::filesystem;

namespace {

// "dd.mm.yyyy hh:mm:ss " at the start of the line.
bool HasTimestamp(const std::string& line) {
  // The pattern is 20 characters long, the stamp plus its space, which is why Messages cuts 20
  // characters from a stamped line.
  const std::string pattern = "99.99.9999 99:99:99 ";
  if (line.size() < pattern.size()) return false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const bool ok = pattern[i] == '9' ? (line[i] >= '0' && line[i] <= '9') : line[i] == pattern[i];
    if (!ok) return false;
  }
  return true;
}

class RunLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeScratchFolder("runlog_");
    ASSERT_FALSE(dir_.empty());
    logPath_ = (fs::path(dir_) / "varno_w.log").string();
  }
  void TearDown() override {
    // Without restoring the owner's permissions, remove_all could not delete inside the folder
    // left read-only by UnwritableFolderIsLikeLoggingOff.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }

  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  // The lines of the log with their timestamps cut off; a line without a
  // timestamp (the continuation of a multi-line entry) comes with a "+" in
  // front. The text must end with CR LF.
  std::vector<std::string> Messages() const {
    const std::string text = Read(logPath_);
    EXPECT_TRUE(text.empty() || (text.size() >= 2 && text.substr(text.size() - 2) == "\r\n"));
    std::vector<std::string> messages;
    size_t start = 0;
    while (start < text.size()) {
      const size_t end = text.find("\r\n", start);
      const std::string line = text.substr(start, end - start);
      // For example, "09.03.2024 23:59:58 first" becomes "first", and an unstamped line "x"
      // becomes "+x".
      messages.push_back(HasTimestamp(line) ? line.substr(20) : "+" + line);
      start = end + 2;
    }
    return messages;
  }

  std::string dir_;
  std::string logPath_;
};

using Lines = std::vector<std::string>;

// The second run appends to the first run's file rather than truncating it, each run framed by its
// own pair of markers.
TEST_F(RunLogTest, TwoRunsLeaveTwoOpenClosedPairsInOrder) {
  {
    TRunLog run1(RealDisk(), RealClock(), logPath_);
    run1.Write2Log("Start Process..");
    run1.Write2Log("");
  }
  {
    TRunLog run2(RealDisk(), RealClock(), logPath_);
    run2.Write2Log("Files not changed.");
    run2.Write2Log("");
  }
  EXPECT_EQ(Messages(), (Lines{"--- LOG File is open", "Start Process..", "--- LOG File is closed",
                                  "--- LOG File is open", "Files not changed.", "--- LOG File is closed"}));
}

TEST_F(RunLogTest, ClosingCallOnAClosedLogStillWritesBothMarkers) {
  TRunLog log(RealDisk(), RealClock(), logPath_);
  log.Write2Log("");
  EXPECT_EQ(Messages(), (Lines{"--- LOG File is open", "--- LOG File is closed"}));
}

// After the closing call, the next line writes a fresh open marker; ending a run without a closing
// call writes no closed marker.
TEST_F(RunLogTest, LineAfterACloseReopensTheLog) {
  {
    TRunLog log(RealDisk(), RealClock(), logPath_);
    log.Write2Log("first");
    log.Write2Log("");
    log.Write2Log("second");
  }  // ending without a close writes no marker
  EXPECT_EQ(Messages(),
            (Lines{"--- LOG File is open", "first", "--- LOG File is closed", "--- LOG File is open", "second"}));
}

TEST_F(RunLogTest, EntriesAreAppendedAfterWhatOthersWroteMeanwhile) {
  TRunLog log(RealDisk(), RealClock(), logPath_);
  log.Write2Log("mine 1");
  // Another writer appends while the log is open (the log shares reading and writing).
  THandle other = OpenFileHandle(RealDisk(), logPath_, faReadWrite, fsShareReadWrite, fdOpenExisting);
  ASSERT_TRUE(other);
  FileSeekEnd(other);
  WriteRaw(other, "01.01.2000 00:00:00 theirs\r\n");
  CloseFileHandle(other);
  // The two-text form writes the heading with a stamp and the message on the following line
  // without one, shown here as "+Cannot open file x".
  log.Write2Log("PrgError:<EInOutError>  v.1.07.0, ProcName:Start, Message:", "Cannot open file x");
  log.Write2Log("");
  EXPECT_EQ(Messages(), (Lines{"--- LOG File is open", "mine 1", "theirs",
                                  "PrgError:<EInOutError>  v.1.07.0, ProcName:Start, Message:",
                                  "+Cannot open file x", "--- LOG File is closed"}))
      << "the error entry stands on two lines";
}

// Control characters are written as \x and two uppercase hex digits, e.g. LF as \x0A, so text
// cannot start a line that looks like a stamped entry.
TEST_F(RunLogTest, ControlCharactersOfATextAreShownSoALineIsOneEntry) {
  TRunLog log(RealDisk(), RealClock(), logPath_);
  log.Write2Log("Read data from file a\n01.01.2026 00:00:00 PrgError:<EFake>\r\tb");
  log.Write2Log("PrgError:<E> heading", "message\nforged");
  log.Write2Log("");
  EXPECT_EQ(Messages(), (Lines{"--- LOG File is open",
                                  "Read data from file a\\x0A01.01.2026 00:00:00 PrgError:<EFake>\\x0D\\x09b",
                                  "PrgError:<E> heading", "+message\\x0Aforged", "--- LOG File is closed"}));
}

// The stamp is taken from the clock at each write: the closed marker carries the time of the
// closing call, not of the open.
TEST(RunLog, EachLineCarriesTheClocksDateAndTime) {
  TMemoryDisk disk;
  TFixedClock clock({2024, 3, 9, 23, 59, 58});
  TRunLog log(disk, clock, "/varno_w.log");
  log.Write2Log("Start Process..");
  clock.Set({2024, 3, 10, 0, 0, 1});
  log.Write2Log("");
  EXPECT_EQ(disk.FileContent("/varno_w.log"),
            "09.03.2024 23:59:58 --- LOG File is open\r\n"
            "09.03.2024 23:59:58 Start Process..\r\n"
            "10.03.2024 00:00:01 --- LOG File is closed\r\n");
}

// Once opening fails, the log stays silent for the rest of the run, even after the folder appears.
TEST_F(RunLogTest, LogThatCannotBeOpenedStaysSilentForTheRun) {
  const std::string missingFolder = (fs::path(dir_) / "missing").string();
  logPath_ = missingFolder + "/varno_w.log";
  TRunLog log(RealDisk(), RealClock(), logPath_);
  log.Write2Log("lost");
  fs::create_directory(missingFolder);
  log.Write2Log("still lost: no second attempt in this run");
  log.Write2Log("");
  log.Write2Log("nor after the closing call");
  EXPECT_FALSE(fs::exists(logPath_));
}

TEST_F(RunLogTest, LogPathThatIsNoRegularFileIsNeverWrittenTo) {
  SKIP_UNLESS_POSIX("a named pipe in a folder");
  ASSERT_TRUE(MakeFifo(logPath_));
  TRunLog log(RealDisk(), RealClock(), logPath_);
  // 2000 lines of 100 bytes, about 200 KB, are more than a pipe with no reader can hold, so the
  // test would hang if the log wrote into the pipe.
  for (int i = 0; i < 2000; ++i) log.Write2Log(std::string(100, 'x'));  // would fill a pipe and block
  log.Write2Log("");
  SUCCEED();
}

TEST_F(RunLogTest, UnwritableFolderIsLikeLoggingOff) {
  SKIP_UNLESS_POSIX("a folder's write permission bit");
  if (RunningAsRoot()) GTEST_SKIP() << "root writes into any folder";
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  TRunLog log(RealDisk(), RealClock(), logPath_);
  log.Write2Log("Start Process..");
  log.Write2Log("");
  EXPECT_FALSE(fs::exists(logPath_));
}

}  // namespace
