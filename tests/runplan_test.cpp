// The run's plan: which change of which input rebuilds which outputs; the
// record of what the runs wrote; and whole runs on the memory disk at fixed
// dates, where edits, days and words reach exactly the pages they should.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "convert/ChangeDetection.h"
#include "convert/Conversion.h"
#include "convert/RunPlan.h"
#include "convert/RunRecord.h"
#include "page/IpAddress.h"
#include "platform/Clock.h"
#include "platform/MemoryDisk.h"
#include "storage/SettingsFile.h"
#include "storage/kvFileUtils.h"
#include "tests/MemorySite.h"

namespace {

// ---- the plan, from inputs given by hand -----------------------------------------

// The inputs of a site: every key an output may read.
TInputDigests SiteInputs() {
  // Each key gets a fixed digest. A test marks an edit by setting one key to "changed" and leaving
  // the rest as they are.
  TInputDigests inputs = {{"program", "p1"}, {"pictures", "g1"}};
  for (const char* s : {"FOLDERS", "COLORS", "PERFOMANCE", "IP_SUBNETS", "SECTION", "HISTORY", "USER_SORTS",
                        "noInSoftSvod", "HEALTH", "LIMITS", "SOFTWARE", "HIDDEN", "OVERVIEW", "LICENSES", "WATCH",
                        "NOTIFY", "EXPORTS"})
    inputs[std::string("settings [") + s + "]"] = "s1";
  for (const char* t : {"sh_start.txt", "sh_end.txt", "sh_sort.txt", "sh_sort_l.txt", "sh_svod7.txt", "sh_health.txt",
                        "sh_changes.txt", "sh_soft.txt", "sh_search.txt", "sh_overview.txt"})
    inputs[std::string("template ") + t] = "t1";
  inputs["list MAClist"] = "l1";
  return inputs;
}

// The plan is built from a memory disk, three scanned reports, a state file, a run record, input
// digests and a set of files taken as present. Tests change one of these and compare the reports
// converted and the groups rebuilt.
class RunPlanTest : public ::testing::Test {
 protected:
  RunPlanTest() {
    // Each report has size 100 and the date text "date of " plus its name. Later tests replace the
    // scan to change or remove reports.
    for (const char* name : {"pc1", "pc2", "pc3"}) scan.Add(name, std::string("date of ") + name, 100);
    settings.ConfigsDir = "/site/www/configs";
    Reset();
  }

  // A site no run has built yet.
  void Reset() {
    // These are fresh objects that are never loaded or saved here, so the plan sees no earlier run
    // until BuiltEverything fills them.
    stateFile = std::make_unique<TStateFile>(disk, "/site/varno_w.files");
    recordFile = std::make_unique<TRunRecord>(disk, "/site/varno_w.manifest");
    files.clear();
    inputs = SiteInputs();
  }

  TRunPlan Plan(TLocalTime today = {2026, 12, 16}) {
    // files is the set of outputs the plan treats as existing. Tests erase names from it to make a
    // page or group file count as missing.
    return MakePlan({settings, scan, *stateFile, *recordFile, inputs, today, files});
  }

  // The record a run leaves after it built everything from `inputs` for
  // the reports of `scan` on `today`.
  void BuiltEverything(TLocalTime today = {2026, 12, 16}) {
    // Nothing is saved to disk here; the state file and record are filled in memory with what a
    // finished run would have noted.
    TStateFile& state = *stateFile;
    TRunRecord& record = *recordFile;
    const TRunPlan plan = Plan(today);
    for (const std::string& name : scan.Names) {
      state.Record(name, ReportDateText(scan, name));
      // An expiry of 0 never makes the page old.
      // MissingOrAgedPagesAreBuiltAgainAndGoneReportsRemoved sets a past date to age pc3.
      record.SetPage(name, {name + ".htm", plan.PageDigest, 0});
      files.insert(name + ".htm");
    }
    record.SetGroup("pages", {plan.PageInputs, {}});
    record.SetGroup("lines", {plan.LineInputs, {}});
    // The fleet digest covers every report's name and date plus the line digest. Each group
    // records it among its inputs, so a changed report date shows up as a changed group input.
    const std::string fleet = FleetDigest(
        scan.Names, [&](const std::string& n) { return ReportDateText(scan, n); }, plan.LineDigest);
    for (size_t g = 0; g < kOutputGroups; ++g) {
      TRunRecord::TGroup group{plan.Groups[g].Inputs, {}};
      group.Inputs["fleet"] = fleet;
      // A group's file is its key plus ".htm", for example "health.htm", which is the name the
      // plan gives when that file is missing.
      const std::string file = std::string(GroupKey(static_cast<TOutputGroup>(g))) + ".htm";
      group.Files.push_back(file);
      files.insert(file);
      record.SetGroup(GroupKey(static_cast<TOutputGroup>(g)), group);
    }
  }

