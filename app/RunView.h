#pragma once
// What the user sees of a conversion run: the run log (when TestMode > 0)
// and the window's progress bar. The main window gives the run this view;
// only the run's own thread uses it.
#include <cstdint>

#include "app/RunLog.h"
#include "convert/Conversion.h"
#include "convert/RunObserver.h"
#include "platform/Platform.h"
#include "storage/Settings.h"
#include "widgets/kvProgress.h"

class TRunView : public IRunObserver {
 public:
  TRunView(const TSettings& settings, TRunLog& log, TkvProgress& bar, IPlatform& platform)
      : settings_(settings), log_(log), bar_(bar), platform_(platform) {}

  void Log(const std::string& text) override;
  void BeginProgress(const TProgressPhase& phase) override;
  void Progress(const std::string& text, int position) override;
  void ProcessMessages() override { platform_.ProcessMessages(); }
  void Pause(int ms) override { platform_.Pause(ms); }

  // After the run: what needs a look goes to standard error, one line each
  // (reports skipped that are new or changed, pages removed, an input folder
  // found empty); on a terminal one line sums the run up. A run with nothing
  // to say says nothing, so that cron mails only when something happened.
  void Tell(const TRunSummary& summary, uint64_t milliseconds);

 private:
  const TSettings& settings_;
  TRunLog& log_;
  TkvProgress& bar_;
  IPlatform& platform_;
};
