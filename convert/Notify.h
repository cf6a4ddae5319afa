#pragma once
// Alerts: after a run in which findings appeared or cleared, the
// administrator's [NOTIFY] Command is run with a JSON document on its
// standard input (docs/notify.schema.json): the new and the cleared
// findings, each with its computer, kind, subject and details. The findings
// last handed to a command that succeeded are kept beside the state file
// (varno_w.findings); a command that fails (exit status, time limit) is
// offered the same findings again by the next run. A run with nothing new
// runs nothing.
#include <string>
#include <vector>

#include "convert/HealthPage.h"
#include "platform/Clock.h"
#include "platform/Disk.h"
#include "platform/Process.h"
#include "storage/Settings.h"

// One finding of the health page (or of the overview: a licence over its
// seats) as an alert names it. Kind, report and subject identify it from
// run to run; the details may change without making it new.
struct TFinding {
  std::string Kind;      // skipped, stale, smart, drive, sharedMac, sharedName, licence, required, forbidden
  std::string Report;    // the report file's name; "" for a finding of the whole fleet
  std::string Computer;  // the computer's name as its report gives it ("" with no report)
  std::string Page;      // its page, relative to the site's root; "" when it has none
  std::string Subject;   // what of it: "HDD0 attribute 5", "C:", a MAC address, a pattern ...
  std::string Details;

  std::string Key() const { return Kind + '\t' + Report + '\t' + Subject; }
};

// Every finding of the run, each once, in the health page's order.
std::vector<TFinding> ListFindings(const THealthFindings& health, const std::vector<TComputerFacts>& computers);

// What appeared and what cleared between two lists of findings.
struct TFindingChanges {
  std::vector<TFinding> New, Cleared;
  bool Empty() const { return New.empty() && Cleared.empty(); }
};
TFindingChanges CompareFindings(const std::vector<TFinding>& before, const std::vector<TFinding>& now);

// The findings file: one finding a line, fields as the run's record writes
// its own. A missing file holds none; false for a file that cannot be read
// as one.
bool LoadFindings(IDisk& disk, const std::string& path, std::vector<TFinding>& findings);
bool SaveFindings(IDisk& disk, const std::string& path, const std::vector<TFinding>& findings);

// The document a command gets (UTF-8 JSON).
std::string NotifyDocument(const TFindingChanges& changes, size_t findings, const TLocalTime& made,
                           const std::string& site);

struct TNotifyRequest {
  IDisk& Disk;
  const ICommandRunner& Commands;
  const TSettings& Settings;
  std::string FindingsPath;
  TLocalTime Now;
};
// What a notification did: lines for the run's log, and a warning when the
// command failed.
struct TNotifyResult {
  bool Called = false;
  std::vector<std::string> Log;
  std::string Warning;
};
TNotifyResult NotifyFindings(const TNotifyRequest& request, const std::vector<TFinding>& findings);
