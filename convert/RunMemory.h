#pragma once
// The run's memory: the database beside the program (TReportCache) as one
// run uses it. It hands out the lines an unchanged report gave when it was
// last read, records each report it is shown (lines, snapshot) and the
// changes history finds, gives the events the pages show, and commits all
// of it as one at the end.
//
// It is a cache and a history, never a condition of the run: a database that
// cannot be opened or used is left for the rest of the run with a warning
// (a damaged one is removed, so that the next run makes it anew), and every
// call then does nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "convert/History.h"
#include "convert/HistoryEvent.h"
#include "convert/ReportCache.h"
#include "page/ReportLines.h"
#include "page/RunInputs.h"
#include "page/RunLists.h"
#include "platform/Disk.h"
#include "storage/StringList.h"
#include "storage/kvIniFile.h"

class TRunMemory {
 public:
  using TWarn = std::function<void(const std::string&)>;

  // path "": a run without memory. warn receives what went wrong.
  TRunMemory(IDisk& disk, std::string path, TWarn warn);
  ~TRunMemory();
  TRunMemory(const TRunMemory&) = delete;
  TRunMemory& operator=(const TRunMemory&) = delete;

  // Opens the database. Its stored lines stand in for unchanged reports when
  // they were made from lineDigest (and allFiles is false); LinesWhy() says
  // why not.
  void Open(const std::string& lineDigest, bool allFiles);
  bool Usable() const { return cache_ != nullptr; }
  bool LinesUsable() const { return cache_ && linesUsable_; }
  const std::string& LinesWhy() const { return linesWhy_; }

  // The run's transaction begins; the reports gone are forgotten, their
  // going kept in their history (seen at now) when keepDays > 0.
  void Begin(const std::vector<std::string>& gone, int64_t now, int keepDays);

  enum class TStored { None, Lines, Skipped };
  // Adds the lines the report gave when last read with this size and date
  // (or with any, when `anyDate`: a report that could not be read this time
  // keeps its last lines). Skipped: it was found to be no report (reason).
  // A report's lines come back once a run: they are let go as they go in.
  TStored Replay(const std::string& name, int64_t size, const std::string& date, bool anyDate, TRunLists& lists,
                 std::string& reason);
  int Replayed() const { return replayed_; }

  // Compares the report with its stored snapshot and keeps the differences
  // as events seen at `now` (local seconds), at most eventsPerRun of them
  // (the rest counted in one). With pageEvents, the computer's newest events
  // since pageSince (at most kChangeRowsPerComputer), and in *pageTotal how
  // many it has since then, for its page.
  void Record(const std::string& name, const TComputerFacts& facts, int64_t now, int keepDays,
              int eventsPerRun, std::vector<THistoryEvent>* pageEvents, size_t* pageTotal, int64_t pageSince);
  // Keeps the lines the report added to lists since mark, with its snapshot.
  void Store(const std::string& name, int64_t size, const std::string& date, const TRunLists& lists,
             const TListsMark& mark);
  void StoreSkipped(const std::string& name, int64_t size, const std::string& date, const std::string& reason);
  // Drops the events before dropBefore and gives those seen since `since`,
  // each computer's newest kChangeRowsPerComputer, with how many each
  // computer has since then; nothing without a database.
  struct TEvents {
    std::vector<THistoryEvent> Shown;
    std::map<std::string, size_t> Totals;
  };
  std::optional<TEvents> Events(int64_t since, int64_t dropBefore);
  // Keeps the fleet's counts of today (replacing those of an earlier run of
  // the day), drops the days before dropBefore and gives the days since
  // `since`, oldest first, today's among them; nothing without a database.
  std::optional<std::vector<TDayCounts>> DayCounts(const TDayCounts& today, const std::string& since,
                                                   const std::string& dropBefore);
  // Makes everything of the run one; lineDigest is what the stored lines are
  // made from.
  void Commit(const std::string& lineDigest);

 private:
  template <class TWork>
  void With(TWork&& work);
  void Leave(const EVarnoError& e);

  IDisk& disk_;
  std::string path_;
  TWarn warn_;
  std::unique_ptr<TReportCache> cache_;
  std::optional<TStoredTitles> storedTitles_;  // the run's numbers of the titles cache_ holds
  bool linesUsable_ = false;
  std::string linesWhy_;
  bool begun_ = false;
  int replayed_ = 0;
  TSnapshot snapshot_;  // of the report being read
};
