#include "convert/Conversion.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "convert/ChangeDetection.h"
#include "convert/Exports.h"
#include "convert/HealthPage.h"
#include "convert/History.h"
#include "convert/Licenses.h"
#include "convert/Notify.h"
#include "convert/Overview.h"
#include "convert/PagePipeline.h"
#include "convert/RunMemory.h"
#include "convert/RunPlan.h"
#include "convert/SideTask.h"
#include "convert/SiteIndex.h"
#include "convert/SkipReason.h"
#include "convert/SoftwareCatalog.h"
#include "convert/SortPages.h"
#include "page/ComputerFacts.h"
#include "page/PageBuilder.h"
#include "page/ReportLines.h"
#include "page/RunInputs.h"
#include "page/RunLists.h"
#include "platform/Clock.h"
#include "platform/Platform.h"
#include "platform/Signals.h"
#include "storage/Digest.h"
#include "storage/Errors.h"
#include "storage/kvFileUtils.h"
#include "storage/kvStrUtils.h"
#include "template/PageContext.h"

namespace {

// A computer page may grow to this multiple of its report (and this much
// more); report sections beyond are left out.
constexpr size_t kPageGrowth = 16;
constexpr size_t kPageAllowance = 1 << 20;
constexpr int64_t kSecondsPerDay = 86400;

// The group a file the list-page writers made belongs to, by its name.
TOutputGroup GroupOfFile(const std::string& name) {
  if (name == "svod7.htm") return TOutputGroup::SoftwareSummary;
  if (name == "health.htm") return TOutputGroup::Health;
  if (name == "changes.htm") return TOutputGroup::Changes;
  if (name == "soft.htm" || name.rfind(std::string(kTitleFolder) + "/", 0) == 0) return TOutputGroup::Catalog;
  if (name == "search.htm" || name == "search-index.js") return TOutputGroup::Search;
  if (name == "computers.csv" || name == "computers.json" || name == "computers.xlsx") return TOutputGroup::Exports;
  if (name == "software.csv" || name == "software.xlsx") return TOutputGroup::SoftwareExport;
  if (name == "index.htm") return TOutputGroup::SiteIndex;
  if (name == "overview.htm" || name == "licenses.csv") return TOutputGroup::Overview;
  return TOutputGroup::ListPages;
}

// The conversion run: it makes the plan, then carries it out, report by
// report in file order and then group by group, and at its end keeps in
// its record what it made from what.
class TConversion {
 public:
  TConversion(const TRunRequest& request, IRunObserver& observer)
      : request_(request),
        settings_(request.Settings),
        observer_(observer),
        disk_(request.Disk),
        clock_(request.Clock),
        inputs_(request.Settings, request.Disk, request.Clock),
        sources_(request.Disk, request.StateFilePath, ManifestPathOf(request)),
        memory_(request.Disk, request.Settings.UseDatabase != 0 ? request.DatabasePath : std::string(),
                [this](const std::string& text) { Warn(text); }),
        page_(procName_, request.Settings.TestMode > 0) {}

  TRunSummary Run() {
    procName_ = "StartProcess";
    inputs_.Credit = request_.Credit;
    Log("Start Process..");
    HoldTheRun();
    ScanInputFiles();
    StartFilePassProgress();
    Log("In input dir \"" + settings_.InputDir + "\" found " + std::to_string(scan().Names.size()) + " config files");
    sources_.Read(disk_, clock_, settings_, request_.Credit, request_.SectionNames);
    plan_ = MakePlan(sources_.Facts(settings_));
    for (const std::string& line : DescribePlan(plan_, 0)) Log("Plan: " + line);
    RemoveGoneReports();
    if (!plan_.Idle()) StartMemory();
    PassOverReports();
    FinishPages();
    BuildGroups();
    observer_.Progress("Finish !", progressMax_);
    Notify();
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
    if (!earlier) FlushLog(pages_->Written());
    pages_.reset();
    if (earlier) Throw(*earlier);
  }

  const std::string& ProcName() const { return procName_; }

