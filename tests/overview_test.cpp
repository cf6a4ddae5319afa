// The overview over time: a year of runs at moved dates (a fixed clock set
// day by day) over a fleet that grows, changes its systems and stops
// reporting in part, and what overview.htm, the database and the alerts make
// of it; a site without history; a database of the version before the
// fleet's counts, brought up to date with its content kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "convert/Conversion.h"
#include "convert/Overview.h"
#include "convert/ReportCache.h"
#include "platform/Clock.h"
#include "platform/MemoryDisk.h"
#include "storage/Database.h"
#include "storage/SettingsFile.h"
#include "tests/MemorySite.h"
#include "tests/ScratchDirTest.h"

namespace {

class TRecordingRunner : public ICommandRunner {
 public:
  TCommandOutcome Run(const std::string&, std::string_view input, int, const std::function<bool()>&) const override {
    Inputs.emplace_back(input);
    TCommandOutcome outcome;
    outcome.Started = true;
    outcome.ExitStatus = 0;
    return outcome;
  }
  mutable std::vector<std::string> Inputs;
};

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The part of text from the first `from` on, up to `to`.
std::string Between(const std::string& text, const std::string& from, const std::string& to) {
  const size_t start = text.find(from);
  if (start == std::string::npos) return "";
  const size_t end = text.find(to, start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string RecordDate(const TLocalTime& t) {
  return std::to_string(t.day) + "." + std::to_string(t.month) + "." + std::to_string(t.year);
}

// The files on the memory disk; the database, which SQLite reads and writes
// itself, in a scratch folder.
class OverviewRunTest : public ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    LayOutMemorySite(disk, settings);
    // The run keeps the database private through its disk before SQLite
    // opens the real file: the memory disk has the scratch folder too.
    disk.AddFolder(dir_);
    settings.Licenses = TStringList({"Office*=4"});
    settings.WatchForbidden = "Mozilla Firefox*";
    settings.NotifyCommand = "notify";
  }

  TRunSummary Run(const TLocalTime& day, bool database = true) {
    clock.Set(day);
    TRunRequest request{settings, disk, clock, "Varno2HTML converter v.1.07 .0 ", {}, "/site/varno_w.files",
                        "/site/varno_w.lock", 0, database ? Path("varno_w.db") : "", ""};
    request.Commands = &runner;
    request.SectionNames.Add("Hardware");
    observer.Lines.clear();
    return StartProcess(request, observer);
  }

  // A report as the collector writes it; written only when it changed, as
  // a collector that found nothing new leaves its file alone.
  void Report(const std::string& name, const TLocalTime& recorded, const std::string& os, const std::string& memory,
              bool firefox) {
    const std::string text = "[Info]\r\nComputer_Name=" + name + "\r\nMAC_Addr=00E04C1234" + name.substr(2) +
                             "\r\nIP_Addr=10.0.0." + name.substr(2) + "\r\nRecord_Date=" + RecordDate(recorded) +
                             "\r\nSystem=" + os + "\r\n[Computer]\r\nMemory_in_Mb=" + memory +
                             "\r\n[Windows_Soft]\r\nWin_Soft_0=Office 2007\r\n" +
                             (firefox ? "Win_Soft_1=Mozilla Firefox 115\r\n" : "");
    const std::string path = "/site/input/" + name;
    if (disk.FileContent(path) != text) disk.AddFile(path, text);
  }

  std::string Page(const std::string& name) const { return disk.FileContent("/site/www/configs/" + name); }

  TMemoryDisk disk;
  TFixedClock clock{{2025, 12, 17, 6, 0, 0}};
  TSettings settings;
  TLogObserver observer;
  TRecordingRunner runner;
};

TEST_F(OverviewRunTest, AYearOfRunsDrawsTheFleetsTrends) {
  const TLocalTime first{2025, 12, 17, 6, 0, 0}, last{2026, 12, 16, 6, 0, 0};
  const long long firstDay = DaysFromCivil(first.year, first.month, first.day);
  const long long lastDay = DaysFromCivil(last.year, last.month, last.day);
  size_t lastDaysRun = 0, firefoxCalls = 0;
  // Weekly runs, daily ones for the last 30 days.
  for (long long d = firstDay; d <= lastDay; d += (lastDay - d > 30 ? 7 : 1)) {
    TLocalTime day = CivilFromDays(d);
    day.hour = 6;
    // The collectors report on the 1st and the 15th; pc03 stops in August;
    // pc04 comes in March, pc05 in June, pc06 in October; pc01 moves from
    // XP to Windows 10 in May; pc02 gets a forbidden program in December.
    const TLocalTime recorded{day.year, day.month, day.day >= 15 ? 15 : 1};
    const bool may = day.year > 2026 || (day.year == 2026 && day.month >= 5);
    Report("pc01", recorded, may ? "Windows 10 Pro" : "Windows XP Professional", "2048", false);
    Report("pc02", recorded, "Windows 7 Professional", "4096",
           day.year == 2026 && day.month == 12 && day.day >= 10);
    const bool august = day.year == 2026 && day.month >= 8;
    Report("pc03", august ? TLocalTime{2026, 8, 1} : recorded, "Windows XP Professional", "512", false);
    if (day.year == 2026 && day.month >= 3) Report("pc04", recorded, "Windows 10 Pro", "8192", false);
    if (day.year == 2026 && day.month >= 6) Report("pc05", recorded, "Windows 11 Pro", "16384", false);
    if (day.year == 2026 && day.month >= 10) Report("pc06", recorded, "Windows 11 Pro", "16384", false);
    const size_t callsBefore = runner.Inputs.size();
    Run(day);
    if (runner.Inputs.size() > callsBefore && runner.Inputs.back().find("\"kind\":\"forbidden\"") != std::string::npos) {
      ++firefoxCalls;
      // Just the one finding that appeared.
      const std::string fresh = Between(runner.Inputs.back(), "\"new\":[", "\"cleared\"");
      EXPECT_EQ(Count(fresh, "{\"kind\""), 1u) << runner.Inputs.back();
      EXPECT_NE(fresh.find("\"computer\":\"pc02\""), std::string::npos);
      EXPECT_NE(fresh.find("\"details\":\"Mozilla Firefox 115\""), std::string::npos);
    }
    if (lastDay - d < 90) ++lastDaysRun;
  }
  EXPECT_EQ(firefoxCalls, 1u);

  const std::string page = Page("overview.htm");
  ASSERT_NE(page, "");
  EXPECT_LT(page.size(), 200u * 1024) << "the charts stay small";
  // Five kinds of trends, each drawn for the last 90 days and the last 12 months.
  for (const char* id : {"t-computers", "t-os", "t-memory", "t-disks", "t-software"}) {
    EXPECT_NE(page.find("<svg class=\"chart\" viewBox=\"0 0 360 200\" role=\"img\" aria-labelledby=\"" +
                        std::string(id) + "-dt " + id + "-dd\">"),
              std::string::npos)
        << id;
    EXPECT_NE(page.find("aria-labelledby=\"" + std::string(id) + "-mt " + id + "-md\""), std::string::npos) << id;
  }
  // The months at their last count: the fleet grew from 3 to 6 computers.
  const std::string months = Between(page, "<caption>Computers, last 12 months", "</table>");
  EXPECT_EQ(Count(months, "<tr><th scope=\"row\">"), 12u);
  for (const char* row : {"<th scope=\"row\">01.2026</th><td>3</td>", "<th scope=\"row\">03.2026</th><td>4</td>",
                          "<th scope=\"row\">07.2026</th><td>5</td>", "<th scope=\"row\">12.2026</th><td>6</td>"})
    EXPECT_NE(months.find(row), std::string::npos) << row << "\n" << months;
  // pc03 stopped in August: in September five of the six report.
  EXPECT_NE(months.find("<th scope=\"row\">09.2026</th><td>5</td><td>4</td>"), std::string::npos) << months;
  const std::string days = Between(page, "<caption>Computers, last 90 days", "</table>");
  EXPECT_EQ(Count(days, "<tr><th scope=\"row\">"), lastDaysRun);
  const std::string systems = Between(page, "<caption>Operating systems, last 12 months", "</table>");
  EXPECT_NE(systems.find("<th scope=\"col\">Windows 11</th>"), std::string::npos);
  EXPECT_NE(systems.find("<th scope=\"row\">04.2026</th><td>0</td><td>1</td><td>1</td><td>2</td>"), std::string::npos)
      << systems;  // none of Windows 11 yet, Windows 10, 7 and XP in April
  // Headline counts of today, each leading to its block of the health page.
  EXPECT_NE(page.find("<a href=\"health.htm#forbidden\"><b>1</b>"), std::string::npos);
  EXPECT_NE(page.find("<a href=\"health.htm#stale\"><b>1</b> stopped reporting"), std::string::npos);
  EXPECT_NE(page.find("<tr class=\"over\"><td>Office*</td><td>4</td><td>6</td><td>2</td>"), std::string::npos);

  // The database keeps 400 days, so a year is all there.
  TReportCache cache(disk, Path("varno_w.db"));
  const std::vector<TDayCounts> kept = cache.DayCountsSince("0000");
  ASSERT_FALSE(kept.empty());
  EXPECT_EQ(kept.front().Day, "2025-12-17");
  EXPECT_EQ(kept.back().Day, "2026-12-16");
  EXPECT_EQ(kept.back().Of("computers"), 6);
}

TEST_F(OverviewRunTest, ASiteWithoutHistoryShowsTheCountsOfToday) {
  const TLocalTime today{2026, 12, 16, 9, 0, 0};
  Report("pc01", today, "Windows XP Professional", "512", true);
  Run(today);
  std::string page = Page("overview.htm");
  EXPECT_NE(page.find("The database keeps the fleet's counts from today on"), std::string::npos);
  EXPECT_EQ(page.find("<svg"), std::string::npos);
  EXPECT_NE(page.find("<caption>Computers, 16.12.2026</caption>"), std::string::npos);
  EXPECT_NE(page.find("<a href=\"sort1.htm\"><b>1</b> computers</a>"), std::string::npos);
  EXPECT_NE(page.find("id=\"made\">Created 16.12.2026 09:00:00 by"), std::string::npos);
  EXPECT_NE(Page("licenses.csv").find("Office*,4,1,0,pc01,pc01.htm,Office 2007"), std::string::npos);

  // The same day again: nothing to do, the page is left as it is.
  Run(today);
  EXPECT_TRUE(std::find(observer.Lines.begin(), observer.Lines.end(), "Files not changed.") != observer.Lines.end());

  // Without the database: the counts of today, and why there are no trends.
  Run({2026, 12, 17, 9, 0, 0}, false);
  page = Page("overview.htm");
  EXPECT_NE(page.find("No trends: the database is off ([HISTORY] Database=0)."), std::string::npos);
  EXPECT_NE(page.find("<caption>Computers, 17.12.2026</caption>"), std::string::npos);
}

TEST(DayCountsTest, ADatabaseOfTheVersionBeforeIsBroughtUpToDateWithWhatItHolds) {
  const std::string dir = MakeScratchFolder("varno_daycounts_");
  const std::string path = dir + "/varno_w.db";
  {
    TReportCache cache(RealDisk(), path);
    cache.Begin();
    cache.Store("pc01", 100, "date", "", "lines", "snapshot");
    cache.SetLineDigest("lines-1");
    cache.Commit();
  }
  {
    // As the version before the fleet's counts left it.
    TDatabase db(path);
    db.Exec("DROP TABLE day_counts");
    db.SetUserVersion(2);
  }
  {
    TReportCache cache(RealDisk(), path);
    EXPECT_EQ(cache.Remade(), "");
    EXPECT_EQ(cache.Outdated("lines-1"), "");
    cache.LoadReports(true);
    ASSERT_TRUE(cache.Stored("pc01"));
    EXPECT_EQ(cache.Stored("pc01")->Lines, "lines");
    cache.Begin();
    cache.PutDayCounts({"2026-12-15", {{"computers", 3}}});
    cache.PutDayCounts({"2026-12-16", {{"computers", 4}, {"os:Windows XP", 4}}});
    cache.PutDayCounts({"2026-12-16", {{"computers", 5}}});  // a later run of the day counts instead
    cache.Commit();
    const std::vector<TDayCounts> days = cache.DayCountsSince("2026-12-16");
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(days[0].Values, (std::map<std::string, long long>{{"computers", 5}}));
    cache.Begin();
    cache.DropDayCountsBefore("2026-12-16");
    cache.Commit();
    EXPECT_EQ(cache.DayCountsSince("0000").size(), 1u);
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

}  // namespace
