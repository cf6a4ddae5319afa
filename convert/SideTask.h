#pragma once
// Work that needs nothing the run's thread makes meanwhile (the exports of a
// large site), done on a thread of its own when the run may use one, or else
// on the run's thread when it is waited for. Wait() throws what the work
// threw; a task still running while its owner unwinds is waited for.
#include <exception>
#include <functional>
#include <thread>
#include <utility>

class TSideTask {
 public:
  TSideTask(bool ownThread, std::function<void()> work) : work_(std::move(work)) {
    if (ownThread) thread_ = std::jthread([this] { Run(); });
  }
  TSideTask(const TSideTask&) = delete;
  TSideTask& operator=(const TSideTask&) = delete;

  void Wait() {
    if (thread_.joinable()) {
      thread_.join();
    } else if (work_) {
      Run();
    }
    work_ = nullptr;
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  }

 private:
  void Run() {
    try {
      work_();
    } catch (...) {
      failure_ = std::current_exception();
    }
  }

  std::function<void()> work_;
  std::exception_ptr failure_;
  std::jthread thread_;  // last, so that it is joined before the rest goes
};
