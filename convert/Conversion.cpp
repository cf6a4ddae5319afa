#include "convert/Conversion.h"

#include <memory>
#include <optional>
#include <string>

#include "convert/ChangeDetection.h"
#include "convert/PagePipeline.h"
#include "convert/SortPages.h"
#include "page/PageBuilder.h"
#include "page/RunInputs.h"
#include "page/RunLists.h"
#include "platform/Clock.h"
#include "storage/Errors.h"
#include "storage/kvFileUtils.h"
#include "template/MacLookup.h"
#include "template/PageContext.h"

namespace {

class TConversion {
 public:
  TConversion(const TRunRequest& request, IRunObserver& observer)
      : request_(request),
        settings_(request.Settings),
        observer_(observer),
        inputs_(request.Settings),
        state_(request.StateFilePath, request.Settings.AllFiles),
        page_(procName_, request.Settings.TestMode > 0) {}

  void Run() {
    procName_ = "StartProcess";
    inputs_.Credit = request_.Credit;
    observer_.Log("Start Process..");
    ScanInputFiles();
    StartFilePassProgress();
    observer_.Log("In input dir \"" + settings_.InputDir + "\" found " + std::to_string(scan_.Names.size()) +
                  " config files");
    inputs_.ListsWanted = state_.AnyReportChanged(scan_);
    if (inputs_.ListsWanted && !scan_.Empty()) LoadPageInputs(inputs_, request_.SectionNames);
    for (const std::string& name : scan_.Names) ConvertFile(name);
    FinishPages();
    BuildIndexPages();
    observer_.Progress("Finish !", progressMax_);
    SaveState();
  }

  // The run failed: the pages before the failure in file order are written
  // (one of them may have failed first: that failure is the run's), and the
  // state file keeps its old content.
  void Abort() {
    if (!pages_) return;
    const std::optional<TPageFailure> earlier = pages_->Finish();
    pages_.reset();
    if (earlier) Throw(*earlier);
  }

  const std::string& ProcName() const { return procName_; }

 private:
  void ScanInputFiles() {
    for (const TDirEntry& e : ListFiles(settings_.InputDir)) scan_.Add(e.name, FileTimeText(e.mtimeSec, e.mtimeNsec));
  }

  void StartFilePassProgress() {
    progressMax_ = static_cast<int>(scan_.Names.size());
    observer_.BeginProgress({"", progressMax_, clWhite, clBlue});
  }

  // Opens one report and hands it to the page builder when its MAC address
  // is acceptable. A report that cannot be opened or read is logged and
  // skipped.
  void ConvertFile(const std::string& name) {
    const bool changed = CheckFileDate(state_, scan_, name);
    std::unique_ptr<TkvIniFile> report;
    std::string mac = "?";
    try {
      report = std::make_unique<TkvIniFile>(settings_.InputDir + "/" + name, true);
      mac = report->ReadString("Info", "MAC_Addr", "?");
    } catch (const EVarnoError&) {
      observer_.Log("Error open\\read file !");
      report.reset();
    }
    if (!report || !AcceptMAC(mac)) return;
    observer_.Log("Read data from file " + name);
    BuildPage(name, std::move(report), changed);
    observer_.Progress(name, ++progressPosition_);
  }

  void BuildPage(const std::string& name, std::unique_ptr<TkvIniFile> report, bool changed) {
    const bool pageWanted = inputs_.ListsWanted && changed;
    if (pageWanted) anyFileChanged_ = true;
    if (!pageWanted || request_.PageWorkers <= 0) {
      ProcessFlie(inputs_, lists_, page_, name, *report, changed);
      return;
    }
    TPageJob job;
    ProcessFlie(inputs_, lists_, page_, name, *report, changed, &job.Page);
    job.Report = std::move(report);
    if (!pages_) pages_ = std::make_unique<TPagePipeline>(inputs_, request_.PageWorkers, settings_.TestMode > 0);
    if (const std::optional<TPageFailure> failure = pages_->Submit(std::move(job))) Throw(*failure);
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
    if (!lists_.SortLists[1].Empty()) {
      SortPages(run);
      SummaryPages(run);
    }
    UserSummaryPages(run);
    progressMax_ = run.ProgressMax;
  }

  void SaveState() {
    // The pages must be on disk before the state file says they are done.
    if (anyFileChanged_) SyncFileSystemOf(settings_.ConfigsDir);
    state_.Save();
  }

  const TRunRequest& request_;
  const TSettings& settings_;
  IRunObserver& observer_;
  std::string procName_;
  TInputScan scan_;
  TRunInputs inputs_;
  TRunLists lists_;
  TStateFile state_;
  TPageContext page_;
  std::unique_ptr<TPagePipeline> pages_;
  bool anyFileChanged_ = false;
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

void StartProcess(const TRunRequest& request, IRunObserver& observer) {
  TConversion run(request, observer);
  try {
    run.Run();
  } catch (...) {
    try {
      run.Abort();
    } catch (...) {
      RethrowWithStep(run.ProcName());
    }
    RethrowWithStep(run.ProcName());
  }
}
