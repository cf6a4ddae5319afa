#pragma once
// The software owners grouped by title as the software pages list them: the
// summary's owners (page 7) and the catalog's programs.
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "page/RunLists.h"

// The owner pairs of SoftOwners grouped by their title with letter case
// folded, each group in insertion order: bucketed once through the title ids,
// so that listing every title costs one pass over the pairs.
class TOwnerGroups {
 public:
  explicit TOwnerGroups(const TSoftOwners& owners);

  // The pairs whose title equals title with letter case folded. Each group
  // is handed out once, so an owner is listed once.
  std::span<const uint32_t> Take(const std::string& title);

 private:
  std::unordered_map<std::string, int> groupByKey_;
  std::vector<size_t> start_;  // group g holds pairs_[start_[g] .. start_[g + 1])
  // Pair numbers: a run's pairs are bounded far below 2^32 by what one
  // report may bring, and at millions of pairs half the size counts.
  std::vector<uint32_t> pairs_;
  std::vector<bool> taken_;
};

// A title of the catalog: the programs of the run's computers with letter
// case ignored, in the spelling met first (computers in file order, each
// one's programs in the order of its page).
struct TCatalogTitle {
  std::string Raw;             // as the report wrote it
  std::string Text;            // escaped for a page
  std::vector<int> Computers;  // indexes into TRunLists::Computers, in file order
};

// Every title of the catalog, in the order of the site's sorted lists. A
// title holding one of the texts of excluded ([noInSoftSvod]) is left out,
// as from the software summary. Without computers, the titles' Computers
// stay empty (what a list of the titles alone needs).
enum class TTitleComputers { With, Without };
std::vector<TCatalogTitle> CatalogTitles(const TRunLists& lists, const TStringList& excluded,
                                         TTitleComputers computers = TTitleComputers::With);
