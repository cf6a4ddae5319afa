#pragma once
// The health page: what needs a look today. Reports skipped in this run,
// computers that stopped reporting, disks with S.M.A.R.T. warnings, drives
// that are nearly full, and addresses or names that several reports share.
// Made from its own templates (sh_health.txt and sh_health_l.txt) whenever
// the list pages are; a site without them goes without the page.
#include <string>
#include <utility>
#include <vector>

#include "convert/Licenses.h"
#include "convert/RunSummary.h"
#include "convert/WatchLists.h"
#include "page/ComputerFacts.h"
#include "platform/Clock.h"
#include "storage/Settings.h"

// What the health page lists; computers by their index in the run's list.
struct THealthFindings {
  struct TStale {
    size_t Computer;
    long long Days;  // since the record date
  };
  struct TSmart {
    size_t Computer;
    TSmartFinding Finding;
  };
  struct TDrive {
    size_t Computer;
    std::string Drive;
  };
  struct TShared {
    std::string Value;  // the MAC address or the name
    std::vector<size_t> Computers;
  };
  std::vector<TSkippedReport> Skipped;
  std::vector<TStale> Stale;  // oldest first
  std::vector<TSmart> Smart;
  std::vector<TDrive> LowDrives;
  std::vector<TShared> SharedMacs, SharedNames;
  // Every licence of the settings with its computers, and the watch lists'
  // findings (filled in beside FindHealth, from the software owners).
  std::vector<TLicenseUse> Licenses;
  TWatchFindings Watch;
  size_t LicensesOver() const;

  // What concerns each of the first count computers, each finding as a kind
  // and a text (for the exports).
  using TPerComputer = std::vector<std::vector<std::pair<std::string, std::string>>>;
  TPerComputer ByComputer(size_t count) const;
};

THealthFindings FindHealth(const TSettings& settings, const std::vector<TComputerFacts>& computers,
                           const std::vector<TSkippedReport>& skipped, const TLocalTime& today);

// Days from 1 January 1970 to a record date "d.m.yyyy"; false when the text
// is no such date.
bool RecordDateDays(const std::string& text, long long& days);
// Size and free space of a drive text ("C: NTFS 37.2 Gb, free 8.1 Gb") in
// megabytes; false when it does not give both.
bool DriveSpace(const std::string& text, double& sizeMB, double& freeMB);

// How many rows each block of health.htm shows; the rest are counted.
constexpr size_t kHealthRowsPerBlock = 500;
// The computers of a licence as links to their pages (from the configs
// folder), the first `shown` of them, then how many more licenses.csv has.
std::string LicensedComputers(const TLicenseUse& use, const std::vector<TComputerFacts>& all, size_t shown);

struct TListPagesRun;
// Writes health.htm in the configs folder; false (after a log line) when its
// templates are missing. Throws EFCreateError when it cannot be written.
bool WriteHealthPage(TListPagesRun& run, const THealthFindings& findings, const std::vector<TComputerFacts>& all);
