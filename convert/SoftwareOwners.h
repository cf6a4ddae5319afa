#pragma once
// The software owners grouped by title as the software pages list them.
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
  std::span<const size_t> Take(const std::string& title);

 private:
  std::unordered_map<std::string, int> groupByKey_;
  std::vector<size_t> start_;  // group g holds pairs_[start_[g] .. start_[g + 1])
  std::vector<size_t> pairs_;
  std::vector<bool> taken_;
};