 private:
  static std::string ManifestPathOf(const TRunRequest& request) {
    return request.ManifestPath.empty() ? ChangeFileExt(request.StateFilePath, ".manifest") : request.ManifestPath;
  }

  const TInputScan& scan() const { return sources_.Scan; }
  TStateFile& state() { return sources_.State; }
  TRunRecord& record() { return sources_.Record; }

  // ---- the log ---------------------------------------------------------------
  // While pages are still being written behind the run's thread, what it
  // logs waits until the pages before are on disk: a page that fails ends
  // the log where a run without page workers would have ended it.
  void Log(const std::string& text) {
    if (pages_ && pages_->Submitted() > pages_->Written()) {
      deferredLog_.push_back({pages_->Submitted() - 1, text});
      return;
    }
    observer_.Log(text);
  }

  // Logs the lines that waited for pages before `written`.
  void FlushLog(long long written) {
    while (!deferredLog_.empty() && deferredLog_.front().first < written) {
      observer_.Log(deferredLog_.front().second);
      deferredLog_.pop_front();
    }
  }

  void Warn(const std::string& text) {
    Log("Warning: " + text);
    summary_.Warnings.push_back(text);
  }

  // ---- before the pass -----------------------------------------------------------
  // Only one run at a time may work on a site: the lock beside the program
  // is taken before anything is read or written. Once it is held, the
  // temporary files of a run that was killed are this run's to remove, in
  // every folder the run writes into.
  void HoldTheRun() {
    bool busy = false;
    lock_ = disk_.TryLock(request_.LockFilePath, busy);
    if (!lock_ && busy)
      throw EInOutError(FormatMessage("Cannot open file %s", request_.StateFilePath),
                        "another run of varno_w holds it; start this one again when that run has ended");
    if (!lock_)
      throw EInOutError(FormatMessage("Cannot open file %s", request_.LockFilePath),
                        FailureCause(disk_, request_.LockFilePath));
    int removed = 0;
    for (const std::string& folder : {settings_.ConfigsDir, settings_.ConfigsDir + "/" + kTitleFolder,
                                      ExtractFilePath(request_.StateFilePath)})
      removed += disk_.RemoveLeftoverTemporaries(folder);
    if (removed > 0) Log("Removed " + std::to_string(removed) + " unfinished files of an earlier run");
  }

  void ScanInputFiles() {
    sources_.Scan = ScanInputFolder(disk_, settings_.InputDir);
    summary_.Reports = static_cast<int>(scan().Names.size());
  }

  void StartFilePassProgress() {
    progressMax_ = static_cast<int>(scan().Names.size());
    observer_.BeginProgress({"", progressMax_, TPhaseStyle::Reports});
  }

  // A report whose file is gone (deleted or renamed) takes its page with it,
  // when a run wrote that page. An empty input folder while earlier runs
  // converted reports is more likely a share that is not mounted: the site
  // is kept as it is.
  void RemoveGoneReports() {
    if (plan_.KeptForEmptyInput > 0) {
      summary_.KeptForEmptyInput = plan_.KeptForEmptyInput;
      Log("The input folder holds no report files; the site of " + std::to_string(plan_.KeptForEmptyInput) +
          " reports is kept");
      return;
    }
    for (const std::string& name : plan_.Removed) {
      if (const TRunRecord::TPage* page = record().PageOf(name)) {
        DeleteFileAt(disk_, settings_.ConfigsDir + "/" + page->File);
        summary_.Removed.push_back(name);
        Log("Removed the page of " + name + ": its report file is gone");
      }
      record().ForgetPage(name);
      record().ForgetSkip(name);
      record().ForgetCut(name);
      if (!settings_.AllFiles) state().Forget(name);
    }
  }

