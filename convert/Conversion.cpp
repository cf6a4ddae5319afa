#include "convert/Conversion.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "convert/ChangeDetection.h"
#include "convert/Exports.h"
#include "convert/HealthPage.h"
#include "convert/History.h"
#include "convert/ReportCache.h"
#include "convert/SiteIndex.h"
#include "convert/SoftwareCatalog.h"
#include "convert/PagePipeline.h"
#include "convert/SkipReason.h"
#include "convert/SideTask.h"
#include "convert/SortPages.h"
#include "page/PageBuilder.h"
#include "page/ReportLines.h"
#include "page/RunInputs.h"
#include "page/RunLists.h"
#include "platform/Clock.h"
#include "platform/Signals.h"
#include "storage/Errors.h"
#include "storage/kvFileUtils.h"
#include "template/PageContext.h"

namespace {

// A computer page may grow to this multiple of its report (and this much
// more); report sections beyond are left out.
constexpr size_t kPageGrowth = 16;
constexpr size_t kPageAllowance = 1 << 20;
constexpr int64_t kSecondsPerDay = 86400;

class TConversion {
 public:
  TConversion(const TRunRequest& request, IRunObserver& observer)
      : request_(request),
        settings_(request.Settings),
        observer_(observer),
        inputs_(request.Settings),
        state_(request.StateFilePath),
        page_(procName_, request.Settings.TestMode > 0) {}

  TRunSummary Run() {
    procName_ = "StartProcess";
    inputs_.Credit = request_.Credit;
    observer_.Log("Start Process..");
    HoldTheRun();
    ScanInputFiles();
    StartFilePassProgress();
    observer_.Log("In input dir \"" + settings_.InputDir + "\" found " + std::to_string(scan_.Names.size()) +
                  " config files");
    state_.Load();
    RemoveGoneReports();
    inputs_.ListsWanted = !summary_.Removed.empty() || AnyReportChanged(state_, scan_, settings_.AllFiles);
    OpenDatabase();
    if (!inputs_.ListsWanted && NothingToRead()) {
      TakeEveryReportFromDatabase();
    } else {
      if (inputs_.ListsWanted && !scan_.Empty()) LoadPageInputs(inputs_, request_.SectionNames);
      StartDatabaseRun();
      for (const std::string& name : scan_.Names) {
        ThrowIfStopped();
        ConvertFile(name);
      }
      if (fromDatabase_ > 0)
        observer_.Log("Took the lines of " + std::to_string(fromDatabase_) + " unchanged reports from the database");
    }
    FinishPages();
    BuildIndexPages();
    observer_.Progress("Finish !", progressMax_);
    SaveState();
    return summary_;
  }

  // The run failed: the pages before the failure in file order are written
  // (one of them may have failed first: that failure is the run's), and the
  // state file keeps its old content. A stopped run waits for nothing.
  void Abort() {
    if (!pages_) return;
    if (StopSignal() != 0) {
      pages_.reset();
      return;
    }
    const std::optional<TPageFailure> earlier = pages_->Finish();
    pages_.reset();
    if (earlier) Throw(*earlier);
  }

  const std::string& ProcName() const { return procName_; }

 private:
  // Only one run at a time may work on a site: the lock beside the program
  // is taken before anything is read or written. Once it is held, the
  // temporary files of a run that was killed are this run's to remove.
  void HoldTheRun() {
    bool busy = false;
    lock_ = RealDisk().TryLock(request_.LockFilePath, busy);
    if (!lock_ && busy)
      throw EInOutError(FormatMessage("Cannot open file %s", request_.StateFilePath),
                        "another run of varno_w holds it; start this one again when that run has ended");
    if (!lock_)
      throw EInOutError(FormatMessage("Cannot open file %s", request_.LockFilePath),
                        FailureCause(request_.LockFilePath));
    int removed = RealDisk().RemoveLeftoverTemporaries(settings_.ConfigsDir);
    removed += RealDisk().RemoveLeftoverTemporaries(ExtractFilePath(request_.StateFilePath));
    if (removed > 0) observer_.Log("Removed " + std::to_string(removed) + " unfinished files of an earlier run");
  }

