#pragma once
// Computer pages built by worker threads while the run reads the next
// reports. The run thread reads a report, fills the page header and the
// run-wide lines, and hands the report with the header over as a job; a
// worker adds the drives block, the sections and the footer and writes the
// page file. A page depends only on its own report and on what the run loaded
// before the pass (templates, pictures, section names, settings), so each
// worker builds it in a run state of its own and the pages come out the same
// as when built one after the other.
//
// The first failure in job order is handed back to the run thread, by the
// next Submit or by Finish, with the step it happened in; jobs queued behind a
// failed one are dropped.
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "storage/StringList.h"
#include "storage/kvIniFile.h"

struct TRunState;

struct TPageJob {
  std::string File;
  std::unique_ptr<TkvIniFile> Report;
  TStringList Header;  // the page's first lines, from sh_start.txt
  TStringList Drives;  // the drive lines of the drives block
};

class TPagePipeline {
 public:
  // workers >= 1. The run's templates must be loaded: each worker takes a
  // copy of them, of the pictures and of the section names now.
  TPagePipeline(TRunState& run, int workers);
  // Drops the jobs not yet started and waits for the running ones.
  ~TPagePipeline();
  TPagePipeline(const TPagePipeline&) = delete;
  TPagePipeline& operator=(const TPagePipeline&) = delete;

  // Queues a page; waits while the queue is full. Throws the first failure
  // of an earlier job.
  void Submit(TPageJob job);
  // Waits until every queued page is written. Throws the first failure.
  void Finish();

  // How many page workers this machine is worth: none below two processors.
  static int WorkerCount();

 private:
  struct TQueued {
    long long Seq;
    TPageJob Job;
  };
  struct TWorker;

  void WorkerLoop(TWorker& worker);
  void Build(TWorker& worker, TQueued& queued);
  void RethrowFailure();

  TRunState& run_;
  std::vector<std::unique_ptr<TWorker>> workers_;
  std::vector<std::thread> threads_;
  size_t maxQueued_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<TQueued> queue_;
  long long nextSeq_ = 0;
  int busy_ = 0;
  bool stopping_ = false;
  // The failure of the earliest failed job.
  long long failedSeq_ = -1;
  std::exception_ptr failure_;
  std::string failedStep_;
};
