// The run's database: what a run stores comes back in the next one, lines
// made from other inputs are not used, and a damaged or unusable database is
// a warning, never a failed run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/ReportCache.h"
#include "convert/RunMemory.h"
#include "page/ReportLines.h"
#include "page/RunLists.h"
#include "platform/Disk.h"
#include "tests/ScratchDirTest.h"

namespace {

// Every memory the fixture makes opens the same database file in the scratch folder and reports
// into the one shared warnings list. A test can therefore open the database again in a later block
// and count every warning given since the test began.
class RunMemoryTest : public ScratchDirTest {
 protected:
  // The same path serves the memories and the TReportCache of EventsAreKeptAndAgedOut, so what one
  // object commits is what the next one reads.
  std::string Db() const { return Path("varno_w.db"); }

  // One run's memory, its warnings collected.
  std::unique_ptr<TRunMemory> Memory(const std::string& lineDigest = "lines-1") {
    // The lambda captures this, so each memory must be dropped before the fixture is. Every
    // warning the memory raises lands in warnings.
    auto memory = std::make_unique<TRunMemory>(RealDisk(), Db(), [this](const std::string& w) { warnings.push_back(w); });
    // The digest passed here is checked against the one the last Commit stored. Another digest
    // leaves LinesUsable false, as the end of the first test shows.
    memory->Open(lineDigest, false);
    return memory;
  }

  // A computer's lines as the page builder leaves them on the lists.
  static void AddLines(TRunLists& lists, const std::string& name) {
    // The name goes into a sort line, a summary line, a soft title and its owner pair. Replay is
    // later checked by counting SortLists[1] and SoftOwners, one entry each.
    lists.SortLists[1].Add(name + "_010.000.000.001|" + name + "|10.0.0.1|hint|" + name + "|");
    lists.SvodLists[6].Add("2026.12.16|inv|16.12.2026|" + name + "|user|" + name + "|10.0.0.1|MAC|||||||");
    const int title = lists.AddSoftTitle("Office " + name);
    const int computer = lists.SoftOwners.AddComputer(name + "|" + name + "|inv|user|16.12.2026|");
    lists.SoftOwners.Add(title, computer);
  }

  // This list is cleared only by the tests themselves, so a count here covers every memory opened
  // since the last clear.
  std::vector<std::string> warnings;
};

TEST_F(RunMemoryTest, StoredLinesComeBackWhileTheyWereMadeFromTheSameInputs) {
  {
    auto memory = Memory();
    EXPECT_FALSE(memory->LinesUsable());  // a new database holds none
    // Begin opens the run's writes; Store and StoreSkipped come after it and Commit ends them.
    memory->Begin({}, 0, 365);
    TRunLists lists;
    // The mark is taken before AddLines, so the lines stored for pc1 are the ones added between
    // the mark and Store.
    const TListsMark mark = MarkLists(lists);
    AddLines(lists, "pc1");
    memory->Store("pc1", 100, "date 1", lists, mark);
    memory->StoreSkipped("notes", 5, "date 2", "not a report");
    // "lines-1" matches the default digest of Memory(), which lets the next block use these lines.
    memory->Commit("lines-1");
  }
  {
    auto memory = Memory();
    ASSERT_TRUE(memory->LinesUsable()) << memory->LinesWhy();
    TRunLists lists;
    std::string reason;
    // A replay matches on name, size and date together: "pc1", 100, "date 1" is exactly what Store
    // saved.
    EXPECT_EQ(memory->Replay("pc1", 100, "date 1", false, lists, reason), TRunMemory::TStored::Lines);
    EXPECT_EQ(lists.SortLists[1].Count(), 1u);
    EXPECT_EQ(lists.SoftOwners.Count(), 1u);
    EXPECT_EQ(memory->Replay("notes", 5, "date 2", false, lists, reason), TRunMemory::TStored::Skipped);
    EXPECT_EQ(reason, "not a report");
    // The same memory gives pc1's lines only once. A fresh memory in the next block gets them
    // again.
    EXPECT_EQ(memory->Replay("pc1", 100, "date 1", false, lists, reason), TRunMemory::TStored::None)
        << "lines come back once a run";
  }
  {
    auto memory = Memory();
    TRunLists lists;
    std::string reason;
    EXPECT_EQ(memory->Replay("pc1", 101, "date 1", false, lists, reason), TRunMemory::TStored::None) << "another size";
    // The date differs from the stored "date 1", but the true argument marks the report as
    // unreadable, so the stored lines still come back.
    EXPECT_EQ(memory->Replay("pc1", 100, "date 3", true, lists, reason), TRunMemory::TStored::Lines)
        << "a report that could not be read keeps its last lines";
  }
  // Lines stored under "lines-1" are refused when the run's digest is "lines-2". LinesWhy names
  // the reason, and no warning is raised for it.
  auto other = Memory("lines-2");
  EXPECT_FALSE(other->LinesUsable());
  EXPECT_EQ(other->LinesWhy(), TReportCache::kOtherLines);
  EXPECT_TRUE(warnings.empty());
}

TEST_F(RunMemoryTest, ADamagedDatabaseIsAWarningAndIsMadeAnew) {
  // The database file is filled with 65536 identical bytes that are no database, so opening it
  // must take the damaged path.
  Write("varno_w.db", std::string(65536, '\x5A'));
  {
    auto memory = Memory();
    EXPECT_TRUE(memory->Usable());  // made anew
    // Exactly one warning is given for rebuilding the file, and it mentions "made anew".
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("made anew"), std::string::npos) << warnings[0];
    memory->Begin({}, 0, 365);
    memory->Commit("lines-1");
  }
  // Once committed, the rebuilt database opens with no further warning.
  warnings.clear();
  auto memory = Memory();
  EXPECT_TRUE(memory->Usable());
  EXPECT_TRUE(warnings.empty());
}

