#pragma once
// How a run accounted for the reports: what it converted, left, skipped and
// removed, for the run's caller and the health page.
#include <string>
#include <vector>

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
  // Reports converted with less in the lists than they hold, and why.
  std::vector<TSkippedReport> Cut;
  std::vector<std::string> Removed;  // reports gone since the last run, pages removed
  int PagesWritten = 0;              // computer pages and list pages
  // The input folder was empty while earlier runs had converted this many
  // reports: the site was kept as it was.
  int KeptForEmptyInput = 0;
  // What went wrong without stopping the run (a database that could not be
  // used), one line each.
  std::vector<std::string> Warnings;
};