  // ---- the run's database --------------------------------------------------

  // Opens the database and decides whether its lines may stand in for the
  // reports. Nothing is written to it yet.
  void OpenDatabase() {
    if (request_.DatabasePath.empty() || settings_.UseDatabase == 0) return;
    try {
      cache_ = std::make_unique<TReportCache>(request_.DatabasePath);
      if (cache_->RemadeDamaged()) Warn(request_.DatabasePath + ": " + cache_->Remade() + "; made anew");
      const std::string outdated =
          settings_.AllFiles ? "ALLFILES"
                             : cache_->Outdated(RunFingerprint(settings_, request_.Credit, request_.SectionNames));
      linesUsable_ = outdated.empty();
      if (!linesUsable_ && inputs_.ListsWanted) observer_.Log("Every report is read: " + outdated);
      cache_->LoadReports(inputs_.ListsWanted && linesUsable_);
    } catch (const EDatabaseError& e) {
      LeaveDatabase(e);
    }
  }

  // When no report changed, the database can tell what screening every
  // report would: nothing needs opening.
  bool NothingToRead() const {
    if (!cache_ || !linesUsable_ || scan_.Empty()) return false;
    for (const std::string& name : scan_.Names)
      if (!cache_->Unchanged(name, scan_.Sizes.at(name), scan_.Dates.at(name))) return false;
    return true;
  }

  void TakeEveryReportFromDatabase() {
    for (const std::string& name : scan_.Names) {
      const TCachedReport* report = cache_->Unchanged(name, scan_.Sizes.at(name), scan_.Dates.at(name));
      if (!report->Skip.empty()) {
        Skip(name, report->Skip, false);
        continue;
      }
      ++summary_.Unchanged;
      observer_.Progress(name, ++progressPosition_);
    }
  }

  // The run's transaction begins; a run whose stored lines cannot be used
  // marks every row outdated, so that only rows stored anew are used later.
  void StartDatabaseRun() {
    if (!inputs_.ListsWanted) return;
    now_ = LocalSeconds(RealClock().Now());
    changeTemplates_ = LoadChangeTemplates(settings_.TplChanges);
    WithDatabase([&](TReportCache& cache) {
      cache.Begin();
      if (!linesUsable_) cache.OutdateReports();
      for (const std::string& name : summary_.Removed) {
        if (settings_.HistoryKeepDays > 0) RecordGone(cache, name);
        cache.Forget(name);
      }
    });
  }

  // The lines of an unchanged report as the database keeps them.
  bool TakeFromDatabase(const std::string& name) {
    if (!cache_ || !linesUsable_) return false;
    const TCachedReport* report = cache_->Unchanged(name, scan_.Sizes.at(name), scan_.Dates.at(name));
    if (!report) return false;
    if (!report->Skip.empty()) {
      Skip(name, report->Skip, false);
      return true;
    }
    TReportLines lines;
    if (!DecodeLines(report->Lines, lines, cache_->Titles())) return false;
    if (!storedTitles_) storedTitles_.emplace(cache_->Titles());
    ReplayLines(lists_, lines, &*storedTitles_);
    ++fromDatabase_;
    ++summary_.Unchanged;
    observer_.Progress(name, ++progressPosition_);
    return true;
  }

  void StoreSkipped(const std::string& name, const std::string& reason) {
    if (!inputs_.ListsWanted) return;
    WithDatabase([&](TReportCache& cache) {
      cache.Store(name, scan_.Sizes.at(name), scan_.Dates.at(name), reason, "", "");
    });
  }

