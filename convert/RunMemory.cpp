/*
 * Wraps one run's use of the report database around a single transaction. Open loads the stored
 * reports and decides whether their lines can be replayed. Begin starts the transaction and
 * forgets gone reports. Replay, Record, Store and StoreSkipped then work report by report, Events
 * and DayCounts feed the pages, and Commit ends it all. Every database call after Open goes
 * through With, so a database error reaches Leave, which drops cache_; later calls through With
 * then do nothing.
 */
#include "convert/RunMemory.h"

#include "convert/History.h"

#include <algorithm>

TRunMemory::TRunMemory(IDisk& disk, std::string path, TWarn warn)
    : disk_(disk), path_(std::move(path)), warn_(std::move(warn)) {}

TRunMemory::~TRunMemory() = default;

void TRunMemory::Open(const std::string& lineDigest, bool allFiles) {
  // A second Open keeps the database already open; an empty path leaves the run without one.
  if (path_.empty() || cache_) return;
  try {
    cache_ = std::make_unique<TReportCache>(disk_, path_);
    if (cache_->RemadeDamaged()) warn_(path_ + ": " + cache_->Remade() + "; made anew");
    // ALLFILES rereads every report, so stored lines are not replayed; otherwise Outdated compares
    // the stored line digest with this run's and gives the reason they differ.
    linesWhy_ = allFiles ? "ALLFILES" : cache_->Outdated(lineDigest);
    linesUsable_ = linesWhy_.empty();
    // Lines are read into memory only when they can be replayed; otherwise only names, sizes,
    // dates and skip reasons are loaded.
    cache_->LoadReports(linesUsable_);
  } catch (const EVarnoError& e) {
    // Errors that are not database errors still stop the run.
    if (!IsDatabaseError(e)) throw;
    Leave(e);
  }
}

// A database that cannot be used is left for the rest of the run, with a
// warning; a damaged one is removed, so that the next run makes it anew.
template <class TWork>
void TRunMemory::With(TWork&& work) {
  if (!cache_) return;
  try {
    work(*cache_);
  } catch (const EVarnoError& e) {
    if (!IsDatabaseError(e)) throw;
    Leave(e);
  }
}

void TRunMemory::Leave(const EVarnoError& e) {
  // storedTitles_ was made from cache_'s titles, so it is reset together with cache_.
  storedTitles_.reset();
  cache_.reset();
  linesUsable_ = false;
  linesWhy_ = "the database cannot be used";
  // Only a damaged database has its files deleted; one that merely failed is left on disk for the
  // next run.
  if (e.Kind() == TErrorKind::DatabaseDamaged)
    for (const std::string& file : TReportCache::Files(path_)) disk_.Delete(file);
  warn_(std::string(e.what()) + "; this run goes on without the database");
}

void TRunMemory::Begin(const std::vector<std::string>& gone, int64_t now, int keepDays) {
  With([&](TReportCache& cache) {
    cache.Begin();
    begun_ = true;
    // Lines made from other inputs are of no more use; only rows stored anew
    // in this run are used later.
    if (!linesUsable_) cache.OutdateReports();
    for (const std::string& name : gone) {
      // With keepDays 0 history is off: the gone report is forgotten without any events.
      if (keepDays > 0) {
        std::vector<THistoryEvent> events = GoneEvents(name, cache.Snapshot(name), cache.Titles());
        for (THistoryEvent& e : events) e.Seen = now;
        cache.AddEvents(events);
      }
      cache.Forget(name);
    }
  });
}

TRunMemory::TStored TRunMemory::Replay(const std::string& name, int64_t size, const std::string& date, bool anyDate,
                                       TRunLists& lists, std::string& reason) {
  // Without usable lines nothing is replayed, and the caller reads the report itself.
  if (!cache_ || !linesUsable_) return TStored::None;
  const TCachedReport* report = anyDate ? cache_->Stored(name) : cache_->Unchanged(name, size, date);
  if (!report) return TStored::None;
  if (!report->Skip.empty()) {
    reason = report->Skip;
    return TStored::Skipped;
  }
  TReportLines lines;
  // Lines that cannot be decoded count as not stored, so the report is read anew.
  if (!DecodeLines(report->Lines, lines, cache_->Titles())) return TStored::None;
  if (!LinesLookRead(lines)) {
    warn_("the stored lines of " + name + " hold what no report gives; the report is read instead");
    return TStored::None;
  }
  // storedTitles_ is made on the first replay and reused for every later one in the run.
  if (!storedTitles_) storedTitles_.emplace(cache_->Titles());
  ReplayLines(lists, std::move(lines), &*storedTitles_);
  // The lines are let go once they are in lists, so memory does not keep every replayed report's
  // lines to the end.
  cache_->DropLines(name);
  ++replayed_;
  return TStored::Lines;
}