  // The database is opened when the run has something to do; the reports
  // gone are forgotten in it.
  void StartMemory() {
    memory_.Open(plan_.LineDigest, settings_.AllFiles);
    if (!memory_.LinesWhy().empty() && plan_.ListsWanted()) {
      // The plan knows which input changed when its record does.
      const bool planKnows = memory_.LinesUsable() == false && !plan_.LinesWhy.empty() && memory_.Usable() &&
                             memory_.LinesWhy() == TReportCache::kOtherLines;
      Log("Every report is read: " + (planKnows ? plan_.LinesWhy : memory_.LinesWhy()));
    }
    now_ = LocalSeconds(clock_.Now());
    changeTemplates_ = LoadChangeTemplates(disk_, settings_.TplChanges);
    memory_.Begin(plan_.Removed, now_, settings_.HistoryKeepDays);
  }

  // ---- the pass over the reports -------------------------------------------------
  void PassOverReports() {
    const bool listsWanted = plan_.ListsWanted();
    if (listsWanted || plan_.Count(TReportAction::Convert) > 0) LoadPageInputs(inputs_, request_.SectionNames);
    // A computer a report: grown by doubling, the list would for a moment
    // take its size three times over.
    if (listsWanted) lists_.Computers.reserve(plan_.Reports.size());
    for (const TReportPlan& report : plan_.Reports) {
      ThrowIfStopped();
      switch (report.Action) {
        case TReportAction::Convert: ConvertReport(report.Name); break;
        case TReportAction::Skip: Skip(report.Name, report.Why, false); break;
        case TReportAction::Keep:
          if (listsWanted) LinesOf(report.Name);
          else Unchanged(report.Name);
          break;
      }
    }
    if (memory_.Replayed() > 0)
      Log("Took the lines of " + std::to_string(memory_.Replayed()) + " unchanged reports from the database");
  }

  void Unchanged(const std::string& name) {
    RecalledCut(name);
    ++summary_.Unchanged;
    observer_.Progress(name, ++progressPosition_);
  }

  int64_t Size(const std::string& name) const { return scan().Sizes.at(name); }
  std::string Date(const std::string& name) const { return ReportDateText(scan(), name); }

  // A report whose page is to be built: read, screened, built.
  void ConvertReport(const std::string& name) {
    const bool changed = CheckFileDate(state(), scan(), name, settings_.AllFiles);
    TScreenedReport screened = ScreenReport(disk_, settings_, name, scan().NameProblem(name));
    if (screened.Unreadable) {
      NotRead(name, screened);
      return;
    }
    if (!screened.SkipReason.empty()) {
      Invalid(name, screened.SkipReason, changed);
      return;
    }
    NoteCut(name, screened.Cut, changed);
    Read(name, std::move(screened.Report), true);
  }

  // A report whose page stands: its lines, from the database when it keeps
  // them, else from the report.
  void LinesOf(const std::string& name) {
    std::string reason;
    switch (memory_.Replay(name, Size(name), Date(name), false, lists_, reason)) {
      case TRunMemory::TStored::Lines: Unchanged(name); return;
      case TRunMemory::TStored::Skipped: Skip(name, reason, false); return;
      case TRunMemory::TStored::None: break;
    }
    TScreenedReport screened = ScreenReport(disk_, settings_, name, scan().NameProblem(name));
    if (screened.Unreadable) {
      NotRead(name, screened);
      return;
    }
    if (!screened.SkipReason.empty()) {
      Invalid(name, screened.SkipReason, false);
      return;
    }
    NoteCut(name, screened.Cut, false);
    Read(name, std::move(screened.Report), false);
  }

  // A report past what one report may bring in the lists keeps its page
  // and gives the lists only what fits.
  void NoteCut(const std::string& name, const std::string& cut, bool changed) {
    if (cut.empty()) {
      record().ForgetCut(name);
      return;
    }
    record().SetCut(name, {Date(name), cut});
    summary_.Cut.push_back({name, cut, changed && !settings_.AllFiles});
    Log("Cut " + name + ": " + cut);
  }

  // What the record says was cut of a report that is not read this run.
  void RecalledCut(const std::string& name) {
    const TRunRecord::TSkip* cut = record().CutOf(name);
    if (cut && cut->Date == Date(name)) summary_.Cut.push_back({name, cut->Reason, false});
  }

