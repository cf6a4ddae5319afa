#pragma once
// Which report files get a page: the rules the conversion run applies to
// every file of the input folder, shared with `varno_w --check`, which counts
// what a run would do without running it.
#include <memory>
#include <string>

#include "storage/Settings.h"
#include "storage/kvIniFile.h"

// One file of the input folder as the run takes it in. Its name and size are
// looked at first; only a file they let through is opened (as a report, any
// encoding it may come in) and looked into.
struct TScreenedReport {
  std::unique_ptr<TkvIniFile> Report;  // the opened report, when it was opened
  std::string SkipReason;              // why it gets no page; "" when it gets one
  bool Unreadable = false;             // it could not be opened or read
  std::string Cause;                   // and why not
  // What of the report the lists leave out, and why ("" when nothing): a
  // report past the programs it may bring is cut, not skipped.
  std::string Cut;
};

// Screens report file `name` of settings.InputDir; nameProblem is why the
// system cannot open it under that name ("" when it can). The reasons, in
// the order they are tested: "name not usable: its page name would be too
// long", "name not usable: " + nameProblem,
// "empty", "larger than the size limit of N MB" ([LIMITS] ReportSizeMB),
// "unreadable", "not a report" (no [Info] section), "no valid MAC address",
// "a value of [section] key is N KB, past the limit of M KB ([LIMITS] ValueKB)".
TScreenedReport ScreenReport(IDisk& disk, const TSettings& settings, const std::string& name,
                             const std::string& nameProblem = std::string());