  // This helper collects the keys of the groups the plan would rebuild, so results can be compared
  // as sets of names.
  static std::set<std::string> Rebuilt(const TRunPlan& plan) {
    std::set<std::string> rebuilt;
    for (size_t g = 0; g < kOutputGroups; ++g)
      if (plan.Groups[g].Rebuild) rebuilt.insert(GroupKey(static_cast<TOutputGroup>(g)));
    return rebuilt;
  }
  // Only reports whose action is Convert are counted; Keep and Skip are left out.
  static std::set<std::string> Converted(const TRunPlan& plan) {
    std::set<std::string> converted;
    for (const TReportPlan& r : plan.Reports)
      if (r.Action == TReportAction::Convert) converted.insert(r.Name);
    return converted;
  }

  TMemoryDisk disk;
  TSettings settings;
  TInputScan scan;
  std::unique_ptr<TStateFile> stateFile;
  std::unique_ptr<TRunRecord> recordFile;
  TInputDigests inputs;
  std::set<std::string> files;
};

const std::set<std::string> kAllReports = {"pc1", "pc2", "pc3"};
// These are the ten group keys, all of them rebuilt when an input every group reads changes.
const std::set<std::string> kAllGroups = {"lists",  "svod7",   "health",          "changes", "catalog",
                                          "search", "exports", "software-export", "index", "overview"};
const std::set<std::string> kNone;

TEST_F(RunPlanTest, AnEditRebuildsExactlyTheOutputsThatReadIt) {
  struct TCase {
    std::string Input;  // the key whose digest changes
    std::set<std::string> Reports, Groups;
  };
  const std::vector<TCase> cases = {
      {"settings [COLORS]", kAllReports, kAllGroups},  // colours reach the pages and the lines
      {"settings [HIDDEN]", kNone, kNone},             // the log switch reaches no page
      {"settings [HISTORY]", kAllReports, {"changes", "overview"}},  // the overview's trends need the database
      {"settings [HEALTH]", kNone, kAllGroups},        // watched attributes are in every computer's facts
      {"settings [SOFTWARE]", kNone, {"svod7", "catalog", "index"}},  // the catalog and index state svod7's size
      {"settings [USER_SORTS]", kNone, kAllGroups},
      {"template sh_end.txt", kAllReports, kNone},
      {"template sh_sort_l.txt", kNone, {"lists"}},
      {"template sh_svod7.txt", kNone, {"svod7", "catalog", "index"}},
      {"template sh_health.txt", kNone, {"health"}},
      {"template sh_search.txt", kNone, {"search"}},
      {"template sh_overview.txt", kNone, {"overview"}},
      {"settings [LICENSES]", kNone, {"health", "catalog", "exports", "overview"}},
      {"settings [WATCH]", kNone, {"health", "exports", "overview"}},
      {"settings [OVERVIEW]", kNone, {"overview"}},
      {"settings [NOTIFY]", kNone, kNone},  // alerts are no page
      {"settings [EXPORTS]", kNone, {"exports", "software-export", "overview"}},  // licenses.csv is a CSV export too
      {"list MAClist", kAllReports, kAllGroups},
      {"pictures", kAllReports, kNone},
      {"program", kAllReports, kAllGroups},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Input);
    // Each case starts from a new build, so the change made by the previous case does not carry
    // over.
    Reset();
    BuiltEverything();
    // Before the edit, a build from the same inputs must leave nothing to do; otherwise the case
    // would prove nothing.
    ASSERT_TRUE(Plan().Idle());
    inputs[c.Input] = "changed";
    const TRunPlan plan = Plan();
    EXPECT_EQ(Converted(plan), c.Reports);
    EXPECT_EQ(Rebuilt(plan), c.Groups);
  }
}

