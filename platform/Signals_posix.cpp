#include "platform/Signals.h"

#include <atomic>
#include <csignal>

namespace {

// Written by the handler, read by the run: the one thing a handler may do.
// The handler may run on any thread (a page worker takes the signal as well
// as the run's thread), so the flag is a lock-free atomic, which is also
// safe to touch from a handler.
std::atomic<int> stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void NoteStop(int signal) {
  int none = 0;
  stopSignal.compare_exchange_strong(none, signal, std::memory_order_relaxed);
}

}  // namespace

void CatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = NoteStop;
  sigemptyset(&action.sa_mask);
  // Interrupted system calls go on: the run looks at the flag itself.
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
  std::signal(SIGXFSZ, SIG_IGN);
}

int StopSignal() { return stopSignal.load(std::memory_order_relaxed); }

std::string SignalName(int signal) {
  switch (signal) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    default: return "signal " + std::to_string(signal);
  }
}
