#pragma once
// Software title patterns of the settings ([LICENSES], [WATCH]): a title
// as the report wrote it, letter case ignored, "*" standing for any run of
// characters ("7-Zip*", "*Firefox*"). And which computers have a title that
// matches each of a list of patterns, found in one pass over the programs
// of the computers' facts.
#include <string>
#include <string_view>
#include <vector>

#include "page/RunLists.h"

class TTitlePattern {
 public:
  explicit TTitlePattern(std::string text);
  const std::string& Text() const { return text_; }
  // Whether the title, letter case folded (Folded), matches.
  bool MatchesFolded(std::string_view foldedTitle) const;
  bool Matches(std::string_view title) const;

 private:
  std::string text_, folded_;
};

// The patterns of a text separated by ";", blanks around each taken off,
// empty ones and repeats (letter case ignored) left out.
std::vector<std::string> SplitPatterns(const std::string& text);

// Who has a title that matches each pattern.
struct TPatternOwners {
  struct TOwner {
    size_t Computer;  // index in the run's list of computers
    int Title;        // its first matching title (an id of TRunLists::Programs)
  };
  // By pattern: the computers that have a matching title, in file order.
  std::vector<std::vector<TOwner>> Of;
  // By title id: the patterns it matches.
  std::vector<std::vector<size_t>> OfTitle;
};
TPatternOwners FindPatternOwners(const TRunLists& lists, const std::vector<TTitlePattern>& patterns);