TEST_F(RunPlanTest, ReportsDaysAndWordsReachTheirOutputs) {
  BuiltEverything();
  // Only these four groups depend on the day; pages and the other groups stay as they are on the
  // 17th.
  const std::set<std::string> dayGroups = {"health", "changes", "exports", "overview"};
  EXPECT_EQ(Rebuilt(Plan({2026, 12, 17})), dayGroups) << "a new day";

  scan = TInputScan();
  // Only pc2's date text changes, to "new". That reconverts pc2 and changes the fleet digest, so
  // every group is rebuilt.
  for (const char* name : {"pc1", "pc2", "pc3"}) scan.Add(name, name == std::string("pc2") ? "new" : "date of " + std::string(name), 100);
  TRunPlan plan = Plan();
  EXPECT_EQ(Converted(plan), (std::set<std::string>{"pc2"}));
  EXPECT_EQ(Rebuilt(plan), kAllGroups) << "a changed report";

  // With NoSoft set, svod7, catalog and software-export drop out of the rebuilt set, and catalog
  // gives "NOSOFT" as its reason.
  settings.NoSoft = true;
  plan = Plan();
  EXPECT_EQ(Rebuilt(plan), (std::set<std::string>{"lists", "health", "changes", "search", "exports", "index", "overview"}));
  EXPECT_EQ(plan.Group(TOutputGroup::Catalog).Why, "NOSOFT");
  settings.NoSoft = false;

  // AllFiles converts every report whatever its record, and every group follows.
  settings.AllFiles = true;
  plan = Plan();
  EXPECT_EQ(Converted(plan), kAllReports);
  EXPECT_EQ(Rebuilt(plan), kAllGroups);
}

TEST_F(RunPlanTest, MissingOrAgedPagesAreBuiltAgainAndGoneReportsRemoved) {
  BuiltEverything();
  TRunRecord& record = *recordFile;
  files.erase("pc1.htm");
  files.erase("health.htm");
  // pc3's page expires on 10 December 2026, before the plan's day of 16 December, so the page
  // counts as old and pc3 is converted again.
  record.SetPage("pc3", {"pc3.htm", Plan().PageDigest, LocalSeconds({2026, 12, 10})});
  const TRunPlan plan = Plan();
  EXPECT_EQ(Converted(plan), (std::set<std::string>{"pc1", "pc3"}));
  EXPECT_EQ(plan.Reports[0].Why, "its page is missing");
  EXPECT_EQ(plan.Reports[2].Why, "its list of changes grew old");
  // Converting pc1 and pc3 again rebuilds no group, since their dates and the lines match the
  // record. Only the missing health.htm brings its group back.
  EXPECT_EQ(Rebuilt(plan), (std::set<std::string>{"health"}));
  EXPECT_EQ(plan.Group(TOutputGroup::Health).Why, "health.htm is missing");

  // A report gone; a report known as none stays unread while unchanged.
  files.insert("pc1.htm");
  files.insert("health.htm");
  record.SetPage("pc3", {"pc3.htm", Plan().PageDigest, 0});
  // A skip recorded with pc2's current date keeps pc2 skipped, with the recorded reason, and
  // unread.
  record.SetSkip("pc2", {"date of pc2", "no valid MAC address"});
  scan = TInputScan();
  scan.Add("pc2", "date of pc2", 100);
  scan.Add("pc3", "date of pc3", 100);
  const TRunPlan later = Plan();
  // pc1 is in the record but not in the scan, so it is listed for removal.
  EXPECT_EQ(later.Removed, (std::vector<std::string>{"pc1"}));
  EXPECT_EQ(later.Reports[0].Action, TReportAction::Skip);
  EXPECT_EQ(later.Reports[0].Why, "no valid MAC address");
  EXPECT_EQ(later.Reports[1].Action, TReportAction::Keep);

  // An empty input folder is a share that is not mounted: nothing goes.
  scan = TInputScan();
  // With no report at all, the plan removes nothing and counts the three recorded reports as kept.
  const TRunPlan empty = Plan();
  EXPECT_TRUE(empty.Idle());
  EXPECT_TRUE(empty.Removed.empty());
  EXPECT_EQ(empty.KeptForEmptyInput, 3);
}

TEST_F(RunPlanTest, TheReasonsNameTheInputsThatChanged) {
  BuiltEverything();
  inputs["settings [COLORS]"] = "changed";
  inputs["template sh_sort.txt"] = "changed";
  // The limit of 1 lists only pc1 by name and folds the other two into "(and 2 more)". Only the
  // first five lines are compared.
  const std::vector<std::string> lines = DescribePlan(Plan(), 1);
  const std::vector<std::string> expected = {
      "convert every report (3): [COLORS] in the settings changed",
      "  pc1",
      "  (and 2 more)",
      "read every report for the lists again: [COLORS] in the settings changed",
      "rebuild the sort and summary pages: the reports, the template sh_sort.txt changed",
  };
  ASSERT_GE(lines.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5), expected);
}

