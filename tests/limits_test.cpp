// What one report may cost every run: its values, its programs, its events,
// and what of it the database may give back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/History.h"
#include "convert/SkipReason.h"
#include "page/ReportLines.h"
#include "platform/MemoryDisk.h"
#include "storage/Settings.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/PosixDisk.h"
#endif

namespace {

// Every case shares this [Info] section with CRLF line ends. A bare key line appended after it
// continues [Info], and a bracketed line opens a section of its own.
std::string Report(const std::string& sections) {
  return "[Info]\r\nComputer_Name=PC\r\nMAC_Addr=00E04C123456\r\n" + sections;
}

// The report is screened from an in-memory disk as file "pc" in "/in", with every other setting at
// its default. The expected reasons show those defaults are 4 KB per value and 1000 programs.
TScreenedReport Screen(const std::string& text) {
  TMemoryDisk disk;
  disk.AddFile("/in/pc", text);
  TSettings settings;
  settings.InputDir = "/in";
  return ScreenReport(disk, settings, "pc");
}

TEST(LimitsTest, AValueTheListsShowPastValueKBSkipsTheReportWithItsReason) {
  struct TCase {
    const char* Name;
    std::string Sections;
    std::string Reason;
  };
  // atLimit is 4096 bytes, exactly 4 KB, and must pass. past is 5120 bytes, which the reason
  // reports as 5 KB.
  const std::string atLimit(4 * 1024, '|');
  const std::string past(5 * 1024, '|');
  const TCase cases[] = {
      {"at the limit", "Current_User_Name=" + atLimit + "\r\n", ""},
      {"past it in [Info]", "Current_User_Name=" + past + "\r\n",
       "a value of [Info] Current_User_Name is 5 KB, past the limit of 4 KB ([LIMITS] ValueKB)"},
      {"past it in [Hardware]", "[Hardware]\r\nCPU=" + past + "\r\n",
       "a value of [Hardware] CPU is 5 KB, past the limit of 4 KB ([LIMITS] ValueKB)"},
      {"past it in a section no list shows", "[Drivers]\r\nNotes=" + past + "\r\n", ""},
  };
  // The case name labels any failing comparison. An empty expected reason means the report is
  // kept.
  for (const TCase& c : cases) EXPECT_EQ(Screen(Report(c.Sections)).SkipReason, c.Reason) << c.Name;
}

TEST(LimitsTest, ProgramsPastTheLimitCutTheReportCountingEveryNumber) {
  // Entries are numbered from 0 but index gapAt is skipped. With count 1000 and gapAt 5, the keys
  // run 0..4 and 6..1000, so the highest key is 1000 while only 1000 entries exist.
  auto programs = [](int count, int gapAt) {
    std::string s = "[Windows_Soft]\r\n";
    for (int i = 0, n = 0; n < count; ++i) {
      if (i == gapAt) continue;  // a gap in the numbers hides nothing
      s += "Win_Soft_" + std::to_string(i) + "=Program " + std::to_string(n++) + "\r\n";
    }
    return s;
  };
  // 1000 entries with highest key 1000 are not cut. So the limit counts entries, not the highest
  // number plus one.
  EXPECT_EQ(Screen(Report(programs(1000, 5))).Cut, "");
  // A report past the program limit is still taken (no skip reason); it is only cut to the first
  // 1000.
  const TScreenedReport cut = Screen(Report(programs(1001, 5)));
  EXPECT_EQ(cut.SkipReason, "");
  EXPECT_EQ(cut.Cut,
            "1001 programs, past the limit of 1000 ([LIMITS] Programs): the lists, catalog and exports show the first "
            "1000");
}

TEST(LimitsTest, EventsPastTheCapBecomeOneThatCountsThem) {
  auto events = [](size_t n) {
    std::vector<THistoryEvent> list(n);
    // Every event is alike apart from its subject P0, P1 and so on. That makes the position of
    // each event visible after capping.
    for (size_t i = 0; i < n; ++i) list[i] = {"pc", "1.1.2026", "2.1.2026", "software+", "P" + std::to_string(i), "", "", 7};
    return list;
  };
  std::vector<THistoryEvent> under = events(3);
  // A list exactly at the cap is left whole: its third and last event is still P2.
  CapEvents(under, 3);
  EXPECT_EQ(under.size(), 3u);
  EXPECT_EQ(under.back().Subject, "P2");

  std::vector<THistoryEvent> over = events(10);
  // With 10 events and a cap of 3, two real events stay. The third slot becomes a "more" event
  // counting the other 8 (10 - 2), and it carries the new date of the events it replaces.
  CapEvents(over, 3);
  ASSERT_EQ(over.size(), 3u);
  EXPECT_EQ(over[1].Subject, "P1");
  EXPECT_EQ(over[2].Kind, "more");
  EXPECT_EQ(over[2].NewValue, "8 more changes");
  EXPECT_EQ(over[2].NewDate, "2.1.2026");
}

TEST(LimitsTest, StoredLinesHoldingMarkupNoReadingMakesAreNotTaken) {
  struct TCase {
    const char* Line;
    bool Taken;
  };
  const TCase cases[] = {
      {"PC&lt;1&gt; &quot;x&quot;", true},
      {"first<br>second", true},
      {"<script>alert(1)</script>", false},
      {"a<br", false},
      {"say \"hi\"", false},
      {"a > b", false},
      {"br> x", false},
      {"<br<br>>", false},
      {"<br><br>&gt;", true},
      {">", false},
  };
  // Each line is tried both as a sort-column entry and as the software owner. Both fields must
  // give the same verdict.
  for (const TCase& c : cases) {
    TReportLines lines;
    lines.Sort[1].push_back(c.Line);
    EXPECT_EQ(LinesLookRead(lines), c.Taken) << c.Line;
    TReportLines owner;
    owner.SoftOwner = c.Line;
    EXPECT_EQ(LinesLookRead(owner), c.Taken) << c.Line;
  }
}

#ifndef _WIN32
TEST(LimitsTest, APrivateFileIsTheAccountsAloneAndNeverALinksTarget) {
  // The folder is named by process id under the test temp dir. It is emptied before use and
  // removed at the end.
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / ("varno_private_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  TPosixDisk disk;
  auto mode = [](const std::filesystem::path& p) {
    struct stat st {};
    // lstat reports the entry itself rather than a link's target. A missing entry gives 0, which
    // fails any mode check.
    return lstat(p.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0u;
  };

  EXPECT_TRUE(disk.MakePrivate((dir / "new.db").string()));
  EXPECT_EQ(mode(dir / "new.db"), 0600u);

  std::ofstream(dir / "old.db") << "kept";
  std::filesystem::permissions(dir / "old.db", std::filesystem::perms(0644));
  EXPECT_TRUE(disk.MakePrivate((dir / "old.db").string()));
  EXPECT_EQ(mode(dir / "old.db"), 0600u);
  // Four bytes, the length of "kept", show that making an existing file private keeps its content.
  EXPECT_EQ(std::filesystem::file_size(dir / "old.db"), 4u);

  std::ofstream(dir / "target") << "theirs";
  std::filesystem::permissions(dir / "target", std::filesystem::perms(0644));
  std::filesystem::create_symlink(dir / "target", dir / "link.db");
  // A symbolic link is refused, and its target keeps mode 0644.
  EXPECT_FALSE(disk.MakePrivate((dir / "link.db").string()));
  EXPECT_EQ(mode(dir / "target"), 0644u);

  std::filesystem::create_directory(dir / "folder.db");
  EXPECT_FALSE(disk.MakePrivate((dir / "folder.db").string()));
  std::filesystem::remove_all(dir);
}
#endif

}  // namespace
