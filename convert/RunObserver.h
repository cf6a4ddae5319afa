#pragma once
// What a conversion run tells the world while it works: log lines, the
// progress bar and the window's pauses. Only the run's own thread calls it;
// page workers never do.
#include <string>

// The phases of a run as the bar tells them apart (by its colours): the
// pass over the reports, the sort and summary pages, the user summaries.
enum class TPhaseStyle { Reports, ListPages, UserPages };

// A phase of the progress bar: its text, range and look.
struct TProgressPhase {
  std::string Text;
  int Max = 100;
  TPhaseStyle Style = TPhaseStyle::Reports;
};

class IRunObserver {
 public:
  virtual ~IRunObserver() = default;
  // A line for the run log; written only when logging is on.
  virtual void Log(const std::string& text) = 0;
  // The bar (shown from now on) starts a phase at position 0.
  virtual void BeginProgress(const TProgressPhase& phase) = 0;
  // The bar shows text at position; the window repaints.
  virtual void Progress(const std::string& text, int position) = 0;
  // Lets the window repaint during long work.
  virtual void ProcessMessages() = 0;
  // Waits so that a phase can be seen (skipped without a window).
  virtual void Pause(int ms) = 0;
};