  // Compares the report with its stored snapshot: the differences become
  // events, and the computer's recent events the lines of its page.
  TStringList RecordHistory(const std::string& name, TkvIniFile& report, bool pageWanted) {
    TStringList changes;
    WithDatabase([&](TReportCache& cache) {
      snapshot_ = TakeSnapshot(inputs_, report);
      if (settings_.HistoryKeepDays > 0) {
        std::vector<THistoryEvent> events =
            CompareSnapshots(name, cache.Snapshot(name), snapshot_, cache.Titles(), cache.ReportCount() > 0);
        for (THistoryEvent& e : events) e.Seen = now_;
        cache.AddEvents(events);
      }
      if (pageWanted)
        changes = ComputerChangeLines(changeTemplates_, cache.EventsOf(name, PageSince()), settings_.HistoryPageDays);
    });
    return changes;
  }

  // A report that is gone ends its computer's history with an event.
  void RecordGone(TReportCache& cache, const std::string& name) {
    std::vector<THistoryEvent> events = GoneEvents(name, cache.Snapshot(name), cache.Titles());
    for (THistoryEvent& e : events) e.Seen = now_;
    cache.AddEvents(events);
  }

  void StoreLines(const std::string& name, const TListsMark& mark) {
    WithDatabase([&](TReportCache& cache) {
      const TReportLines lines = LinesSince(lists_, mark);
      cache.Store(name, scan_.Sizes.at(name), scan_.Dates.at(name), "", EncodeLines(lines, cache.Titles()),
                  EncodeSnapshot(snapshot_, cache.Titles()));
    });
  }

  int64_t PageSince() const { return now_ - int64_t{settings_.HistoryPageDays} * kSecondsPerDay; }

  // changes.htm, with the list pages; old events are dropped first.
  void WriteChanges(TListPagesRun& run) {
    if (!cache_) {
      observer_.Log("Changes page skipped: no database");
      return;
    }
    if (!changeTemplates_.Loaded) {
      observer_.Log("Changes page skipped: no templates " + settings_.TplChanges);
      return;
    }
    std::vector<THistoryEvent> events;
    WithDatabase([&](TReportCache& cache) {
      cache.DropEventsBefore(now_ - int64_t{settings_.HistoryKeepDays} * kSecondsPerDay);
      events = cache.Events(PageSince());
    });
    if (cache_) WriteChangesPage(run, changeTemplates_, events, settings_.HistoryPageDays);
  }

  // After the pages are on disk and before the state file: the run's
  // changes to the database become one.
  void CommitDatabase() {
    if (!inputs_.ListsWanted) return;
    WithDatabase([&](TReportCache& cache) {
      cache.SetFingerprint(RunFingerprint(settings_, request_.Credit, request_.SectionNames));
      cache.Commit();
    });
  }

  // A database that cannot be used is left for the rest of the run, with a
  // warning; a damaged one is removed, so that the next run makes it anew.
  template <class TWork>
  void WithDatabase(TWork&& work) {
    if (!cache_) return;
    try {
      work(*cache_);
    } catch (const EDatabaseError& e) {
      LeaveDatabase(e);
    }
  }

  void LeaveDatabase(const EDatabaseError& e) {
    storedTitles_.reset();
    cache_.reset();
    linesUsable_ = false;
    if (e.Corrupt())
      for (const std::string& file : TReportCache::Files(request_.DatabasePath)) RealDisk().Delete(file);
    Warn(std::string(e.what()) + "; this run goes on without the database");
  }

  void Warn(const std::string& text) {
    observer_.Log("Warning: " + text);
    summary_.Warnings.push_back(text);
  }

  void ScanInputFiles() {
    scan_ = ScanInputFolder(settings_.InputDir);
    summary_.Reports = static_cast<int>(scan_.Names.size());
  }

  void StartFilePassProgress() {
    progressMax_ = static_cast<int>(scan_.Names.size());
    observer_.BeginProgress({"", progressMax_, clWhite, clBlue});
  }