  // A report that could not be read (a co-user's lock, no permission, a
  // failing disk) may be read next time: it keeps its last page and the
  // lines it gave when last read, and no date is recorded for it, so the
  // next run reads it again.
  void NotRead(const std::string& name, const TScreenedReport& screened) {
    Log("Error open\\read file !");
    if (!settings_.AllFiles) state().Forget(name);
    std::string reason;
    const bool kept = memory_.Replay(name, Size(name), Date(name), true, lists_, reason) == TRunMemory::TStored::Lines;
    std::string why = "could not be read (" + screened.Cause + ")";
    if (kept) why += "; its last page and lines are kept";
    else if (record().PageOf(name)) why += "; its last page is kept";
    why += "; it is read again next run";
    summary_.Skipped.push_back({name, why, true});
    Log("Skipped " + name + ": " + why);
    observer_.Progress(name, ++progressPosition_);
  }

  // A report that was read and is no report the site can show: remembered,
  // so that it is not read again until it changes. Its page, if it had one,
  // is kept.
  void Invalid(const std::string& name, const std::string& reason, bool changed) {
    Skip(name, reason, changed);
    memory_.StoreSkipped(name, Size(name), Date(name), reason);
    record().SetSkip(name, {Date(name), reason});
  }

  void Skip(const std::string& name, const std::string& reason, bool changed) {
    summary_.Skipped.push_back({name, reason, changed && !settings_.AllFiles});
    Log("Skipped " + name + ": " + reason);
    observer_.Progress(name, ++progressPosition_);
  }

  void Read(const std::string& name, std::unique_ptr<TkvIniFile> report, bool pageWanted) {
    record().ForgetSkip(name);
    Log("Read data from file " + name);
    if (!report->SourceEncoding().empty())
      Log("Converted " + name + " from " + report->SourceEncoding() + " to windows-1251");
    BuildPage(name, std::move(report), pageWanted);
    if (pageWanted) ++summary_.Converted;
    else ++summary_.Unchanged;
    observer_.Progress(name, ++progressPosition_);
  }

  int64_t PageSince() const { return now_ - int64_t{settings_.HistoryPageDays} * kSecondsPerDay; }

  void BuildPage(const std::string& name, std::unique_ptr<TkvIniFile> report, bool pageWanted) {
    page_.MaxBytes = MaxPageBytes(name);
    std::vector<THistoryEvent> events;
    size_t total = 0;
    // One reading of the report's facts serves its history and its lines.
    TComputerFacts facts = ReadComputerFacts(inputs_, name, *report);
    memory_.Record(name, facts, now_, settings_.HistoryKeepDays, settings_.EventsPerRun,
                   pageWanted ? &events : nullptr, &total, PageSince());
    const TStringList changes = ComputerChangeLines(changeTemplates_, events, settings_.HistoryPageDays, total);
    const TListsMark mark = MarkLists(lists_);
    if (!pageWanted || request_.PageWorkers <= 0) {
      ProcessFlie(inputs_, lists_, page_, name, *report, pageWanted, nullptr, &changes, &facts);
    } else {
      TPageJob job;
      ProcessFlie(inputs_, lists_, page_, name, *report, pageWanted, &job.Page, &changes, &facts);
      job.Report = std::move(report);
      job.MaxBytes = page_.MaxBytes;
      if (!pages_) pages_ = std::make_unique<TPagePipeline>(inputs_, request_.PageWorkers, settings_.TestMode > 0);
      if (const std::optional<TPageFailure> failure = pages_->Submit(std::move(job))) Throw(*failure);
      FlushLog(pages_->Written());
    }
    memory_.Store(name, Size(name), Date(name), lists_, mark);
    if (!pageWanted) return;
    ++summary_.PagesWritten;
    anyPageWritten_ = true;
    record().SetPage(name, {ComputerPageBase(name) + ".htm", plan_.PageDigest, Expiry(events, total)});
  }

