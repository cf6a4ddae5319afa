#include "page/UserSorts.h"

#include <optional>
#include <string>
#include <vector>

#include "convert/RunState.h"
#include "page/PageBuilder.h"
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
void KeepCandidateValues(TRunState& run, const TStringList& patterns) {
  const bool takesAll = TakesEveryValue(patterns);
  std::vector<std::string> kept;
  kept.reserve(run.UserSortLines.Count());
  for (const auto& line : run.UserSortLines) {
    std::string value = LineValue(line);
    if (Contains(value, "(Disabl.)")) continue;
    if (!takesAll && (value.empty() || run.UserSortFirstChars.find(value[0]) == std::string::npos)) continue;
    kept.push_back(std::move(value));
  }
  run.UserSortLines = TStringList(std::move(kept));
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

void RunUserSort(TRunState& run, TkvIniFile& report, int k, const std::string& computerLine) {
  const TStringList& patterns = *run.Settings.UserSortLists[k];
  run.UserSortLines.Clear();
  report.ReadSectionValues(run.Settings.UserSortSection[k], run.UserSortLines);
  KeepCandidateValues(run, patterns);
  StepMark(run);

  std::vector<std::string> items;
  for (const auto& value : run.UserSortLines) {
    const std::optional<std::string> item = MatchItem(patterns, value);
    if (!item) continue;
    items.push_back(EscapeRaw(*item));
  }
  if (items.empty()) return;
  run.USvodItems[k].AddStrings(TStringList(items));  // one merge, not one insertion per item

  // The tag of the last matched item comes first.
  std::string tags;
  for (auto it = items.rbegin(); it != items.rend(); ++it) tags += "[" + CRC(*it) + "]";
  run.USvodTags[k].Add(tags);
  run.USvodComputers[k].Add(computerLine);
  run.USvodComputerItems[k].push_back(std::move(items));
}

}  // namespace

void RunUserSorts(TRunState& run, TkvIniFile& report, const std::string& computerLine) {
  for (int k = 1; k <= 5; ++k)
    if (run.Settings.UserSortLists[k]) RunUserSort(run, report, k, computerLine);
}
