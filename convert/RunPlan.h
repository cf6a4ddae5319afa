#pragma once
// What a run will do, decided before it does it: the plan of a build.
//
// Every output of the site declares what it is made from. A computer page:
// its report, the program, the settings sections it reads, its templates,
// the reference lists and the pictures, and from the day its list of
// changes ages. A group of outputs that shows the whole fleet (list pages,
// software summary, health, changes, catalog, search, exports, the site's
// index, the overview): the lines of every report, the program, its
// settings sections and templates, and for those that show ages the day. The run's record keeps what each output
// was last made from; the plan compares that with what it would be made
// from now and rebuilds exactly what differs, each with the reason. The run
// carries the plan out; `--check` prints it, from the same code.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "convert/ChangeDetection.h"
#include "convert/RunRecord.h"
#include "convert/RunSummary.h"
#include "platform/Clock.h"
#include "platform/Disk.h"
#include "storage/Settings.h"
#include "storage/StringList.h"

// The digest of every input an output may depend on, by its key:
// "program", "settings [COLORS]", "template sh_end.txt", "list MAClist",
// "pictures".
using TInputDigests = std::map<std::string, std::string>;
TInputDigests DigestInputs(IDisk& disk, const TSettings& settings, const std::string& program,
                           const TStringList& sectionNames);

// The input the record gives a group that was made while an alert to
// [NOTIFY] Command failed: the plan has it never, so the group is made again.
constexpr const char* kAlertPending = "alert pending";

// The groups of outputs, each built whole or not at all.
enum class TOutputGroup {
  ListPages, SoftwareSummary, Health, Changes, Catalog, Search, Exports, SoftwareExport, SiteIndex, Overview
};
constexpr size_t kOutputGroups = 10;
// The group's name in the run's record, and in words.
const char* GroupKey(TOutputGroup group);
const char* GroupText(TOutputGroup group);

enum class TReportAction {
  Convert,  // read it and build its page
  Keep,     // its page stands; its lines are wanted only when a group is rebuilt
  Skip,     // read earlier and found to be no report; unchanged since
};

struct TReportPlan {
  std::string Name;
  TReportAction Action = TReportAction::Keep;
  std::string Why;  // for Convert and Skip
};

struct TGroupPlan {
  bool Rebuild = false;
  std::string Why;  // why it is rebuilt, or why it is kept when that is worth saying
  // The digests it is built from now; "fleet" is filled in by the run when
  // it knows which reports it could read.
  std::map<std::string, std::string> Inputs;
};

struct TRunPlan {
  std::vector<TReportPlan> Reports;  // in the order of the input scan
  std::vector<std::string> Removed;  // reports gone since the last run
  // The input folder is empty while earlier runs converted this many
  // reports (a share that is not mounted?): the site is kept as it is.
  int KeptForEmptyInput = 0;
  std::array<TGroupPlan, kOutputGroups> Groups;
  // What every computer page, and every report's lines, are made from.
  std::map<std::string, std::string> PageInputs, LineInputs;
  std::string PageDigest, LineDigest;
  // Why every report is read again / every page built again ("" when not).
  std::string LinesWhy, PagesWhy;
  std::string Day;  // today, "yyyy-mm-dd"

  const TGroupPlan& Group(TOutputGroup g) const { return Groups[static_cast<size_t>(g)]; }
  TGroupPlan& Group(TOutputGroup g) { return Groups[static_cast<size_t>(g)]; }
  // A group that shows the fleet is rebuilt: every report's lines are wanted.
  bool ListsWanted() const;
  // Nothing will be written.
  bool Idle() const;
  size_t Count(TReportAction action) const;
};

// What a plan is made from.
struct TPlanFacts {
  const TSettings& Settings;
  const TInputScan& Scan;
  const TStateFile& State;
  const TRunRecord& Record;
  const TInputDigests& Inputs;
  TLocalTime Today;
  // The files of the configs folder and of its folder of title pages, as
  // the record names them (to find outputs that went missing).
  std::set<std::string> ConfigsFiles;
};
TRunPlan MakePlan(const TPlanFacts& facts);

// Everything a plan is made from, as read from the disk: the input folder,
// the state file, the run's record, the inputs' digests and the configs
// folder's files.
struct TPlanSources {
  TPlanSources(IDisk& disk, const std::string& statePath, const std::string& recordPath)
      : State(disk, statePath), Record(disk, recordPath) {}

  TInputScan Scan;
  TStateFile State;
  TRunRecord Record;
  TInputDigests Inputs;
  std::set<std::string> ConfigsFiles;
  TLocalTime Today;

  // Reads all but the scan (which the run takes first). Throws EInOutError
  // when the state file is there but cannot be read.
  void Read(IDisk& disk, const IClock& clock, const TSettings& settings, const std::string& program,
            const TStringList& sectionNames);
  TPlanFacts Facts(const TSettings& settings) const {
    return {settings, Scan, State, Record, Inputs, Today, ConfigsFiles};
  }
};

// The files the record names that are in the configs folder now.
std::set<std::string> ListConfigsFiles(IDisk& disk, const std::string& configsDir);

// What the fleet's lines are made from: every report by name and date as
// `dateOf` gives it (the state file's, or the scan's; "" for a report not
// read), and the inputs of the lines.
std::string FleetDigest(const std::vector<std::string>& names,
                        const std::function<std::string(const std::string&)>& dateOf, const std::string& lineDigest);

// What a run would do, found without doing it (`varno_w --check`): the
// plan, and the reports it would convert screened as the run screens them,
// so that those it would skip are named with their reasons. Reads the
// reports and the run's files, writes nothing, takes no lock. Throws
// EInOutError when the state file is there but cannot be read.
struct TRunForecast {
  TRunPlan Plan;
  TRunSummary Summary;
};
TRunForecast ForecastRun(IDisk& disk, const IClock& clock, const TSettings& settings, const std::string& program,
                         const TStringList& sectionNames, const std::string& statePath,
                         const std::string& manifestPath);

// The plan in words, a line each, for the log and `--check`: what is
// rebuilt and why, what is kept. Names of converted reports are given up to
// `names` each (the rest counted).
std::vector<std::string> DescribePlan(const TRunPlan& plan, size_t names);