  // When the oldest change the page lists falls out of its days, and the
  // page has to be built again; 0 for a page without changes.
  int64_t Expiry(const std::vector<THistoryEvent>& events, size_t total) const {
    if (events.empty() || !changeTemplates_.Loaded) return 0;
    int64_t oldest = events.front().Seen;
    for (const THistoryEvent& e : events) oldest = std::min(oldest, e.Seen);
    const int64_t expiry = oldest + int64_t{settings_.HistoryPageDays} * kSecondsPerDay;
    // Changes not shown but counted age too; their count is looked at again
    // a day later.
    return total > events.size() ? std::min(expiry, now_ + kSecondsPerDay) : expiry;
  }

  size_t MaxPageBytes(const std::string& name) const {
    const int64_t size = Size(name);
    return static_cast<size_t>(size > 0 ? size : 0) * kPageGrowth + kPageAllowance;
  }

  // Every computer page is written before the list pages begin.
  void FinishPages() {
    if (!pages_) return;
    const std::optional<TPageFailure> failure = pages_->Finish();
    if (!failure) FlushLog(pages_->Written());
    pages_.reset();
    if (failure) Throw(*failure);
  }

  [[noreturn]] void Throw(const TPageFailure& failure) {
    // What was logged for reports after the failed page never happened in
    // a run without page workers.
    FlushLog(failure.Job);
    deferredLog_.clear();
    procName_ = failure.Step;
    std::rethrow_exception(failure.Error);
  }

  // ---- the groups of outputs -----------------------------------------------------
  bool Rebuilds(TOutputGroup group) const { return plan_.Group(group).Rebuild; }

  // What a group is made with but for the fleet and the day: the program,
  // its settings sections and templates; and the credit line's name.
  std::string MadeWith(TOutputGroup group) const {
    TDigest digest;
    digest.Add(request_.Credit);
    for (const auto& [key, value] : plan_.Group(group).Inputs)
      if (key != "day" && key != "fleet") digest.Add(key).Add(value);
    return digest.Hex();
  }

  void BuildGroups() {
    if (!anyPageWritten_ && summary_.Removed.empty()) Log("Files not changed.");
    if (!plan_.ListsWanted()) return;
    lists_.EndPass();
    TListPagesRun run(settings_, disk_, clock_, request_.Credit, lists_, observer_, procName_,
                      static_cast<int>(scan().Names.size()), produced_);
    run.Workers = request_.PageWorkers;
    run.WroteBefore = [this](const std::string& file) {
      // A site made before runs kept their record: its title pages are the
      // program's own, in a folder of its own.
      return record().Wrote(file) ||
             (!record().Existed() && file.rfind(std::string(kTitleFolder) + "/", 0) == 0);
    };
    run.MadeBefore = [this](const std::string& path) {
      const std::string name = TRunRecord::RelativeName(settings_.ConfigsDir, path);
      if (name.empty()) return std::string();
      const TRunRecord::TGroup* group = record().GroupOf(GroupKey(GroupOfFile(name)));
      if (!group) return std::string();
      const auto made = group->Made.find(name);
      return made == group->Made.end() ? std::string() : made->second;
    };
    run.TitlePagesMadeWith = MadeWith(TOutputGroup::Catalog);
    // What needs a look, and the inventory for other programs. The exports
    // are the largest files of a run and read only the finished lists, so
    // with a worker to spare they are written while the pages are made.
    std::vector<TSkippedReport> noted = summary_.Skipped;
    for (const TSkippedReport& cut : summary_.Cut) noted.push_back({cut.Name, "cut: " + cut.Reason, cut.News});
    THealthFindings health = FindHealth(settings_, lists_.Computers, noted, clock_.Now());
    // Licences and watch lists, from the software owners.
    const TLicenseBook licenses(settings_, lists_);
    for (const std::string& problem : licenses.Problems()) Warn(problem);
    health.Licenses = licenses.Uses();
    health.Watch = FindWatchFindings(settings_, lists_);
    run.Licenses = &licenses;
    if (!settings_.NotifyCommand.empty()) findings_ = ListFindings(health, lists_.Computers);
    int exportsWritten = 0;
    const TExportParts parts{Rebuilds(TOutputGroup::Exports), Rebuilds(TOutputGroup::SoftwareExport)};
    const TExportMemory exportMemory{MadeWith(TOutputGroup::SoftwareExport), run.MadeBefore};
    TSideTask exports(request_.PageWorkers > 0, [&] {
      exportsWritten = WriteExports(disk_, produced_, settings_, lists_, health, parts, exportMemory);
    });
    const bool lists = Rebuilds(TOutputGroup::ListPages), software = Rebuilds(TOutputGroup::SoftwareSummary);
    if (lists && (!lists_.SortLists[1].Empty() || run.WroteBefore("sort1.htm"))) SortPages(run);
    if (lists || software) SummaryPages(run, lists, software);
    if (lists) UserSummaryPages(run);
    bool titlePages = record().GroupOf(GroupKey(TOutputGroup::Catalog)) &&
                      !record().GroupOf(GroupKey(TOutputGroup::Catalog))->Files.empty();
    if (Rebuilds(TOutputGroup::Catalog)) titlePages = WriteSoftwareCatalog(run).TitlePages > 0;
    if (Rebuilds(TOutputGroup::Search)) WriteSearchPage(run, titlePages);
    if (Rebuilds(TOutputGroup::Health)) WriteHealthPage(run, health, lists_.Computers);
    if (Rebuilds(TOutputGroup::Changes)) WriteChanges(run);
    if (Rebuilds(TOutputGroup::SiteIndex)) WriteSiteIndex(run);
    if (Rebuilds(TOutputGroup::Overview)) WriteOverview(run, health, licenses);
    exports.Wait();
    run.PagesWritten += exportsWritten;
    if (run.ProgressMax > 0) progressMax_ = run.ProgressMax;
    summary_.PagesWritten += run.PagesWritten;
  }

