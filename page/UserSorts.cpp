#include "page/UserSorts.h"

#include <optional>
#include <string>
#include <vector>

#include "storage/kvStrUtils.h"
#include "template/Primitives.h"

namespace {

// The text after the first "=" of a section line (the whole line without one).
std::string LineValue(const std::string& line) {
  const size_t eq = line.find('=');
  return eq == std::string::npos ? CopyFrom(line, 1) : CopyFrom(line, eq + 2);
}

bool TakesEveryValue(const TStringList& patterns) { return !patterns.Empty() && patterns[0] == "*"; }

// Keeps the values worth matching: disabled devices never count, and unless
// the sort takes every value, a value whose first character begins no pattern
// of any user sort cannot match and is dropped before the patterns are tried.
std::vector<std::string> CandidateValues(const TStringList& lines, const TStringList& patterns,
                                         const std::string& firstChars) {
  const bool takesAll = TakesEveryValue(patterns);
  std::vector<std::string> kept;
  kept.reserve(static_cast<size_t>(lines.Count()));
  for (const auto& line : lines) {
    std::string value = LineValue(line);
    if (Contains(value, "(Disabl.)")) continue;
    if (!takesAll && (value.empty() || firstChars.find(value[0]) == std::string::npos)) continue;
    kept.push_back(std::move(value));
  }
  return kept;
}

// The item a value gives under the first pattern whose stem begins it. A
// pattern with "*" keeps the whole value; a word pattern keeps its stem and
// the next word after it.
std::optional<std::string> MatchItem(const TStringList& patterns, const std::string& value) {
  for (const auto& pattern : patterns) {
    const size_t star = pattern.find('*');
    const std::string stem = pattern.substr(0, star);
    if (!stem.empty() && !StartsWith(value, stem)) continue;
    if (star != std::string::npos) return value;
    const std::string rest = value.substr(stem.size());
    const size_t blank = rest.find(' ');
    if (blank == std::string::npos) return stem;
    return stem + Trim(rest.substr(0, blank + 1));
  }
  return std::nullopt;
}

void RunUserSort(const TRunInputs& in, TRunLists& lists, TPageContext& page, TkvIniFile& report, int k,
                 const std::string& computerLine) {
  const TStringList& patterns = *in.Settings.UserSortLists[k];
  TStringList lines;
  report.ReadSectionValues(in.Settings.UserSortSection[k], lines);
  const std::vector<std::string> values = CandidateValues(lines, patterns, in.UserSortFirstChars);
  page.Steps.Mark();

  std::vector<std::string> items;
  for (const auto& value : values) {
    const std::optional<std::string> item = MatchItem(patterns, value);
    if (!item) continue;
    std::string shown = EscapeRaw(*item);
    lists.UserSortItems[k].Add(shown);
    items.push_back(std::move(shown));
  }
  if (items.empty()) return;
  lists.UserSortComputers[k].Add(computerLine);
  lists.UserSortComputerItems[k].push_back(std::move(items));
}

}  // namespace

void RunUserSorts(const TRunInputs& in, TRunLists& lists, TPageContext& page, TkvIniFile& report,
                  const std::string& computerLine) {
  for (int k = 1; k <= 5; ++k)
    if (in.Settings.UserSortLists[k]) RunUserSort(in, lists, page, report, k, computerLine);
}
