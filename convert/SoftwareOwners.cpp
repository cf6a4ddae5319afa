#include "convert/SoftwareOwners.h"

#include <numeric>

#include "storage/CaseFold.h"

TOwnerGroups::TOwnerGroups(const TSoftOwners& owners) {
  std::vector<int> groupOfTitle(owners.TitleCount());
  for (size_t t = 0; t < owners.TitleCount(); ++t) {
    const int next = static_cast<int>(groupByKey_.size());
    groupOfTitle[t] = groupByKey_.emplace(Folded(owners.TitleById(static_cast<int>(t)).Title), next).first->second;
  }
  // Counting sort of the pair numbers by group keeps each group in order.
  const size_t groups = groupByKey_.size();
  start_.assign(groups + 1, 0);
  for (size_t i = 0; i < owners.Count(); ++i) ++start_[groupOfTitle[owners.TitleId(i)] + 1];
  std::partial_sum(start_.begin(), start_.end(), start_.begin());
  std::vector<size_t> fill(start_.begin(), start_.end() - 1);
  pairs_.resize(owners.Count());
  for (size_t i = 0; i < owners.Count(); ++i) pairs_[fill[groupOfTitle[owners.TitleId(i)]]++] = i;
  taken_.assign(groups, false);
}

std::span<const size_t> TOwnerGroups::Take(const std::string& title) {
  const auto found = groupByKey_.find(Folded(title));
  if (found == groupByKey_.end() || taken_[found->second]) return {};
  const int g = found->second;
  taken_[g] = true;
  return std::span<const size_t>(pairs_).subspan(start_[g], start_[g + 1] - start_[g]);
}