  // changes.htm, with the list pages; old events are dropped first.
  void WriteChanges(TListPagesRun& run) {
    if (!changeTemplates_.Loaded) {
      Log("Changes page skipped: no templates " + settings_.TplChanges);
      return;
    }
    const std::optional<TRunMemory::TEvents> events =
        memory_.Events(PageSince(), now_ - int64_t{settings_.HistoryKeepDays} * kSecondsPerDay);
    if (!events) {
      Log("Changes page skipped: no database");
      return;
    }
    WriteChangesPage(run, changeTemplates_, events->Shown, settings_.HistoryPageDays, events->Totals);
  }

  // overview.htm and licenses.csv. The fleet's counts of today go into the
  // database, which gives the overview the counts of the days before.
  void WriteOverview(TListPagesRun& run, const THealthFindings& health, const TLicenseBook& licenses) {
    const TLocalTime today = clock_.Now();
    const TDayCounts counts = CountFleet(settings_, lists_.Computers, health, today);
    const std::optional<std::vector<TDayCounts>> days =
        memory_.DayCounts(counts, OverviewFirstDay(today), DayCountsKeptFrom(today));
    std::string why;
    if (!days) {
      why = settings_.UseDatabase == 0 || request_.DatabasePath.empty()
                ? "No trends: the database is off ([HISTORY] Database=0). These are the counts of today."
                : "No trends: the database could not be used in this run. These are the counts of today.";
    } else if (days->size() < 2) {
      why = "The database keeps the fleet's counts from today on: the charts begin with the second day counted.";
    }
    WriteOverviewPage(run, {health, lists_.Computers, counts, days, why});
    WriteLicensesCsv(run, licenses);
  }

  // ---- the end ---------------------------------------------------------------------
  // The pages must be on disk before the state file says they are done. A
  // stop asked for until here still leaves the state file as it was.
  void SaveState() {
    procName_ = "StartProcess";
    if (!plan_.Idle()) SyncFileSystemOf(disk_, settings_.ConfigsDir);
    ThrowIfStopped();
    memory_.Commit(plan_.LineDigest);
    if (!plan_.Idle()) SaveRecord();
    if (!settings_.AllFiles) state().Save();
  }

