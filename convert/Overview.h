#pragma once
// The overview, overview.htm: the fleet at a glance. Headline counts
// (computers, reporting, stopped reporting, skipped reports, S.M.A.R.T.
// warnings, nearly full drives, licences over their seats, forbidden and
// missing required software), each leading to its block of the health
// page; the licences with their counts; and the trends of the fleet's
// counts the database keeps day by day, as inline SVG charts of the last 90
// days and of the last 12 months, each with its numbers in a table. A small
// script in the page shows a banner once the page is older than [OVERVIEW]
// StaleHours: the runs have stopped. Made from sh_overview.txt and
// sh_overview_l.txt; a site without them goes without the page.
#include <optional>
#include <string>
#include <vector>

#include "convert/FleetCounts.h"
#include "convert/HealthPage.h"
#include "platform/Clock.h"

// The days whose counts the overview shows (the first of the month eleven
// months back) and those the database keeps (400 days).
std::string OverviewFirstDay(const TLocalTime& today);
std::string DayCountsKeptFrom(const TLocalTime& today);

struct TOverviewFacts {
  const THealthFindings& Health;
  const std::vector<TComputerFacts>& Computers;
  const TDayCounts& Today;
  // The counts the database keeps since OverviewFirstDay, oldest first,
  // today's among them; none without the database, and NoHistory says why.
  const std::optional<std::vector<TDayCounts>>& Days;
  std::string NoHistory;
};

struct TListPagesRun;
// Writes overview.htm into the configs folder; false (after a log line)
// without its templates. Throws EFCreateError when it cannot be written.
bool WriteOverviewPage(TListPagesRun& run, const TOverviewFacts& facts);
