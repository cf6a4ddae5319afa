// Alerts: which findings count as new or cleared, what the command gets and
// when, what a failing command leaves for the next run; and the system's
// command runner (input, exit status, time limit, what it leaves behind).
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include "convert/Notify.h"
#include "platform/MemoryDisk.h"
#include "platform/Process.h"
#include "tests/ScratchDirTest.h"
#include "tests/SystemSupport.h"

namespace {

TFinding Finding(const std::string& kind, const std::string& report, const std::string& subject,
                 const std::string& details = "") {
  // The report name fills both the computer and report fields. The page is "configs/<report>.htm",
  // or empty when there is no report name.
  return {kind, report, report, report.empty() ? "" : "configs/" + report + ".htm", subject, details};
}

// A command runner that keeps what it was given and answers as told.
class TFakeRunner : public ICommandRunner {
 public:
  // Each call is recorded. The outcome is always started and returns the preset exit status and
  // output; the stop callback is ignored.
  TCommandOutcome Run(const std::string& command, std::string_view input, int timeoutSec,
                      const std::function<bool()>&) const override {
    Calls.push_back({command, std::string(input), timeoutSec});
    TCommandOutcome outcome;
    outcome.Started = true;
    outcome.ExitStatus = ExitStatus;
    outcome.Output = Output;
    return outcome;
  }
  struct TCall {
    std::string Command, Input;
    int Timeout;
  };
  // mutable because Run is const yet must record every call.
  mutable std::vector<TCall> Calls;
  int ExitStatus = 0;
  std::string Output;
};

TEST(NotifyTest, AFindingIsKnownByKindReportAndSubjectNotByItsDetails) {
  const std::vector<TFinding> before = {Finding("stale", "pc1", "", "no report for 31 days"),
                                        Finding("smart", "pc2", "HDD0 attribute 5", "raw 8"),
                                        Finding("licence", "", "7-Zip*", "3 installed, 1 owned")};
  const std::vector<TFinding> now = {Finding("stale", "pc1", "", "no report for 32 days"),
                                     Finding("smart", "pc2", "HDD0 attribute 197", "raw 1"),
                                     Finding("licence", "", "7-Zip*", "4 installed, 1 owned"),
                                     Finding("forbidden", "pc3", "*Firefox*", "Mozilla Firefox 3.6")};
  // Traced by kind, report and subject: stale pc1 and the 7-Zip licence only changed details, so
  // they match. Attribute 197 and forbidden Firefox are new, in the order of the current list, and
  // attribute 5 is cleared.
  const TFindingChanges changes = CompareFindings(before, now);
  ASSERT_EQ(changes.New.size(), 2u);
  EXPECT_EQ(changes.New[0].Subject, "HDD0 attribute 197");
  EXPECT_EQ(changes.New[1].Kind, "forbidden");
  ASSERT_EQ(changes.Cleared.size(), 1u);
  EXPECT_EQ(changes.Cleared[0].Subject, "HDD0 attribute 5");
  EXPECT_TRUE(CompareFindings(now, now).Empty());
}

TEST(NotifyTest, TheFindingsFileKeepsAnyBytesAndADamagedOneIsSaidToBe) {
  TMemoryDisk disk;
  disk.AddFolder("/site");
  const std::vector<TFinding> findings = {
      Finding("skipped", std::string("a\tb\r\n%25\x01\xE0", 10), "", "not a report"),
      Finding("licence", "", "7-Zip*", "2 installed, 1 owned")};
  ASSERT_TRUE(SaveFindings(disk, "/site/varno_w.findings", findings));
  std::vector<TFinding> read;
  ASSERT_TRUE(LoadFindings(disk, "/site/varno_w.findings", read));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].Report, findings[0].Report);
  EXPECT_EQ(read[1].Key(), findings[1].Key());
  // A file that does not exist yet is no error and yields an empty list.
  EXPECT_TRUE(LoadFindings(disk, "/site/none", read));  // none yet
  EXPECT_TRUE(read.empty());
  // Each damaged text fails to load rather than reading as an empty list, unlike a missing file.
  for (const std::string damaged : {"", "something else\n", "varno_w findings 1\nstale\tpc1\n",
                                    "varno_w findings 1\nstale\tpc1\tpc1\t\t\tx"}) {
    disk.AddFile("/site/varno_w.findings", damaged);
    EXPECT_FALSE(LoadFindings(disk, "/site/varno_w.findings", read)) << damaged;
  }
}

