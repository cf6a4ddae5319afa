/*
 * Groups titles with letter case folded, for the software owner pairs and for the catalog's
 * programs. TOwnerGroups sorts the pair numbers into groups once, then hands out each group at
 * most once through Take. CatalogTitles gives each program that is not excluded a group under its
 * first escaped spelling. It can also list the computers of each group. It returns the groups in
 * the order TDistinctLines sorts their texts.
 */
#include "convert/SoftwareOwners.h"

#include <numeric>

#include "storage/CaseFold.h"
#include "storage/kvStrUtils.h"
#include "template/Primitives.h"

TOwnerGroups::TOwnerGroups(const TSoftOwners& owners) {
  std::vector<int> groupOfTitle(owners.TitleCount());
  for (size_t t = 0; t < owners.TitleCount(); ++t) {
    const int next = static_cast<int>(groupByKey_.size());
    // emplace keeps an existing key, so a repeated folded title gets the earlier group number and
    // only new keys take next: groups are numbered from 0 in the order first met.
    groupOfTitle[t] = groupByKey_.emplace(Folded(owners.TitleById(static_cast<int>(t)).Title), next).first->second;
  }
  // Counting sort of the pair numbers by group keeps each group in order.
  const size_t groups = groupByKey_.size();
  start_.assign(groups + 1, 0);
  // Each count goes one slot ahead, so after the partial sum start_[g] is the first slot of group
  // g: counts 2, 0, 3 give 0, 2, 2, 5.
  for (size_t i = 0; i < owners.Count(); ++i) ++start_[groupOfTitle[owners.TitleId(i)] + 1];
  std::partial_sum(start_.begin(), start_.end(), start_.begin());
  // fill holds each group's next free slot; placing pairs in index order keeps every group in pair
  // order.
  std::vector<size_t> fill(start_.begin(), start_.end() - 1);
  pairs_.resize(owners.Count());
  for (size_t i = 0; i < owners.Count(); ++i)
    pairs_[fill[groupOfTitle[owners.TitleId(i)]]++] = static_cast<uint32_t>(i);
  taken_.assign(groups, false);
}

std::span<const uint32_t> TOwnerGroups::Take(const std::string& title) {
  const auto found = groupByKey_.find(Folded(title));
  // An unknown title, or a group already taken, yields an empty span.
  if (found == groupByKey_.end() || taken_[found->second]) return {};
  const int g = found->second;
  taken_[g] = true;
  return std::span<const uint32_t>(pairs_).subspan(start_[g], start_[g + 1] - start_[g]);
}

namespace {

bool Excluded(const std::string& title, const TStringList& excluded) {
  for (const std::string& part : excluded)
    if (!part.empty() && Contains(title, part)) return true;
  return false;
}

}  // namespace

std::vector<TCatalogTitle> CatalogTitles(const TRunLists& lists, const TStringList& excluded, TTitleComputers computers) {
  // Program numbers are given in the order the titles were met, so the
  // first number of a group is its first spelling.
  const TTitleTable& programs = lists.Programs;
  std::vector<int> groupOf(programs.Count(), -1);
  std::unordered_map<std::string, int> groupByFold;
  std::vector<TCatalogTitle> groups;
  for (size_t id = 0; id < programs.Count(); ++id) {
    const std::string& raw = programs.Text(static_cast<int>(id));
    // An excluded program keeps group -1, which the owner passes below skip.
    if (Excluded(raw, excluded)) continue;
    std::string text = EscapeRaw(raw);
    // Grouped by the escaped text folded; the group keeps the spelling met first, both raw and
    // escaped.
    const auto [at, added] = groupByFold.emplace(Folded(text), static_cast<int>(groups.size()));
    if (added) groups.push_back({raw, std::move(text), {}});
    groupOf[id] = at->second;
  }
  if (computers == TTitleComputers::With) {
    // Counted first: a title's list is then made once, in its size.
    std::vector<size_t> owners(groups.size(), 0);
    for (const TComputerFacts& c : lists.Computers)
      for (int id : c.ProgramIds)
        if (const int g = groupOf[static_cast<size_t>(id)]; g >= 0) ++owners[static_cast<size_t>(g)];
    for (size_t g = 0; g < groups.size(); ++g) groups[g].Computers.reserve(owners[g]);
    for (size_t c = 0; c < lists.Computers.size(); ++c) {
      for (int id : lists.Computers[c].ProgramIds) {
        const int g = groupOf[static_cast<size_t>(id)];
        // A computer's programs differ in more than letter case: once each.
        if (g >= 0) groups[static_cast<size_t>(g)].Computers.push_back(static_cast<int>(c));
      }
    }
  }
  TDistinctLines order;
  for (const TCatalogTitle& g : groups) order.Add(g.Text);
  order.Sort();
  std::vector<TCatalogTitle> sorted;
  sorted.reserve(groups.size());
  // Each sorted text finds its group by its folded key, and that group is moved out.
  for (const std::string& text : order.Lines()) sorted.push_back(std::move(groups[static_cast<size_t>(groupByFold.at(Folded(text)))]));
  return sorted;
}
