#pragma once
// Computer pages built by worker threads while the run reads the next
// reports. The run thread reads a report, fills the page header and the
// run-wide lines, and hands the report with the header over as a job; a
// worker adds the drives block, the sections and the footer. A page depends
// only on its own report and on the run's inputs, which are read-only during
// the pass, so the pages come out as when built one after the other.
//
// Pages are written in file order: a worker whose page is ready waits until
// the pages before it are written. The first failure in file order is handed
// back to the run thread (by the next Submit or by Finish) with the step it
// happened in, as a run without workers would report it; no page after it is
// written.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "page/PageBuilder.h"
#include "page/RunInputs.h"
#include "storage/kvIniFile.h"

struct TPageJob {
  TPendingPage Page;
  std::unique_ptr<TkvIniFile> Report;
  size_t MaxBytes = SIZE_MAX;  // the page's size bound (TPageContext::MaxBytes)
};

// A failed page: what failed and the step it failed in.
struct TPageFailure {
  std::exception_ptr Error;
  std::string Step;
  long long Job = 0;  // the failed page's place in file order (0: the first submitted)
};

class TPagePipeline {
 public:
  // workers >= 1; traceSteps: whether pages keep a step trace (logging on).
  TPagePipeline(const TRunInputs& in, int workers, bool traceSteps);
  // Drops the jobs not yet started and waits for the running ones; pages
  // not yet written are not written.
  ~TPagePipeline();
  TPagePipeline(const TPagePipeline&) = delete;
  TPagePipeline& operator=(const TPagePipeline&) = delete;

  // Queues a page; waits while the queue is full. Gives the first failure
  // of an earlier page (nothing more is queued then).
  std::optional<TPageFailure> Submit(TPageJob job);
  // Waits until every queued page is written. Gives the first failure.
  std::optional<TPageFailure> Finish();

  // Pages submitted so far, and of them written (in file order) so far.
  long long Submitted();
  long long Written();

  // How many page workers this machine is worth: one per processor besides
  // the run's own thread, up to four; none below two processors.
  static int WorkerCount();

 private:
  struct TQueued {
    long long Seq;
    TPageJob Job;
  };
  struct TWorker;

  void WorkerLoop(TWorker& worker);
  // Builds the page; the failure it met, if any.
  std::exception_ptr Build(TWorker& worker, TQueued& queued);
  // Writes the built page (or records its failure) once every earlier page
  // is done.
  void Commit(TWorker& worker, long long seq, const std::string& file, std::exception_ptr failure,
              std::unique_lock<std::mutex>& lock);

  const TRunInputs& in_;
  bool traceSteps_;
  std::vector<std::unique_ptr<TWorker>> workers_;
  std::vector<std::thread> threads_;
  size_t maxQueued_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<TQueued> queue_;
  long long nextSeq_ = 0;     // the sequence number of the next job
  long long nextCommit_ = 0;  // the job whose page is written next
  bool stopping_ = false;
  std::optional<TPageFailure> failure_;  // the earliest, once known
};