  // A report whose file is gone (deleted or renamed) takes its page with it.
  // An empty input folder while earlier runs converted reports is more
  // likely a share that is not mounted: the site is kept as it is.
  void RemoveGoneReports() {
    const std::vector<std::string> gone = GoneReports(state_, scan_);
    if (gone.empty()) return;
    if (scan_.Empty()) {
      summary_.KeptForEmptyInput = static_cast<int>(gone.size());
      observer_.Log("The input folder holds no report files; the site of " + std::to_string(gone.size()) +
                    " reports is kept");
      return;
    }
    for (const std::string& name : gone) {
      DeleteFileAt(ComputerPagePath(settings_, name));
      if (!settings_.AllFiles) state_.Forget(name);
      summary_.Removed.push_back(name);
      observer_.Log("Removed the page of " + name + ": its report file is gone");
    }
    anyFileChanged_ = true;
  }

  // Opens one report and hands it to the page builder when it is a report
  // with an acceptable MAC address; every other file is skipped with its
  // reason.
  void ConvertFile(const std::string& name) {
    const bool changed = CheckFileDate(state_, scan_, name, settings_.AllFiles);
    if (inputs_.ListsWanted && !changed && TakeFromDatabase(name)) return;
    TScreenedReport screened = ScreenReport(settings_, name, scan_.NameProblem(name));
    if (screened.Unreadable) observer_.Log("Error open\\read file !");
    if (!screened.SkipReason.empty()) {
      Skip(name, screened.SkipReason, changed);
      StoreSkipped(name, screened.SkipReason);
      return;
    }
    std::unique_ptr<TkvIniFile> report = std::move(screened.Report);
    observer_.Log("Read data from file " + name);
    if (!report->SourceEncoding().empty())
      observer_.Log("Converted " + name + " from " + report->SourceEncoding() + " to windows-1251");
    BuildPage(name, std::move(report), changed);
    if (changed) ++summary_.Converted;
    else ++summary_.Unchanged;
    observer_.Progress(name, ++progressPosition_);
  }

  // A report that changed into one that is skipped leaves the lists, so they
  // are made anew.
  void Skip(const std::string& name, const std::string& reason, bool changed) {
    if (changed && inputs_.ListsWanted) anyFileChanged_ = true;
    summary_.Skipped.push_back({name, reason, changed && !settings_.AllFiles});
    observer_.Log("Skipped " + name + ": " + reason);
  }

  void BuildPage(const std::string& name, std::unique_ptr<TkvIniFile> report, bool changed) {
    const bool pageWanted = inputs_.ListsWanted && changed;
    if (pageWanted) anyFileChanged_ = true;
    page_.MaxBytes = MaxPageBytes(name);
    const bool remembered = inputs_.ListsWanted && cache_;
    const TStringList changes = remembered ? RecordHistory(name, *report, pageWanted) : TStringList();
    const TListsMark mark = MarkLists(lists_);
    if (!pageWanted || request_.PageWorkers <= 0) {
      ProcessFlie(inputs_, lists_, page_, name, *report, changed, nullptr, &changes);
      if (remembered) StoreLines(name, mark);
      if (pageWanted) ++summary_.PagesWritten;
      return;
    }
    TPageJob job;
    ProcessFlie(inputs_, lists_, page_, name, *report, changed, &job.Page, &changes);
    if (remembered) StoreLines(name, mark);
    job.Report = std::move(report);
    job.MaxBytes = page_.MaxBytes;
    if (!pages_) pages_ = std::make_unique<TPagePipeline>(inputs_, request_.PageWorkers, settings_.TestMode > 0);
    if (const std::optional<TPageFailure> failure = pages_->Submit(std::move(job))) Throw(*failure);
    ++summary_.PagesWritten;
  }

  size_t MaxPageBytes(const std::string& name) const {
    const int64_t size = RealDisk().Stat(settings_.InputDir + "/" + name).size;
    return static_cast<size_t>(size > 0 ? size : 0) * kPageGrowth + kPageAllowance;
  }

