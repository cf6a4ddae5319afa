#include "convert/PagePipeline.h"

#include <algorithm>
#include <utility>

#include "convert/RunState.h"
#include "page/PageBuilder.h"

namespace {

// Jobs queued per worker: enough to keep the workers fed while the run thread
// reads the next report, few enough that open reports and pages stay few.
constexpr size_t kJobsPerWorker = 2;
constexpr int kMaxWorkers = 4;

}  // namespace

struct TPagePipeline::TWorker {
  std::string ProcName;
  std::unique_ptr<TRunState> Run;
};

TPagePipeline::TPagePipeline(TRunState& run, int workers)
    : run_(run), maxQueued_(kJobsPerWorker * static_cast<size_t>(std::max(workers, 1))) {
  for (int i = 0; i < std::max(workers, 1); ++i) {
    auto worker = std::make_unique<TWorker>();
    worker->Run = std::make_unique<TRunState>(run.Settings, run.Log, worker->ProcName, run.Platform, run.Progress);
    TRunState& own = *worker->Run;
    own.StartTemplate = run.StartTemplate;
    own.ListTemplate = run.ListTemplate;
    own.SubListTemplate = run.SubListTemplate;
    own.EndTemplate = run.EndTemplate;
    own.ImageNames = run.ImageNames;
    own.SectionNames = run.SectionNames;
    own.StateFilePath = run.StateFilePath;
    workers_.push_back(std::move(worker));
  }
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
  return std::min(static_cast<int>(processors), kMaxWorkers);
}

void TPagePipeline::Submit(TPageJob job) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return queue_.size() < maxQueued_ || failure_; });
  if (failure_) {
    lock.unlock();
    RethrowFailure();
  }
  queue_.push_back({nextSeq_++, std::move(job)});
  lock.unlock();
  changed_.notify_all();
}

void TPagePipeline::Finish() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return (queue_.empty() && busy_ == 0) || failure_; });
  // A failure drops what is queued; the jobs being built still end first.
  changed_.wait(lock, [this] { return busy_ == 0; });
  if (!failure_) return;
  lock.unlock();
  RethrowFailure();
}

void TPagePipeline::RethrowFailure() {
  std::lock_guard<std::mutex> lock(mutex_);
  run_.ProcName = failedStep_;
  std::rethrow_exception(failure_);
}

void TPagePipeline::WorkerLoop(TWorker& worker) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    TQueued queued = std::move(queue_.front());
    queue_.pop_front();
    // Behind a failed page nothing more is written, as if the run had stopped there.
    if (failure_ && queued.Seq > failedSeq_) continue;
    ++busy_;
    lock.unlock();
    changed_.notify_all();
    Build(worker, queued);
    queued.Job.Report.reset();
    lock.lock();
    --busy_;
    changed_.notify_all();
  }
}

void TPagePipeline::Build(TWorker& worker, TQueued& queued) {
  TRunState& own = *worker.Run;
  TPageJob& job = queued.Job;
  try {
    own.OutHTML = std::move(job.Header);
    own.StepBase = "ProcessFile(" + job.File + "),step";
    WritePageBody(own, job.File, *job.Report, job.Drives);
  } catch (...) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!failure_ || queued.Seq < failedSeq_) {
      failure_ = std::current_exception();
      failedSeq_ = queued.Seq;
      failedStep_ = worker.ProcName;
    }
    queue_.clear();
  }
}
