/*
 * Implements the run's lists. Texts are stored once and named by the number of their first
 * appearance. Owner pairs are two ints. Case-insensitive lines are deduplicated on a folded key.
 * Software titles are escaped and tagged only when first met.
 */
#include "page/RunLists.h"

#include "storage/CaseFold.h"
#include "template/Primitives.h"

int TTitleTable::Add(std::string_view text) {
  // Most titles are known already: they are found without a copy.
  if (const int known = Find(text); known >= 0) return known;
  const int next = static_cast<int>(texts_.size());
  // The index fetches keys through texts_, so the new key goes in first.
  texts_.emplace_back(text);
  // If the index already holds the key, it returns that id and the speculative copy is removed.
  // Otherwise the id equals next, for example 3 when three texts are held.
  const int id = index_.Add(next, text, TTextAt{&texts_});
  if (id != next) texts_.pop_back();
  return id;
}

int TSoftOwners::AddTitle(std::string_view raw, TSoftTitle title) {
  const int next = static_cast<int>(titles_.size());
  const int id = rawTitles_.Add(raw);
  // A title is stored only when its id is new, which keeps titles_ indexed by rawTitles_ ids.
  if (id == next) titles_.push_back(std::move(title));
  return id;
}

int TSoftOwners::AddComputer(std::string record) {
  computers_.push_back(std::move(record));
  return static_cast<int>(computers_.size()) - 1;
}

std::string TSoftOwners::Line(size_t i) const {
  const TOwner& o = owners_[i];
  // The result is the title's "[crc]" tag, then "|", then the computer's record.
  return titles_[o.title].Tag + "|" + computers_[o.computer];
}

void TDistinctLines::Add(const std::string& line) {
  // The folded key decides whether a line is new, so the first spelling met is the one kept.
  if (folded_.insert(Folded(line)).second) lines_.Add(line);
}

void TDistinctLines::Sort() {
  lines_.SetSorted(true);
  // After the pass, adding a text that is already present does nothing, so the lines stay
  // distinct.
  lines_.SetDuplicates(TDuplicates::dupIgnore);
}

void TRunLists::EndPass() {
  for (TStringList& list : SortLists) list.Sort();
  for (TStringList& list : SvodLists) list.Sort();
  SoftTitles.Sort();
  for (TDistinctLines& items : UserSortItems) items.Sort();
}

void TRunLists::AddComputer(TComputerFacts facts) {
  facts.ProgramIds.reserve(facts.Programs.size());
  for (const std::string& title : facts.Programs) facts.ProgramIds.push_back(Programs.Add(title));
  // Swapping with an empty vector frees the program texts' storage, so only the numbers stay with
  // each computer.
  std::vector<std::string>().swap(facts.Programs);
  Computers.push_back(std::move(facts));
}

int TRunLists::AddSoftTitle(std::string_view raw) {
  const int known = SoftOwners.FindTitle(raw);
  // A known raw title returns early, so escaping and the checksum run once per title.
  if (known >= 0) return known;
  TSoftTitle t;
  AppendEscapeRaw(t.Title, raw);
  t.Tag = "[" + CRC(t.Title) + "]";
  SoftTitles.Add(t.Title);
  return SoftOwners.AddTitle(raw, std::move(t));
}