class NotifySequenceTest : public ::testing::Test {
 protected:
  // One disk, runner and settings serve every Notify call in a test. The findings file one run
  // saves is what the next run compares with.
  NotifySequenceTest() {
    disk.AddFolder("/site");
    settings.NotifyCommand = "notify-admins --quiet";
    settings.NotifyTimeoutSec = 7;
    settings.WwwDir = "/site/www";
  }
  TNotifyResult Notify(const std::vector<TFinding>& findings) {
    // The fixed time given here shows up as the "made" field of the document.
    return NotifyFindings({disk, runner, settings, "/site/varno_w.findings", {2026, 12, 16, 9, 30, 5}}, findings);
  }
  TMemoryDisk disk;
  TSettings settings;
  TFakeRunner runner;
};

TEST_F(NotifySequenceTest, TheCommandHearsOfEachChangeOnceAndOfAFailedOneAgain) {
  // "КАДРЫ-02" in windows-1251 goes out in UTF-8.
  const std::string cyrillic = "\xCA\xC0\xC4\xD0\xDB-02";
  std::vector<TFinding> findings = {Finding("stale", cyrillic, "", "no report for 40 days")};
  TNotifyResult result = Notify(findings);
  ASSERT_TRUE(result.Called);
  ASSERT_EQ(runner.Calls.size(), 1u);
  EXPECT_EQ(runner.Calls[0].Command, "notify-admins --quiet");
  EXPECT_EQ(runner.Calls[0].Timeout, 7);
  // The document holds the made time, the site (WwwDir), the number of current findings, then the
  // new and cleared arrays.
  EXPECT_EQ(runner.Calls[0].Input,
            "{\"made\":\"2026-12-16T09:30:05\",\n\"site\":\"/site/www\",\n\"findings\":1,\n\"new\":[\n"
            "{\"kind\":\"stale\",\"computer\":\"\xD0\x9A\xD0\x90\xD0\x94\xD0\xA0\xD0\xAB-02\",\"report\":\""
            "\xD0\x9A\xD0\x90\xD0\x94\xD0\xA0\xD0\xAB-02\",\"page\":\"configs/\xD0\x9A\xD0\x90\xD0\x94\xD0\xA0\xD0\xAB-02.htm\","
            "\"subject\":\"\",\"details\":\"no report for 40 days\"}],\n\"cleared\":[]}\n");
  EXPECT_EQ(result.Warning, "");
  EXPECT_EQ(result.Log[0], "Notify: 1 new and 0 cleared findings; the command: exit status 0, after 0.0 s");

  // Nothing new: no call.
  findings[0].Details = "no report for 41 days";
  // Only the details changed, so the key is the same and nothing is new; the runner is not called
  // again.
  result = Notify(findings);
  EXPECT_FALSE(result.Called);
  EXPECT_EQ(runner.Calls.size(), 1u);

  // A command that fails is told the same again by the next run.
  findings.push_back(Finding("licence", "", "7-Zip*", "2 installed, 1 owned"));
  // Run three offers the licence finding as new, and the runner answers with a failure.
  runner.ExitStatus = 22;
  runner.Output = "curl: (22) The requested URL returned error: 403\nmore\n";
  result = Notify(findings);
  // Only the first line of the command's output goes into the warning.
  EXPECT_EQ(result.Warning,
            "the notify command failed (exit status 22): curl: (22) The requested URL returned error: 403; the next "
            "run offers its findings again");
  EXPECT_EQ(result.Log[1], "Notify command said: curl: (22) The requested URL returned error: 403");
  runner.ExitStatus = 0;
  // Run four sees the licence finding as new again and the stale one as cleared. This shows the
  // failed run left the earlier saved findings in place.
  findings.erase(findings.begin());
  result = Notify(findings);
  ASSERT_EQ(runner.Calls.size(), 3u);
  // With no report name, computer, report and page go out as null. An empty subject, by contrast,
  // goes out as "".
  EXPECT_NE(runner.Calls[2].Input.find("\"new\":[\n{\"kind\":\"licence\",\"computer\":null,\"report\":null,\"page\":null,"
                                       "\"subject\":\"7-Zip*\""),
            std::string::npos);
  EXPECT_NE(runner.Calls[2].Input.find("\"cleared\":[\n{\"kind\":\"stale\""), std::string::npos);
  // Once the command succeeds, the same findings cause no further call.
  EXPECT_FALSE(Notify(findings).Called);
}

// ---- the system's command runner ---------------------------------------------

class CommandRunnerTest : public ScratchDirTest {
 protected:
  // Defaults: no input, a 20 s limit and no stop callback.
  TCommandOutcome Run(const std::string& command, const std::string& input = "", int timeout = 20,
                      std::function<bool()> stop = nullptr) {
    return RealCommandRunner().Run(command, input, timeout, stop);
  }
};