  // After a run whose findings differ from those last handed to [NOTIFY]
  // Command, the command gets the new and the cleared ones: once the pages
  // are written, before the state file says the run is done, so that a run
  // that ends in between is made again and tells its findings then. `--check`
  // never gets here.
  void Notify() {
    if (!findings_ || settings_.NotifyCommand.empty() || !request_.Commands) return;
    procName_ = "Notify";
    const TNotifyResult result = NotifyFindings(
        {disk_, *request_.Commands, settings_, ChangeFileExt(request_.StateFilePath, ".findings"), clock_.Now()},
        *findings_);
    for (const std::string& line : result.Log) Log(line);
    if (!result.Warning.empty()) Warn(result.Warning);
    alertFailed_ = !result.Warning.empty();
  }

  // An alert that failed is offered again by the next run: the record says
  // the overview was made with it pending, so the next run makes its lists.
  void KeepAlertPending(TRunRecord& r) {
    const TRunRecord::TGroup* overview = r.GroupOf(GroupKey(TOutputGroup::Overview));
    if (!alertFailed_ || !overview) return;
    TRunRecord::TGroup pending = *overview;
    pending.Inputs[kAlertPending] = "failed";
    r.SetGroup(GroupKey(TOutputGroup::Overview), std::move(pending));
  }

  // What each output was made from, and the files of each group rebuilt;
  // written before the state file, so that a run that ends between the two
  // builds what the state file does not yet know of once more.
  void SaveRecord() {
    TRunRecord& r = record();
    r.SetConfigsDir(settings_.ConfigsDir);
    r.SetGroup("pages", {plan_.PageInputs, {}});
    r.SetGroup("lines", {plan_.LineInputs, {}});
    const std::string fleet = FleetDigest(
        scan().Names,
        [this](const std::string& name) {
          const std::string* date = state().Date(name);
          return date ? *date : std::string();
        },
        plan_.LineDigest);
    std::array<std::vector<std::string>, kOutputGroups> files;
    std::array<std::map<std::string, std::string>, kOutputGroups> made;
    for (const std::string& path : produced_.Paths()) {
      const std::string name = TRunRecord::RelativeName(settings_.ConfigsDir, path);
      if (name.empty()) continue;
      const size_t g = static_cast<size_t>(GroupOfFile(name));
      files[g].push_back(name);
      if (std::string madeFrom = produced_.MadeFrom(path); !madeFrom.empty()) made[g][name] = std::move(madeFrom);
    }
    for (size_t g = 0; g < kOutputGroups; ++g) {
      const TGroupPlan& group = plan_.Groups[g];
      if (!group.Rebuild) continue;
      TRunRecord::TGroup built{group.Inputs, std::move(files[g]), std::move(made[g])};
      built.Inputs["fleet"] = fleet;
      r.SetGroup(GroupKey(static_cast<TOutputGroup>(g)), std::move(built));
    }
    KeepAlertPending(r);
    if (!r.Save()) Warn("the record of what the runs wrote cannot be saved: " + FailureCause(disk_, ManifestPathOf(request_)));
  }

  const TRunRequest& request_;
  const TSettings& settings_;
  IRunObserver& observer_;
  IDisk& disk_;
  const IClock& clock_;
  std::string procName_;
  std::unique_ptr<ILock> lock_;
  TRunInputs inputs_;
  TPlanSources sources_;
  TRunPlan plan_;
  TRunMemory memory_;
  TRunLists lists_;
  TPageContext page_;
  std::unique_ptr<TPagePipeline> pages_;
  std::deque<std::pair<long long, std::string>> deferredLog_;  // (pages before it, line)
  TProducedFiles produced_;
  TRunSummary summary_;
  bool anyPageWritten_ = false;
  int64_t now_ = 0;
  TChangeTemplates changeTemplates_;
  std::optional<std::vector<TFinding>> findings_;  // of a run that made its lists
  bool alertFailed_ = false;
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