void TRunMemory::Record(const std::string& name, const TComputerFacts& facts, int64_t now, int keepDays,
                        int eventsPerRun, std::vector<THistoryEvent>* pageEvents, size_t* pageTotal,
                        int64_t pageSince) {
  With([&](TReportCache& cache) {
    snapshot_ = TakeSnapshot(facts);
    if (keepDays > 0) {
      // A computer is new only to a database that knew others before.
      std::vector<THistoryEvent> events =
          CompareSnapshots(name, cache.Snapshot(name), snapshot_, cache.Titles(), cache.ReportCount() > 0);
      // eventsPerRun below 1 is raised to 1 before CapEvents trims the list.
      CapEvents(events, static_cast<size_t>(std::max(eventsPerRun, 1)));
      for (THistoryEvent& e : events) e.Seen = now;
      cache.AddEvents(events);
    }
    if (!pageEvents) return;
    *pageEvents = cache.EventsOf(name, pageSince, kChangeRowsPerComputer);
    // Fewer rows than kChangeRowsPerComputer means they are all there is, so their count is the
    // total; only a full page costs a count query. If the limit were 10, 3 rows give a total of 3,
    // while 10 rows ask EventCountOf.
    if (pageTotal)
      *pageTotal = pageEvents->size() < kChangeRowsPerComputer ? pageEvents->size() : cache.EventCountOf(name, pageSince);
  });
}

void TRunMemory::Store(const std::string& name, int64_t size, const std::string& date, const TRunLists& lists,
                       const TListsMark& mark) {
  With([&](TReportCache& cache) {
    // Only when the report added a computer since mark is that last computer's program list
    // encoded into the snapshot; otherwise the snapshot gets an empty TRunPrograms.
    const TRunPrograms programs = lists.Computers.size() > mark.Computers
                                      ? TRunPrograms{&lists.Programs, &lists.Computers.back().ProgramIds}
                                      : TRunPrograms{};
    // Only the lines added since mark belong to this report.
    const std::string lines = EncodeLinesSince(lists, mark, cache.Titles());
    cache.Store(name, size, date, "", lines, EncodeSnapshot(snapshot_, cache.Titles(), programs));
  });
}

void TRunMemory::StoreSkipped(const std::string& name, int64_t size, const std::string& date,
                              const std::string& reason) {
  // A skipped report is stored with its reason and with empty lines and snapshot.
  With([&](TReportCache& cache) { cache.Store(name, size, date, reason, "", ""); });
}

std::optional<TRunMemory::TEvents> TRunMemory::Events(int64_t since, int64_t dropBefore) {
  std::optional<TEvents> events;
  With([&](TReportCache& cache) {
    // Old events are dropped first, so the shown rows and the totals leave them out.
    cache.DropEventsBefore(dropBefore);
    events = TEvents{cache.Events(since, kChangeRowsPerComputer), cache.EventCounts(since)};
  });
  // With may have left the database during the call; then any partial result is thrown away and
  // nothing is returned.
  if (!cache_) events.reset();
  return events;
}

std::optional<std::vector<TDayCounts>> TRunMemory::DayCounts(const TDayCounts& today, const std::string& since,
                                                               const std::string& dropBefore) {
  std::optional<std::vector<TDayCounts>> days;
  With([&](TReportCache& cache) {
    cache.PutDayCounts(today);
    cache.DropDayCountsBefore(dropBefore);
    days = cache.DayCountsSince(since);
  });
  if (!cache_) days.reset();
  return days;
}

void TRunMemory::Commit(const std::string& lineDigest) {
  // Without Begin there is no transaction to commit.
  if (!begun_) return;
  With([&](TReportCache& cache) {
    // The line digest goes into the same transaction, so the stored lines and the digest they were
    // made from are committed together.
    cache.SetLineDigest(lineDigest);
    cache.Commit();
  });
}
