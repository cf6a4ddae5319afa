#pragma once
// Watch lists: the settings' [WATCH] Required= and Forbidden= title
// patterns (separated by ";", see TitlePatterns). A computer that has no
// title matching a required pattern, or a title matching a forbidden one,
// needs a look: the health page lists it, with the patterns and titles.
#include <string>
#include <vector>

#include "page/RunLists.h"
#include "storage/Settings.h"

struct TWatchFinding {
  size_t Computer;  // index in the run's list of computers
  // Required: the patterns it lacks. Forbidden: the patterns it matched,
  // each with the first matching title (as the report wrote it).
  std::vector<std::string> Patterns;
  std::vector<std::string> Titles;
};

struct TWatchFindings {
  std::vector<TWatchFinding> Missing, Forbidden;  // a computer each, in file order
  // Every watched pattern (the required ones first) with the number of
  // computers that have a matching title.
  std::vector<std::pair<std::string, size_t>> Installs;
};

TWatchFindings FindWatchFindings(const TSettings& settings, const TRunLists& lists);