  // Every computer page is written before the list pages begin.
  void FinishPages() {
    if (!pages_) return;
    const std::optional<TPageFailure> failure = pages_->Finish();
    pages_.reset();
    if (failure) Throw(*failure);
  }

  [[noreturn]] void Throw(const TPageFailure& failure) {
    procName_ = failure.Step;
    std::rethrow_exception(failure.Error);
  }

  void BuildIndexPages() {
    if (!anyFileChanged_) {
      observer_.Log("Files not changed.");
      return;
    }
    lists_.EndPass();
    TListPagesRun run(settings_, request_.Credit, lists_, observer_, procName_, static_cast<int>(scan_.Names.size()));
    run.Workers = request_.PageWorkers;
    // What needs a look, and the inventory for other programs. The exports
    // are the largest files of a run and read only the finished lists, so
    // with a worker to spare they are written while the pages are made.
    const THealthFindings health = FindHealth(settings_, lists_.Computers, summary_.Skipped, RealClock().Now());
    int exportsWritten = 0;
    TSideTask exports(request_.PageWorkers > 0,
                      [&] { exportsWritten = WriteExports(settings_, lists_, health); });
    if (!lists_.SortLists[1].Empty()) {
      SortPages(run);
      SummaryPages(run);
    }
    UserSummaryPages(run);
    const TCatalogCount catalog = WriteSoftwareCatalog(run);
    WriteSearchPage(run, catalog.TitlePages > 0);
    WriteHealthPage(run, health, lists_.Computers);
    WriteChanges(run);
    WriteSiteIndex(run);
    exports.Wait();
    run.PagesWritten += exportsWritten;
    progressMax_ = run.ProgressMax;
    summary_.PagesWritten += run.PagesWritten;
  }

  // The pages must be on disk before the state file says they are done. A
  // stop asked for until here still leaves the state file as it was.
  void SaveState() {
    procName_ = "StartProcess";
    if (anyFileChanged_) SyncFileSystemOf(settings_.ConfigsDir);
    ThrowIfStopped();
    CommitDatabase();
    if (!settings_.AllFiles) state_.Save();
  }

  const TRunRequest& request_;
  const TSettings& settings_;
  IRunObserver& observer_;
  std::string procName_;
  std::unique_ptr<ILock> lock_;
  TInputScan scan_;
  TRunInputs inputs_;
  TRunLists lists_;
  TStateFile state_;
  TPageContext page_;
  std::unique_ptr<TPagePipeline> pages_;
  TRunSummary summary_;
  bool anyFileChanged_ = false;
  std::unique_ptr<TReportCache> cache_;
  std::optional<TStoredTitles> storedTitles_;  // the run's numbers of the titles cache_ holds
  bool linesUsable_ = false;  // the stored lines may stand in for unchanged reports
  int fromDatabase_ = 0;
  int64_t now_ = 0;
  TSnapshot snapshot_;  // of the report being read
  TChangeTemplates changeTemplates_;
  int progressPosition_ = 0;
  int progressMax_ = 0;
};

// The failure with the step it happened in; a failure that is not the
// program's own becomes one.
[[noreturn]] void RethrowWithStep(const std::string& step) {
  try {
    throw;
  } catch (EVarnoError& e) {
    if (!e.HasStep()) e.SetStep(step);
    throw;
  } catch (const std::exception& e) {
    EVarnoError wrapped(TErrorKind::Foreign, e.what());
    wrapped.SetStep(step);
    throw wrapped;
  }
}

}  // namespace

TRunSummary StartProcess(const TRunRequest& request, IRunObserver& observer) {
  TConversion run(request, observer);
  try {
    return run.Run();
  } catch (...) {
    try {
      run.Abort();
    } catch (...) {
      RethrowWithStep(run.ProcName());
    }
    RethrowWithStep(run.ProcName());
  }
}
