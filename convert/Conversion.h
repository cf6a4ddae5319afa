#pragma once
// The conversion run: the input scan, the per-file pass with change
// detection, and the sort and summary pages.
#include <string>
#include <vector>

#include "convert/RunObserver.h"
#include "platform/Clock.h"
#include "platform/Disk.h"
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
};

// A report that got no page in this run, and why.
struct TSkippedReport {
  std::string Name;
  std::string Reason;
  bool News = false;  // new or changed since the last run
};

// How a run accounted for every report of the input folder.
struct TRunSummary {
  int Reports = 0;    // report files in the input folder
  int Converted = 0;  // changed, page written
  int Unchanged = 0;  // unchanged since the last run
  std::vector<TSkippedReport> Skipped;
  std::vector<std::string> Removed;  // reports gone since the last run, pages removed
  int PagesWritten = 0;              // computer pages and list pages
  // The input folder was empty while earlier runs had converted this many
  // reports: the site was kept as it was.
  int KeptForEmptyInput = 0;
  // What went wrong without stopping the run (a database that could not be
  // used), one line each.
  std::vector<std::string> Warnings;
};

// The whole conversion: run lock, input scan, per-file pass, sort and summary
// pages; the state file records the run at its end. A failure leaves the
// state file as it was, so that the next run converts the same files again;
// it carries the step it happened in (EVarnoError::Step). A stop signal ends
// the run with a failure of kind Stopped.
TRunSummary StartProcess(const TRunRequest& request, IRunObserver& observer);
