#include "storage/StringList.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "storage/Errors.h"
#include "storage/kvFileUtils.h"

namespace {

int CompareFolded(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  size_t i = 0;
  // Sorted lists share long prefixes: equal bytes need no folding, and are
  // passed over eight at a time.
  for (uint64_t x = 0, y = 0; i + 8 <= n; i += 8) {
    std::memcpy(&x, a.data() + i, 8);
    std::memcpy(&y, b.data() + i, 8);
    if (x != y) break;
  }
  for (; i < n; ++i) {
    if (a[i] == b[i]) continue;
    const unsigned char ca = FoldCase(a[i]);
    const unsigned char cb = FoldCase(b[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace

int CompareText(const std::string& a, const std::string& b) { return CompareFolded(a, b); }

bool SameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && CompareText(a, b) == 0;
}

namespace {

// The first eight bytes of a text folded, as a number that orders as they do
// (zero beyond its end): two texts whose numbers differ compare as the
// numbers do.
uint64_t OrderPrefix(std::string_view text) {
  uint64_t prefix = 0;
  for (size_t i = 0; i < 8; ++i) prefix = (prefix << 8) | (i < text.size() ? FoldCase(text[i]) : 0u);
  return prefix;
}

}  // namespace

std::vector<size_t> SortedDistinct(const std::vector<std::string_view>& texts) {
  // Most texts are told apart by their first eight bytes; the rest compare
  // as CompareText compares them.
  struct TEntry {
    uint64_t prefix;
    size_t index;
  };
  std::vector<TEntry> order(texts.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = {OrderPrefix(texts[i]), i};
  const auto compare = [&](const TEntry& a, const TEntry& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix ? -1 : 1;
    return CompareFolded(texts[a.index], texts[b.index]);
  };
  std::stable_sort(order.begin(), order.end(), [&](const TEntry& a, const TEntry& b) { return compare(a, b) < 0; });
  std::vector<size_t> distinct;
  distinct.reserve(order.size());
  for (size_t k = 0; k < order.size(); ++k)
    if (k == 0 || compare(order[k - 1], order[k]) != 0) distinct.push_back(order[k].index);
  return distinct;
}

std::vector<std::string_view> SortedDistinctTexts(const std::vector<std::string_view>& texts) {
  const std::vector<size_t> order = SortedDistinct(texts);
  std::vector<std::string_view> sorted;
  sorted.reserve(order.size());
  for (const size_t i : order) sorted.push_back(texts[i]);
  return sorted;
}

void TStringList::SetSorted(bool sorted) {
  if (sorted && !sorted_) {
    sorted_ = false;
    Sort();
  }
  sorted_ = sorted;
}

bool TStringList::Find(const std::string& s, int& index) const {
  // Lower bound: the first line not less than s.
  auto it = std::lower_bound(lines_.begin(), lines_.end(), s,
                             [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
  index = static_cast<int>(it - lines_.begin());
  return it != lines_.end() && CompareText(*it, s) == 0;
}

int TStringList::Add(const std::string& s) {
  if (!sorted_) {
    lines_.push_back(s);
    return Count() - 1;
  }
  int index = 0;
  if (Find(s, index) && duplicates_ == TDuplicates::dupIgnore) return index;
  // Equal lines keep their order of arrival: insert after the last equal one.
  auto it = std::upper_bound(lines_.begin(), lines_.end(), s,
                             [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
  index = static_cast<int>(it - lines_.begin());
  lines_.insert(it, s);
  return index;
}

int TStringList::Add(std::string&& s) {
  if (sorted_) return Add(static_cast<const std::string&>(s));
  lines_.push_back(std::move(s));
  return Count() - 1;
}

void TStringList::AddStrings(const TStringList& other) {
  if (&other == this) {
    const std::vector<std::string> copy = other.lines_;
    for (const auto& s : copy) Add(s);
    return;
  }
  if (!sorted_) {
    lines_.insert(lines_.end(), other.lines_.begin(), other.lines_.end());
    return;
  }
  MergeSorted(other.lines_);
}

void TStringList::AddStrings(TStringList&& other) {
  if (&other == this) {
    AddStrings(static_cast<const TStringList&>(other));
    return;
  }
  std::vector<std::string> incoming = std::move(other.lines_);
  other.lines_.clear();
  if (sorted_) {
    MergeSorted(std::move(incoming));
  } else if (lines_.empty()) {
    lines_ = std::move(incoming);
  } else {
    lines_.insert(lines_.end(), std::make_move_iterator(incoming.begin()), std::make_move_iterator(incoming.end()));
  }
}

// The same list as adding each line in turn, in one merge: adding one at a
// time shifts the whole list per line, which grows with the square of a
// large batch.
void TStringList::MergeSorted(std::vector<std::string> incoming) {
  const auto less = [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; };
  const bool ignore = duplicates_ == TDuplicates::dupIgnore;
  if (ignore) {
    int at = 0;
    std::erase_if(incoming, [&](const std::string& s) { return Find(s, at); });
  }
  if (incoming.empty()) return;
  // Equal new lines keep their order of arrival; under dupIgnore the first stays.
  std::stable_sort(incoming.begin(), incoming.end(), less);
  if (ignore) {
    const auto same = [](const std::string& a, const std::string& b) { return CompareText(a, b) == 0; };
    incoming.erase(std::unique(incoming.begin(), incoming.end(), same), incoming.end());
  }
  // A new line goes after the lines equal to it that were there before.
  std::vector<std::string> merged;
  merged.reserve(lines_.size() + incoming.size());
  std::merge(std::make_move_iterator(lines_.begin()), std::make_move_iterator(lines_.end()),
             std::make_move_iterator(incoming.begin()), std::make_move_iterator(incoming.end()),
             std::back_inserter(merged), less);
  lines_.swap(merged);
}

void TStringList::Assign(const TStringList& other) {
  if (&other == this) return;
  lines_ = other.lines_;
  if (sorted_) {
    sorted_ = false;
    Sort();
    sorted_ = true;
  }
}

void TStringList::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) {
    throw EStringListError(FormatMessage("List index out of bounds (%d)", std::to_string(index)));
  }
}

void TStringList::Delete(int index) {
  CheckIndex(index);
  lines_.erase(lines_.begin() + index);
}

const std::string& TStringList::Strings(int index) const {
  CheckIndex(index);
  return lines_[static_cast<size_t>(index)];
}

void TStringList::Put(int index, std::string s) {
  if (sorted_) throw EStringListError("Operation not allowed on sorted string list");
  CheckIndex(index);
  lines_[static_cast<size_t>(index)] = std::move(s);
}

void TStringList::Sort() {
  if (sorted_ || lines_.size() < 2) return;
  // The lines' positions are sorted, by their folded first bytes and then by
  // the lines themselves, and each line is moved once to its place: a merge
  // sort of the lines would move each of them at every level.
  struct TEntry {
    uint64_t prefix;
    size_t index;
  };
  std::vector<TEntry> order(lines_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = {OrderPrefix(lines_[i]), i};
  std::stable_sort(order.begin(), order.end(), [&](const TEntry& a, const TEntry& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    return CompareFolded(lines_[a.index], lines_[b.index]) < 0;
  });
  std::vector<std::string> sorted;
  sorted.reserve(lines_.size());
  for (const TEntry& e : order) sorted.push_back(std::move(lines_[e.index]));
  lines_.swap(sorted);
}

int TStringList::IndexOf(const std::string& s) const {
  if (sorted_) {
    int index = 0;
    return Find(s, index) ? index : -1;
  }
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (SameText(lines_[i], s)) return static_cast<int>(i);
  }
  return -1;
}

std::string TStringList::Names(int index) const {
  const std::string& line = Strings(index);
  const size_t eq = line.find('=');
  return eq == std::string::npos ? std::string() : line.substr(0, eq);
}

int TStringList::IndexOfName(const std::string& name) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    const size_t eq = lines_[i].find('=');
    if (eq != std::string::npos && eq == name.size() && CompareText(lines_[i].substr(0, eq), name) == 0) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

std::string TStringList::Values(const std::string& name) const {
  const int i = IndexOfName(name);
  if (i < 0) return {};
  const std::string& line = lines_[static_cast<size_t>(i)];
  return line.substr(line.find('=') + 1);
}

void TStringList::SetText(const std::string& text) {
  lines_.clear();
  size_t start = 0;
  const size_t n = text.size();
  while (start < n) {
    size_t end = start;
    while (end < n && text[end] != '\r' && text[end] != '\n') ++end;
    lines_.push_back(text.substr(start, end - start));
    if (end < n && text[end] == '\r' && end + 1 < n && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
  if (sorted_) {
    sorted_ = false;
    Sort();
    sorted_ = true;
  }
}

void TStringList::LoadFromFile(IDisk& disk, const std::string& path) {
  std::string content;
  if (!ReadWholeFile(disk, path, content)) throw EFOpenError(path, FailureCause(disk, path));
  SetText(content);
}

std::string TStringList::Text() const {
  std::string out;
  size_t total = 0;
  for (const auto& s : lines_) total += s.size() + 2;
  out.reserve(total);
  for (const auto& s : lines_) {
    out += s;
    out += "\r\n";
  }
  return out;
}

void TStringList::SaveToFile(IDisk& disk, const std::string& path, bool durable) const {
  if (!WriteLinesAtomic(disk, path, lines_, durable)) throw EFCreateError(path, FailureCause(disk, path));
}