TEST_F(CommandRunnerTest, TheDocumentGoesToStandardInputAndTheExitStatusComesBack) {
  SKIP_UNLESS_POSIX("the command runs under /bin/sh");
  const std::string document = "{\"new\":[]}\n" + std::string(300000, 'x');  // more than a pipe holds
  // The shell copies all of standard input into "got", prints a line and exits with 3. The status,
  // the printed line and the full document are all checked.
  TCommandOutcome outcome = Run("cat > '" + Path("got") + "'; echo done; exit 3", document);
  EXPECT_TRUE(outcome.Started);
  EXPECT_EQ(outcome.ExitStatus, 3);
  EXPECT_FALSE(outcome.Succeeded());
  EXPECT_EQ(outcome.Describe(20), "exit status 3");
  EXPECT_EQ(outcome.Output, "done\n");
  EXPECT_EQ(Read(Path("got")), document);

  // A command that reads nothing of it is no failure of the run.
  outcome = Run("exit 0", document);
  EXPECT_TRUE(outcome.Succeeded()) << outcome.Describe(20);
  // What it prints is kept up to a bound.
  outcome = Run("head -c 100000 /dev/zero | tr '\\0' x; echo; echo err >&2");
  // The output is cut at kKeptOutput bytes. Here the cut falls inside the 100000 x's, so neither
  // the trailing newline nor the text sent to standard error shows.
  EXPECT_EQ(outcome.Output, std::string(TCommandOutcome::kKeptOutput, 'x'));
  outcome = Run("/nonexistent/notify");
  // 127 is the shell's status for a command it cannot find.
  EXPECT_EQ(outcome.ExitStatus, 127);
  outcome = Run("kill -9 $$");
  // $$ is the shell itself, so the whole command dies by signal 9.
  EXPECT_EQ(outcome.Describe(20), "killed by signal 9");
}

TEST_F(CommandRunnerTest, ACommandPastItsTimeIsStoppedWithWhatItStarted) {
  SKIP_UNLESS_POSIX("process groups and /proc");
  // The shell starts a background sleep, writes its pid and waits for it. The 1 s limit is then
  // passed.
  const TCommandOutcome outcome = Run("sleep 60 & echo $! > '" + Path("pid") + "'; wait", "", 1);
  EXPECT_TRUE(outcome.TimedOut);
  EXPECT_EQ(outcome.Describe(1), "stopped after the time limit of 1 s");
  int pid = 0;
  std::ifstream(Path("pid")) >> pid;
  ASSERT_GT(pid, 0);
  // Gone, or a zombie waiting for its reaper: not sleeping any more. The
  // signal may take a moment to land.
  bool alive = true;
  // The poll runs up to 200 times. The third field of /proc/<pid>/stat is the process state. An
  // unreadable file, or a state of Z or X, counts as gone.
  for (int i = 0; i < 200 && alive; ++i) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string field, state;
    alive = static_cast<bool>(stat >> field >> field >> state) && state != "Z" && state != "X";
    // Each pause is a 0.05 s sleep run through the runner itself, giving roughly 10 s in all.
    if (alive) RealCommandRunner().Run("sleep 0.05", "", 5, nullptr);
  }
  EXPECT_FALSE(alive) << "the command's background process outlived it";

  // A stop callback that answers true at once ends the command; this is reported as Stopped.
  const TCommandOutcome stopped = Run("sleep 60", "", 20, [] { return true; });
  EXPECT_TRUE(stopped.Stopped);
}

TEST_F(CommandRunnerTest, WhatACommandLeavesRunningIsNotWaitedFor) {
  SKIP_UNLESS_POSIX("the command runs under /bin/sh");
  // The background sleep holds the command's output open after it ended.
  const TCommandOutcome outcome = Run("(sleep 3 &); echo sent", "", 20);
  // The run must succeed without hitting the limit, and its output holds only the shell's own
  // line.
  EXPECT_TRUE(outcome.Succeeded()) << outcome.Describe(20);
  EXPECT_FALSE(outcome.TimedOut);
  EXPECT_EQ(outcome.Output, "sent\n");
}

TEST_F(CommandRunnerTest, TheDocumentReachesACommandOfCmd) {
  SKIP_UNLESS_WINDOWS("the command runs under cmd /c");
  // more copies standard input into "got". "echo done&" has no blank before &, so the printed line
  // is "done" with no trailing blank.
  const TCommandOutcome outcome = Run("more > \"" + Path("got") + "\" & echo done& exit /b 3", "alpha\r\nbeta\r\n");
  EXPECT_TRUE(outcome.Started) << outcome.Error;
  EXPECT_EQ(outcome.ExitStatus, 3);
  EXPECT_EQ(outcome.Output, "done\r\n");
  // (more may end the text with a line end of its own)
  EXPECT_EQ(Read(Path("got")).rfind("alpha\r\nbeta\r\n", 0), 0u) << Read(Path("got"));
}

}  // namespace
