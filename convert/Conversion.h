#pragma once
// The conversion run: the input scan, the per-file pass with change
// detection, and the sort and summary pages.
#include <string>
#include <vector>

#include "convert/RunObserver.h"
#include "convert/RunSummary.h"
#include "platform/Clock.h"
#include "platform/Disk.h"
#include "platform/Process.h"
#include "storage/Settings.h"
#include "storage/StringList.h"

// What a run is given: the settings (read-only during the run), the report
// sections to show, the state file's and the run lock's paths, and how many
// page workers to use (0: the run's own thread builds every page).
struct TRunRequest {
  const TSettings& Settings;
  // Where the run reads and writes, and its clock.
  IDisk& Disk;
  const IClock& Clock;
  std::string Credit;  // the converter as the credit line names it
  TStringList SectionNames;
  std::string StateFilePath;
  std::string LockFilePath;
  int PageWorkers = 0;
  // The run's database (varno_w.db beside the program); "" runs without it.
  std::string DatabasePath;
  // The run's record of what it made (varno_w.manifest); "" puts it beside
  // the state file.
  std::string ManifestPath;
  // Runs [NOTIFY] Command after a run whose findings changed; null runs no
  // command.
  const ICommandRunner* Commands = nullptr;
};

// The whole conversion: run lock, input scan, per-file pass, sort and summary
// pages; the state file records the run at its end. A failure leaves the
// state file as it was, so that the next run converts the same files again;
// it carries the step it happened in (EVarnoError::Step). A stop signal ends
// the run with a failure of kind Stopped.
TRunSummary StartProcess(const TRunRequest& request, IRunObserver& observer);
