#include "convert/TitlePatterns.h"

#include <algorithm>
#include <unordered_set>

#include "storage/CaseFold.h"
#include "storage/kvStrUtils.h"

TTitlePattern::TTitlePattern(std::string text) : text_(std::move(text)), folded_(Folded(text_)) {}

bool TTitlePattern::Matches(std::string_view title) const { return MatchesFolded(Folded(title)); }

// The usual greedy walk with one point to go back to: the last "*" met
// and where in the title it began to match. Linear for the patterns met in
// practice; never worse than pattern times title.
bool TTitlePattern::MatchesFolded(std::string_view title) const {
  const std::string_view p = folded_;
  size_t pi = 0, ti = 0, star = std::string_view::npos, resume = 0;
  while (ti < title.size()) {
    if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      resume = ti;
    } else if (pi < p.size() && p[pi] == title[ti]) {
      ++pi;
      ++ti;
    } else if (star != std::string_view::npos) {
      pi = star + 1;
      ti = ++resume;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

std::vector<std::string> SplitPatterns(const std::string& text) {
  std::vector<std::string> patterns;
  std::unordered_set<std::string> seen;
  size_t from = 0;
  while (from <= text.size()) {
    size_t semi = text.find(';', from);
    if (semi == std::string::npos) semi = text.size();
    const std::string piece = Trim(text.substr(from, semi - from));
    if (!piece.empty() && seen.insert(Folded(piece)).second) patterns.push_back(piece);
    from = semi + 1;
  }
  return patterns;
}

TPatternOwners FindPatternOwners(const TRunLists& lists, const std::vector<TTitlePattern>& patterns) {
  TPatternOwners found;
  found.Of.resize(patterns.size());
  const TTitleTable& programs = lists.Programs;
  found.OfTitle.resize(programs.Count());
  if (patterns.empty()) return found;
  for (size_t t = 0; t < programs.Count(); ++t) {
    const std::string title = Folded(programs.Text(static_cast<int>(t)));
    for (size_t p = 0; p < patterns.size(); ++p)
      if (patterns[p].MatchesFolded(title)) found.OfTitle[t].push_back(p);
  }
  // Each computer once per pattern, with the first of its matching titles
  // in the order its page lists them.
  std::vector<int> titleOf(patterns.size(), -1);
  std::vector<size_t> matched;
  for (size_t c = 0; c < lists.Computers.size(); ++c) {
    for (const int title : lists.Computers[c].ProgramIds)
      for (const size_t p : found.OfTitle[static_cast<size_t>(title)])
        if (titleOf[p] < 0) {
          titleOf[p] = title;
          matched.push_back(p);
        }
    std::sort(matched.begin(), matched.end());
    for (const size_t p : matched) {
      found.Of[p].push_back({c, titleOf[p]});
      titleOf[p] = -1;
    }
    matched.clear();
  }
  return found;
}