TEST_F(RunMemoryTest, ADatabaseOutOfReachIsLeftWithAWarning) {
  // A directory at the database's path cannot be opened as a file, which leaves the memory
  // unusable.
  std::filesystem::create_directory(Db());  // a folder in its place
  auto memory = Memory();
  EXPECT_FALSE(memory->Usable());
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("this run goes on without the database"), std::string::npos) << warnings[0];
  // Every call does nothing from now on.
  TRunLists lists;
  std::string reason;
  memory->Begin({}, 0, 365);
  EXPECT_EQ(memory->Replay("pc1", 1, "d", true, lists, reason), TRunMemory::TStored::None);
  EXPECT_FALSE(memory->Events(0, 0));
  memory->Commit("lines-1");
  // The calls made after the failure add no warning beyond the one given at Open.
  EXPECT_EQ(warnings.size(), 1u);
}

// The cache is used directly on the same file. The last field of each THistoryEvent is the number
// EventsOf and DropEventsBefore compare against.
TEST_F(RunMemoryTest, EventsAreKeptAndAgedOut) {
  {
    TReportCache cache(RealDisk(), Db());
    cache.LoadReports(false);
    cache.Begin();
    THistoryEvent old{"pc1", "1.1.2026", "1.2.2026", "memory", "", "256", "512", 1000};
    THistoryEvent recent{"pc1", "1.2.2026", "1.3.2026", "user", "", "a", "b", 5000};
    cache.AddEvents({old, recent});
    cache.Commit();
  }
  TReportCache cache(RealDisk(), Db());
  cache.LoadReports(false);
  EXPECT_EQ(cache.EventsOf("pc1", 0).size(), 2u);
  // With a bound of 2000, the event with 1000 is left out and the event with 5000 is kept.
  ASSERT_EQ(cache.EventsOf("pc1", 2000).size(), 1u);
  EXPECT_EQ(cache.EventsOf("pc1", 2000)[0].Kind, "user");
  cache.Begin();
  // Dropping happens between Begin and Commit, and Events(0) afterwards counts only the event with
  // 5000.
  cache.DropEventsBefore(2000);
  cache.Commit();
  EXPECT_EQ(cache.Events(0).size(), 1u);
}

}  // namespace