// ---- the record -----------------------------------------------------------------

TEST(RunRecordTest, ReadsBackWhatItSavedWhateverTheNamesHold) {
  TMemoryDisk disk;
  disk.AddFolder("/site");
  TRunRecord record(disk, "/site/varno_w.manifest");
  record.SetConfigsDir("/site/www/configs");
  // The name holds the record's own separators (tab, CR, LF) and characters like %, brackets and
  // =, so a reading that splits on them would lose the entry.
  const std::string odd = std::string("a\tb\r\n%25 [x]=\x01\xE0", 14);
  record.SetPage(odd, {"odd.htm", "d1", 12345});
  record.SetSkip("notes", {"date", "not a report"});
  // The group is given as inputs, then the files it wrote, then what each file was made from.
  record.SetGroup("catalog", {{{"fleet", "f1"}, {"template sh_soft.txt", "t1"}},
                              {"soft.htm", "soft/t1.htm"},
                              {{"soft/t1.htm", "rows1"}}});
  ASSERT_TRUE(record.Save());

  TRunRecord read(disk, "/site/varno_w.manifest");
  read.Load();
  ASSERT_TRUE(read.Existed()) << read.Why();
  EXPECT_EQ(read.ConfigsDir(), "/site/www/configs");
  ASSERT_TRUE(read.PageOf(odd));
  EXPECT_EQ(read.PageOf(odd)->Expires, 12345);
  EXPECT_EQ(read.SkipOf("notes")->Reason, "not a report");
  // Wrote answers for every file a page or group recorded, and false for a name that only has a
  // skip.
  EXPECT_TRUE(read.Wrote("soft/t1.htm"));
  EXPECT_TRUE(read.Wrote("odd.htm"));
  EXPECT_FALSE(read.Wrote("notes.htm"));
  EXPECT_EQ(read.GroupOf("catalog")->Inputs.at("template sh_soft.txt"), "t1");
  const std::map<std::string, std::string> made = {{"soft/t1.htm", "rows1"}};
  EXPECT_EQ(read.GroupOf("catalog")->Made, made) << "what a file was made from, where its writer told";
}

TEST(RunRecordTest, ADamagedRecordClaimsNothing) {
  TMemoryDisk disk;
  // The cases are: no header, paths leaving the configs folder or starting at the root, a
  // temporary file name, an expiry that is not a number, a last line with no line end, and an
  // unknown kind of line. Each one makes the whole record read as absent.
  const std::vector<std::string> damaged = {
      "not a record\n",
      "varno_w manifest 1\npage\tpc1\t../../etc/passwd\td\t0\n",  // a way out of the configs folder
      "varno_w manifest 1\npage\tpc1\t/etc/passwd\td\t0\n",
      "varno_w manifest 1\nfile\tlists\tsoft/.varno_w.x.tmp\n",
      "varno_w manifest 1\npage\tpc1\tpc1.htm\td\tsoon\n",
      "varno_w manifest 1\npage\tpc1\tpc1.htm\td\t0",  // cut short
      "varno_w manifest 1\nwhat\tis this\n",
  };
  for (const std::string& text : damaged) {
    SCOPED_TRACE(text);
    disk.AddFile("/site/varno_w.manifest", text);
    TRunRecord record(disk, "/site/varno_w.manifest");
    record.Load();
    EXPECT_FALSE(record.Existed());
    EXPECT_FALSE(record.PageOf("pc1"));
    EXPECT_EQ(record.Why(), "the record of the earlier runs is damaged");
  }
}

// ---- whole runs on the memory disk, at fixed dates -----------------------------

std::string Report(const std::string& name, const std::string& recordDate) {
  // The MAC ends with the name's last two characters and the IP with its last one, so "pc01" gives
  // MAC 00E04C123401 and IP 10.0.0.1. Lines end with CRLF.
  return "[Info]\r\nComputer_Name=" + name + "\r\nMAC_Addr=00E04C1234" + name.substr(name.size() - 2) +
         "\r\nIP_Addr=10.0.0." + name.substr(name.size() - 1) + "\r\nRecord_Date=" + recordDate +
         "\r\nSystem=Windows XP Professional\r\n[Hardware]\r\nCPU=P4\r\nRAM=256\r\n[Windows_Soft]\r\nWin_Soft_0=Office\r\n";
}

