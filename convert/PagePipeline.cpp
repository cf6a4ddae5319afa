#include "convert/PagePipeline.h"

#include <algorithm>
#include <utility>

#include "storage/Errors.h"

namespace {

// Jobs queued per worker: enough to keep the workers fed while the run thread
// reads the next report, few enough that open reports and pages stay few.
constexpr size_t kJobsPerWorker = 2;
constexpr int kMaxWorkers = 4;

}  // namespace

struct TPagePipeline::TWorker {
  TWorker(bool traceSteps) : Page(ProcName, traceSteps) {}
  std::string ProcName;
  TPageContext Page;
};

TPagePipeline::TPagePipeline(const TRunInputs& in, int workers, bool traceSteps)
    : in_(in), traceSteps_(traceSteps), maxQueued_(kJobsPerWorker * static_cast<size_t>(std::max(workers, 1))) {
  for (int i = 0; i < std::max(workers, 1); ++i) workers_.push_back(std::make_unique<TWorker>(traceSteps_));
  for (auto& worker : workers_) threads_.emplace_back([this, w = worker.get()] { WorkerLoop(*w); });
}

TPagePipeline::~TPagePipeline() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  changed_.notify_all();
  for (std::thread& t : threads_) t.join();
}

int TPagePipeline::WorkerCount() {
  const unsigned processors = std::thread::hardware_concurrency();
  if (processors < 2) return 0;
  // The run's thread is busy too (reading the reports, the database): one
  // worker per processor beside it. A worker more than that only takes
  // turns with the others, and a full run of ten thousand reports on two
  // processors took a tenth longer with it.
  return std::min(static_cast<int>(processors) - 1, kMaxWorkers);
}

std::optional<TPageFailure> TPagePipeline::Submit(TPageJob job) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return queue_.size() < maxQueued_ || failure_; });
  if (failure_) return failure_;
  queue_.push_back({nextSeq_++, std::move(job)});
  lock.unlock();
  changed_.notify_all();
  return std::nullopt;
}

std::optional<TPageFailure> TPagePipeline::Finish() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return nextCommit_ == nextSeq_ || failure_; });
  return failure_;
}

long long TPagePipeline::Submitted() {
  std::lock_guard<std::mutex> lock(mutex_);
  return nextSeq_;
}

long long TPagePipeline::Written() {
  std::lock_guard<std::mutex> lock(mutex_);
  return failure_ ? failure_->Job : nextCommit_;
}

void TPagePipeline::WorkerLoop(TWorker& worker) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    TQueued queued = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    changed_.notify_all();
    std::exception_ptr failure = Build(worker, queued);
    queued.Job.Report.reset();
    lock.lock();
    Commit(worker, queued.Seq, queued.Job.Page.File, failure, lock);
  }
}

std::exception_ptr TPagePipeline::Build(TWorker& worker, TQueued& queued) {
  TPendingPage& pending = queued.Job.Page;
  TPageContext& page = worker.Page;
  try {
    worker.ProcName = pending.StepText;
    page.Steps.SetCounter(pending.StepCounter);
    page.Steps.BeginFile(pending.File);
    ThrowIfStopped();
    page.OutHTML = std::move(pending.Header);
    page.MaxBytes = queued.Job.MaxBytes;
    BuildPageBody(in_, page, pending.File, *queued.Job.Report, pending.Drives, pending.Changes);
    return nullptr;
  } catch (...) {
    return std::current_exception();
  }
}

void TPagePipeline::Commit(TWorker& worker, long long seq, const std::string& file, std::exception_ptr failure,
                           std::unique_lock<std::mutex>& lock) {
  changed_.wait(lock, [&] { return nextCommit_ == seq || stopping_ || failure_; });
  // Behind a failed page nothing more is written, as if the run had stopped there.
  if (nextCommit_ != seq || failure_) return;
  if (!failure) {
    // Only the job whose turn it is writes, so the lock is not needed for it.
    lock.unlock();
    try {
      OutHTML_SaveToFile(in_.Disk, worker.Page, ComputerPagePath(in_.Settings, file));
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
  }
  if (failure) {
    failure_ = TPageFailure{failure, worker.ProcName, seq};
    queue_.clear();
  }
  ++nextCommit_;
  changed_.notify_all();
}
