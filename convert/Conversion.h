#pragma once
// The conversion run: the input scan, the per-file pass with change
// detection, and the sort and summary pages.
#include <string>

#include "convert/RunObserver.h"
#include "storage/Settings.h"
#include "storage/StringList.h"

// What a run is given: the settings (read-only during the run), the report
// sections to show, the state file's path, and how many page workers to use
// (0: the run's own thread builds every page).
struct TRunRequest {
  const TSettings& Settings;
  std::string Credit;  // the converter as the credit line names it
  TStringList SectionNames;
  std::string StateFilePath;
  int PageWorkers = 0;
};

// The whole conversion: input scan, per-file pass, sort and summary pages;
// the state file records the converted reports at the end. A failure leaves
// the state file as it was, so that the next run converts the same files
// again; it carries the step it happened in (EVarnoError::Step).
void StartProcess(const TRunRequest& request, IRunObserver& observer);
