/*
 * Checks each computer of a run against the watch-list patterns. Required and forbidden patterns
 * go into one list, required first, so a single FindPatternOwners call matches both and an index
 * below required.size() marks a required pattern. Required matches only tick a per-computer table;
 * forbidden matches add the pattern and matched title to that computer's finding. A last pass
 * collects each computer's absent required patterns and keeps only non-empty findings, in computer
 * index order.
 */
#include "convert/WatchLists.h"

#include "convert/TitlePatterns.h"

TWatchFindings FindWatchFindings(const TSettings& settings, const TRunLists& lists) {
  TWatchFindings found;
  const std::vector<std::string> required = SplitPatterns(settings.WatchRequired);
  const std::vector<std::string> forbidden = SplitPatterns(settings.WatchForbidden);
  // With no pattern at all, nothing is matched and every list of the result, Installs included,
  // stays empty.
  if (required.empty() && forbidden.empty()) return found;
  std::vector<TTitlePattern> patterns;
  for (const std::string& p : required) patterns.emplace_back(p);
  for (const std::string& p : forbidden) patterns.emplace_back(p);
  const TPatternOwners owners = FindPatternOwners(lists, patterns);

  const size_t computers = lists.Computers.size();
  std::vector<TWatchFinding> missing(computers), banned(computers);
  std::vector<std::vector<bool>> has(required.size(), std::vector<bool>(computers, false));
  for (size_t p = 0; p < patterns.size(); ++p) {
    // Installs takes the length of the pattern's owner list as FindPatternOwners returns it.
    found.Installs.emplace_back(patterns[p].Text(), owners.Of[p].size());
    for (const TPatternOwners::TOwner& owner : owners.Of[p]) {
      if (p < required.size()) {
        has[p][owner.Computer] = true;
        continue;
      }
      TWatchFinding& f = banned[owner.Computer];
      f.Patterns.push_back(patterns[p].Text());
      f.Titles.push_back(lists.Programs.Text(owner.Title));
    }
  }
  for (size_t c = 0; c < computers; ++c) {
    for (size_t p = 0; p < required.size(); ++p)
      if (!has[p][c]) missing[c].Patterns.push_back(required[p]);
    if (!missing[c].Patterns.empty()) {
      missing[c].Computer = c;
      found.Missing.push_back(std::move(missing[c]));
    }
    if (!banned[c].Patterns.empty()) {
      banned[c].Computer = c;
      found.Forbidden.push_back(std::move(banned[c]));
    }
  }
  return found;
}