class WholeRunTest : public ::testing::Test {
 protected:
  WholeRunTest() {
    LayOutMemorySite(disk, settings);
    // pc01 is dated a month before the clock's day, and pc02 on the clock's day, 16.12.2026.
    disk.AddFile("/site/input/pc01", Report("pc01", "15.11.2026"));
    disk.AddFile("/site/input/pc02", Report("pc02", "16.12.2026"));
  }

  TRunSummary Run() {
    TRunRequest request{settings, disk, clock, "Varno2HTML converter v.1.07 .0 ", {}, "/site/varno_w.files",
                        "/site/varno_w.lock", 0, "", ""};
    // Only the Hardware section is named for the run.
    request.SectionNames.Add("Hardware");
    // The log is cleared before each run, so Logged sees only the run just made.
    observer.Lines.clear();
    return StartProcess(request, observer);
  }
  std::string Page(const std::string& name) const { return disk.FileContent("/site/www/configs/" + name); }
  bool Logged(const std::string& text) const {
    for (const std::string& line : observer.Lines)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  TMemoryDisk disk;
  TFixedClock clock{{2026, 12, 16, 9, 0, 0}};
  TSettings settings;
  TLogObserver observer;
};

TEST_F(WholeRunTest, EditsAndDaysReachThePagesThatShowThem) {
  TRunSummary summary = Run();
  EXPECT_EQ(summary.Converted, 2);
  ASSERT_NE(Page("pc01.htm"), "");
  ASSERT_NE(Page("health.htm"), "");
  EXPECT_EQ(Page("pc01.htm").find("ABCDEF"), std::string::npos);

  // A second run with nothing changed converts no report.
  summary = Run();
  EXPECT_EQ(summary.Converted, 0);
  EXPECT_TRUE(Logged("Files not changed."));

  // A colour of the settings: every computer page, in one run.
  settings.Matraz1 = "ABCDEF";
  settings.Matraz2 = "ABCDEF";
  summary = Run();
  EXPECT_EQ(summary.Converted, 2);
  EXPECT_NE(Page("pc01.htm").find("ABCDEF"), std::string::npos);
  EXPECT_NE(Page("pc02.htm").find("ABCDEF"), std::string::npos);

  // 60 days on, with no report touched: pc02 (of today) stopped reporting.
  const std::string health = Page("health.htm");
  EXPECT_EQ(health.find(">pc02</a></td>"), std::string::npos);
  // From 16 December 2026 to 14 February 2027 is 15 + 31 + 14 = 60 days, which the health page
  // must show next to pc02's date.
  clock.Set({2027, 2, 14, 9, 0, 0});
  summary = Run();
  EXPECT_EQ(summary.Converted, 0);
  EXPECT_TRUE(Logged("Plan: rebuild the health page: a new day"));
  EXPECT_NE(Page("health.htm").find("<td>16.12.2026</td><td>60</td>"), std::string::npos);
}

TEST_F(WholeRunTest, OnlyFilesARunWroteAreRemoved) {
  // notes has no report in it, so the run only notes it as skipped and writes no page for it.
  disk.AddFile("/site/input/notes", "a stray file, no report");
  Run();
  // Both files are placed after the first run, so the record names neither of them. Only pc01.htm
  // is one the run wrote.
  disk.AddFile("/site/www/configs/notes.htm", "the admins' own page");
  disk.AddFile("/site/www/configs/soft/0123456789abcdef.htm", "a page like a title page, not written by a run");
  disk.Delete("/site/input/notes");
  disk.Delete("/site/input/pc01");
  const TRunSummary summary = Run();
  EXPECT_EQ(summary.Removed, (std::vector<std::string>{"pc01"}));
  EXPECT_EQ(Page("pc01.htm"), "");
  EXPECT_EQ(Page("notes.htm"), "the admins' own page");
  EXPECT_EQ(disk.FileContent("/site/www/configs/soft/0123456789abcdef.htm"),
            "a page like a title page, not written by a run");
  // Removing pc01 also rebuilds the sort page without it.
  EXPECT_EQ(Page("sort1.htm").find("pc01"), std::string::npos);
}

}  // namespace
