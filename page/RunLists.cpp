#include "page/RunLists.h"

#include "storage/CaseFold.h"
#include "template/Primitives.h"

int TSoftOwners::FindTitle(const std::string& raw) const { return titleIndex_.Find(raw, TRawTitleAt{&rawTitles_}); }

int TSoftOwners::AddTitle(const std::string& raw, TSoftTitle title) {
  const int next = static_cast<int>(titles_.size());
  // The index fetches keys through rawTitles_, so the new key goes in first.
  rawTitles_.push_back(raw);
  const int id = titleIndex_.Add(next, raw, TRawTitleAt{&rawTitles_});
  if (id != next) {
    rawTitles_.pop_back();
    return id;
  }
  titles_.push_back(std::move(title));
  return id;
}

int TSoftOwners::AddComputer(std::string record) {
  computers_.push_back(std::move(record));
  return static_cast<int>(computers_.size()) - 1;
}

std::string TSoftOwners::Line(size_t i) const {
  const TOwner& o = owners_[i];
  return titles_[o.title].Tag + "|" + computers_[o.computer];
}

void TDistinctLines::Add(const std::string& line) {
  if (folded_.insert(Folded(line)).second) lines_.Add(line);
}

void TDistinctLines::Sort() {
  lines_.SetSorted(true);
  lines_.SetDuplicates(TDuplicates::dupIgnore);
}

void TRunLists::EndPass() {
  for (TStringList& list : SortLists) list.Sort();
  for (TStringList& list : SvodLists) list.Sort();
  SoftTitles.Sort();
  for (TDistinctLines& items : UserSortItems) items.Sort();
}

int TRunLists::AddSoftTitle(const std::string& raw) {
  const int known = SoftOwners.FindTitle(raw);
  if (known >= 0) return known;
  TSoftTitle t;
  t.Title = EscapeRaw(raw);
  t.Tag = "[" + CRC(t.Title) + "]";
  SoftTitles.Add(t.Title);
  return SoftOwners.AddTitle(raw, std::move(t));
}
