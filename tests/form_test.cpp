// The main window: its creation, the fixed sequence of a run with its exit
// statuses, and the last-resort error handler.
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/Form.h"
#include "storage/Errors.h"
#include "tests/ShellTestSupport.h"

namespace {

// "dd.mm.yyyy hh:mm:ss " at the start of line.
bool StartsWithTimestamp(const std::string& line) {
  const std::string pattern = "00.00.0000 00:00:00 ";
  if (line.size() < pattern.size()) return false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const bool digit = line[i] >= '0' && line[i] <= '9';
    if (pattern[i] == '0' ? !digit : line[i] != pattern[i]) return false;
  }
  return true;
}

// The log's lines (CR LF ended) with the timestamp of each stamped line
// replaced by "T ".
std::vector<std::string> LogLines(const std::string& log) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = log.find("\r\n", start)) != std::string::npos; start = end + 2) {
    const std::string line = log.substr(start, end - start);
    lines.push_back(StartsWithTimestamp(line) ? "T " + line.substr(20) : line);
  }
  if (start != log.size()) lines.push_back("unended:" + log.substr(start));
  return lines;
}

class FormTest : public ::testing::Test {
 protected:
  FormTest() : form(RealDisk(), RealClock(), dir / "varno_w", {}) {
    auto fake = std::make_unique<TNullPlatform>();
    platform = fake.get();
    pending = std::move(fake);
  }
  int Run() { return form.Run(std::move(pending)); }
  // Complete settings of this version with the given log switch.
  void CompleteSettings(int testMode) {
    MakeSupportFiles(dir.Path());
    WriteFile(dir / "varno_w.ini",
              CrLfLines({"[ABOUT]", "Version=v.1.07", "[HIDDEN]", "TestMode=" + std::to_string(testMode)}));
  }
  std::string Log() const { return ReadFile(dir / "varno_w.log"); }

  TTempDir dir;
  TForm1 form;
  TNullPlatform* platform = nullptr;
  std::unique_ptr<IPlatform> pending;
};

TEST_F(FormTest, CreationSetsCaptionLogPathAndTheHiddenProgressBar) {
  EXPECT_EQ(form.Caption(), "Varno WWW (Kestrin to HTML converter)  v.1.07 .0 ");
  EXPECT_EQ(form.LogFileName(), dir / "varno_w.log");
  EXPECT_EQ(form.SettingsPath(), dir / "varno_w.ini");
  EXPECT_EQ(form.StateFilePath(), dir / "varno_w.files");
  EXPECT_EQ(form.ProcName(), "Start");
  const TkvProgress& p = form.Progress();
  EXPECT_FALSE(p.Visible());
  EXPECT_EQ(p.Min(), 0);
  EXPECT_EQ(p.Max(), 100);
  EXPECT_EQ(p.Position(), 50);
  EXPECT_EQ(p.ProgressColor(), clBlue);
  EXPECT_EQ(p.Color(), clWhite);
  EXPECT_EQ(p.BorderStyle(), bsDeep);
  EXPECT_EQ(p.TextAlign(), taFlat);
  EXPECT_EQ(p.Text(), "123");
  EXPECT_EQ(p.Width(), 421);
  EXPECT_EQ(p.Height(), 32);
}

TEST_F(FormTest, RunEndedByTheStartUpChecksExitsWithTwo) {
  EXPECT_EQ(Run(), kExitSetupEnded);
  EXPECT_TRUE(platform->Closed);
  EXPECT_EQ(platform->Pauses, (std::vector<int>{300, 300, 300}));
  EXPECT_TRUE(Exists(dir / "varno_w.ini"));
  EXPECT_FALSE(Exists(dir / "varno_w.log"));
}

TEST_F(FormTest, CompleteRunConvertsAndExitsWithZero) {
  CompleteSettings(1);
  EXPECT_EQ(Run(), kExitConverted);
  EXPECT_TRUE(platform->Closed);
  EXPECT_TRUE(platform->Exceptions.empty());
  // The log is opened by the run and closed at its end.
  const std::string log = Log();
  EXPECT_NE(log.find("--- LOG File is open\r\n"), std::string::npos);
  EXPECT_NE(log.find(" Start Process..\r\n"), std::string::npos);
  EXPECT_TRUE(log.size() >= 24 && log.substr(log.size() - 24) == "--- LOG File is closed\r\n") << log;
}

TEST_F(FormTest, FailedChecksWithTestModeStillLeaveAnOpenClosedPair) {
  CompleteSettings(1);
  std::filesystem::remove(dir / "varno_BASE/SMART");
  EXPECT_EQ(Run(), kExitSetupEnded);
  EXPECT_EQ(LogLines(Log()), (std::vector<std::string>{"T --- LOG File is open", "T --- LOG File is closed"}));
}

TEST_F(FormTest, CompleteRunWithoutTestModeLeavesNoLog) {
  CompleteSettings(0);
  EXPECT_EQ(Run(), kExitConverted);
  EXPECT_FALSE(Exists(dir / "varno_w.log"));
}

TEST_F(FormTest, ErrorInTheRunIsLoggedShownAndEndsWithOne) {
  CompleteSettings(1);
  platform->Window = true;
  platform->OnProcessMessages = [] { throw EFCreateError("/www/configs/sort2.htm"); };
  EXPECT_EQ(Run(), kExitErrorHandled);
  // The window's box names the version and the step, as the log does.
  const std::string shown = " v.1.07.0, ProcName:ReadSetup, Message:\r\nCannot create file /www/configs/sort2.htm";
  EXPECT_EQ(platform->Exceptions, (std::vector<std::string>{shown}));
  EXPECT_TRUE(platform->Closed);
  // One entry over two lines, then the closing marker, nothing after it.
  EXPECT_EQ(LogLines(Log()), (std::vector<std::string>{
                                 "T --- LOG File is open",
                                 "T PrgError:<EFCreateError>  v.1.07.0, ProcName:ReadSetup, Message:",
                                 "Cannot create file /www/configs/sort2.htm",
                                 "T --- LOG File is closed",
                             }));
}

TEST_F(FormTest, ForeignErrorIsReportedAsException) {
  CompleteSettings(2);
  platform->OnProcessMessages = [] { throw std::runtime_error("boom"); };
  EXPECT_EQ(Run(), kExitErrorHandled);
  EXPECT_NE(Log().find("PrgError:<Exception>  v.1.07.0, ProcName:ReadSetup, Message:\r\nboom\r\n"), std::string::npos);
}

TEST_F(FormTest, ErrorWithoutTestModeTouchesNoLog) {
  CompleteSettings(0);
  platform->OnProcessMessages = [] { throw EStringListError("List index out of bounds (3)"); };
  EXPECT_EQ(Run(), kExitErrorHandled);
  EXPECT_EQ(platform->Exceptions.size(), 1u);
  EXPECT_FALSE(Exists(dir / "varno_w.log"));
}

TEST_F(FormTest, UnreadableSettingsReachTheLastResortHandler) {
  std::filesystem::create_directory(dir / "varno_w.ini");
  EXPECT_EQ(Run(), kExitErrorHandled);
  // Without a window the message stands alone, as the program's other lines
  // on standard error do: no version, no step name.
  EXPECT_EQ(platform->Exceptions, (std::vector<std::string>{"varno_w: Cannot open file " + (dir / "varno_w.ini") +
                                                            ": it is a folder, not a file"}));
}

}  // namespace
