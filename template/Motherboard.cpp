#include "template/Motherboard.h"

#include <algorithm>
#include <climits>
#include <numeric>
#include <queue>
#include <string_view>

#include "storage/kvFileUtils.h"
#include "storage/kvStrUtils.h"

namespace {

constexpr size_t npos = std::string::npos;

// Searches for a following dash or blank look at most this far ahead.
constexpr size_t kLookAhead = 555;

// 0-based position of c in text[from, from + limit), or npos.
size_t FindAhead(const std::string& text, char c, size_t from, size_t limit = kLookAhead) {
  if (from >= text.size()) return npos;
  const size_t p = std::string_view(text).substr(from, limit).find(c);
  return p == std::string_view::npos ? npos : from + p;
}

// The text after the line's first blank (or "="), at most limit characters.
std::string AfterFirst(const std::string& line, char c, size_t limit) {
  const size_t p = line.find(c);
  return p == npos ? std::string() : line.substr(p + 1, limit);
}

std::vector<std::string> LoadLines(IDisk& disk, const std::string& path) {
  if (!FileExists(disk, path)) return {};
  TStringList file;
  file.LoadFromFile(disk, path);
  return file.Lines();
}

// A list in the string list's sorted order (letter case ignored, equal lines
// in file order); under dupIgnore only the first of equal lines is kept, as
// adding the lines one by one to a sorted list would.
TStringList SortedList(std::vector<std::string> lines, TDuplicates duplicates) {
  const auto less = [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; };
  std::stable_sort(lines.begin(), lines.end(), less);
  if (duplicates == TDuplicates::dupIgnore) {
    const auto same = [](const std::string& a, const std::string& b) { return CompareText(a, b) == 0; };
    lines.erase(std::unique(lines.begin(), lines.end(), same), lines.end());
  }
  TStringList list(std::move(lines));
  list.SetDuplicates(duplicates);
  list.SetSorted(true);
  return list;
}

// The Chipsets file holds the chipset codes, then, from its last
// "#AMI# Identifying " line on, the words that name chipsets in AMI texts.
void SplitChipsets(std::vector<std::string> lines, std::vector<std::string>& codes,
                   std::vector<std::string>& amiWords) {
  size_t amiStart = lines.size();
  for (size_t i = lines.size(); i-- > 0;) {
    if (StartsWith(lines[i], "#AMI# Identifying ")) {
      amiStart = i;
      break;
    }
  }
  amiWords.assign(lines.begin() + static_cast<std::ptrdiff_t>(amiStart), lines.end());
  lines.resize(amiStart);
  codes = std::move(lines);
}

bool IsAwardText(const std::string& upper) {
  if (StartsWith(upper, "AWARD")) return true;
  return StartsWith(upper, "PHOENIX") && upper.find("AWARD", 7) != npos;
}

// Award code segments are written with digits and capital letters only.
bool IsCodeSegment(const std::string& text, size_t from) {
  for (size_t i = from; i < from + 8; ++i) {
    const char c = text[i];
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) return false;
  }
  return true;
}

// The first segment between two dashes that is 8 or 9 characters long and
// begins with 8 code characters; "" when there is none.
std::string AwardCodeSegment(const std::string& text) {
  size_t p = text.find('-');
  while (p != npos) {
    const size_t q = FindAhead(text, '-', p + 1);
    if (q == npos) return {};
    const size_t length = q - p - 1;
    if ((length == 8 || length == 9) && IsCodeSegment(text, p + 1)) return text.substr(p + 1, length);
    p = q;
  }
  return {};
}

// The AMI detail text: from a blank after the second blank of the text up to
// the blank before the first dash.
std::string AmiDetail(const std::string& text, size_t dash) {
  if (dash < 30) return {};
  const size_t first = text.find(' ');
  const size_t second = first == npos ? npos : FindAhead(text, ' ', first + 1);
  if (second == npos) return {};
  const size_t start = FindAhead(text, ' ', second + 2);
  if (start == npos || start + 2 >= dash) return {};
  return text.substr(start, dash - 2 - start);
}

// The " Chipset/BIOS:" part of an AMI text whose last two dashes enclose a
// six-digit date (month, day, year); false when they do not.
bool AmiChipsetBios(const std::string& text, std::string& part) {
  const size_t last = text.rfind('-');
  if (last == npos || last == 0) return false;
  const size_t before = text.rfind('-', last - 1);
  if (before == npos || last - before != 7) return false;
  const size_t blank = FindAhead(text, ' ', last + 2);
  const std::string word =
      blank == npos ? text.substr(last + 1, 255) : text.substr(last + 1, blank - last - 1);
  part = " Chipset/BIOS:" + word + " " + text.substr(before + 1, 2) + "/" + text.substr(before + 3, 2) + "/" +
         text.substr(before + 5, 2);
  return true;
}

}  // namespace

// ---- TPrefixIndex ------------------------------------------------------------

TPrefixIndex::TPrefixIndex(const TStringList& list, bool upperCase) {
  const size_t n = static_cast<size_t>(list.Count());
  std::vector<std::string> lines;
  lines.reserve(n);
  for (const std::string& line : list) lines.push_back(upperCase ? UpperCaseAscii(line) : line);
  std::vector<int> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](int a, int b) {
    return lines[static_cast<size_t>(a)] < lines[static_cast<size_t>(b)];
  });
  keys_.reserve(n);
  leaves_ = n;
  minTree_.assign(2 * n, INT_MAX);
  for (size_t i = 0; i < n; ++i) {
    const size_t listIndex = static_cast<size_t>(order[i]);
    keys_.push_back(std::move(lines[listIndex]));
    minTree_[n + i] = order[i];
  }
  for (size_t i = n; i-- > 1;) minTree_[i] = std::min(minTree_[2 * i], minTree_[2 * i + 1]);
}

int TPrefixIndex::RangeMin(size_t from, size_t to) const {
  int best = INT_MAX;
  for (from += leaves_, to += leaves_; from < to; from >>= 1, to >>= 1) {
    if (from & 1) best = std::min(best, minTree_[from++]);
    if (to & 1) best = std::min(best, minTree_[--to]);
  }
  return best;
}

int TPrefixIndex::First(const std::string& key) const {
  if (key.empty()) return -1;
  // Lines beginning with key are the ones from its lower bound on that still
  // begin with it; the first of them in the list is the smallest index.
  const auto lo = std::lower_bound(keys_.begin(), keys_.end(), key);
  const auto hi = std::partition_point(
      lo, keys_.end(), [&](const std::string& line) { return line.compare(0, key.size(), key) == 0; });
  if (lo == hi) return -1;
  return RangeMin(static_cast<size_t>(lo - keys_.begin()), static_cast<size_t>(hi - keys_.begin()));
}

// ---- TWordMatcher ------------------------------------------------------------

TWordMatcher::TWordMatcher(const TStringList& list) {
  for (int i = 0; i < list.Count(); ++i) {
    const std::string& line = list[i];
    const size_t blank = line.find(' ');
    if (blank == npos || blank == 0) continue;  // no word, or an empty one that names nothing
    int node = 0;
    for (const char ch : UpperCaseAscii(line.substr(0, blank))) {
      const unsigned char c = static_cast<unsigned char>(ch);
      int child = Child(node, c);
      if (child < 0) {
        child = static_cast<int>(nodes_.size());
        nodes_.emplace_back();
        nodes_[static_cast<size_t>(node)].next.emplace_back(c, child);
      }
      node = child;
    }
    if (nodes_[static_cast<size_t>(node)].best < 0) nodes_[static_cast<size_t>(node)].best = i;
  }
  // Failure links breadth first; a node also ends every word that ends at its
  // failure node, so it keeps the smaller of the two list indices.
  std::queue<int> queue;
  for (const auto& [c, child] : nodes_[0].next) queue.push(child);
  while (!queue.empty()) {
    const int u = queue.front();
    queue.pop();
    for (const auto& [c, v] : nodes_[static_cast<size_t>(u)].next) {
      int f = nodes_[static_cast<size_t>(u)].fail;
      while (f != 0 && Child(f, c) < 0) f = nodes_[static_cast<size_t>(f)].fail;
      const int target = Child(f, c);
      TNode& node = nodes_[static_cast<size_t>(v)];
      node.fail = target >= 0 && target != v ? target : 0;
      const int inherited = nodes_[static_cast<size_t>(node.fail)].best;
      if (inherited >= 0 && (node.best < 0 || inherited < node.best)) node.best = inherited;
      queue.push(v);
    }
  }
}

int TWordMatcher::Child(int node, unsigned char c) const {
  for (const auto& [key, child] : nodes_[static_cast<size_t>(node)].next) {
    if (key == c) return child;
  }
  return -1;
}

int TWordMatcher::Step(int state, unsigned char c) const {
  while (state != 0 && Child(state, c) < 0) state = nodes_[static_cast<size_t>(state)].fail;
  const int next = Child(state, c);
  return next >= 0 ? next : 0;
}

int TWordMatcher::FirstOccurring(const std::string& text) const {
  int best = -1;
  int state = 0;
  for (const char ch : text) {
    state = Step(state, static_cast<unsigned char>(ch));
    const int here = nodes_[static_cast<size_t>(state)].best;
    if (here >= 0 && (best < 0 || here < best)) best = here;
    if (best == 0) break;
  }
  return best;
}

// ---- TBoardLookup ------------------------------------------------------------

TBoardLookup::TBoardLookup(IDisk& disk, const TSettings& settings) {
  WinBiosList = SortedList(LoadLines(disk, settings.RefWinBIOS), TDuplicates::dupIgnore);
  AwardBiosList = SortedList(LoadLines(disk, settings.RefAwrdBios), TDuplicates::dupIgnore);
  AmiBiosList = SortedList(LoadLines(disk, settings.RefAmiBios), TDuplicates::dupIgnore);
  std::vector<std::string> chipsetCodes, amiWords;
  SplitChipsets(LoadLines(disk, settings.RefChipsets), chipsetCodes, amiWords);
  ChipsetList = SortedList(std::move(chipsetCodes), TDuplicates::dupAccept);
  AmiChipsetList = SortedList(std::move(amiWords), TDuplicates::dupIgnore);
  IntelIdList = SortedList(LoadLines(disk, settings.RefIntelID), TDuplicates::dupIgnore);

  winBiosIndex_ = TPrefixIndex(WinBiosList, true);
  awardIndex_ = TPrefixIndex(AwardBiosList, false);
  amiIndex_ = TPrefixIndex(AmiBiosList, false);
  chipsetIndex_ = TPrefixIndex(ChipsetList, false);
  intelIndex_ = TPrefixIndex(IntelIdList, false);
  amiChipsetWords_ = TWordMatcher(AmiChipsetList);
}

std::string TBoardLookup::Motherboard(const std::string& biosText) const {
  std::string text = Trim(biosText);
  std::string result;
  if (!AwardBiosList.Empty() && IsAwardText(UpperCaseAscii(text))) result = AwardStep(text);
  if (result.empty()) result = AmiStep(text);
  // A maker named in the text wins over the codes. Only one of the two
  // words is expected; with both, the sum of their positions is used.
  const size_t makerPos = Pos("COMPAQ ", text) + Pos("ASUS ", text);
  if (makerPos > 0) result = CopyFrom(text, makerPos);
  if (result.empty()) result = IntelStep(text);
  if (result.empty()) result = WinBiosStep(text);
  return result;
}

// Award and Phoenix-Award: maker and chipset from the code segment, else the
// first segment of the text. Leaves the text upper-cased.
std::string TBoardLookup::AwardStep(std::string& text) const {
  const std::string segment = AwardCodeSegment(text);
  text = UpperCaseAscii(text);
  std::string result;
  bool chipsetFound = false;
  if (!segment.empty()) {
    const int maker = awardIndex_.First(segment.substr(5, 2) + " ");
    if (maker >= 0) {
      result = Trim(AfterFirst(AwardBiosList[maker], ' ', 100)) + " ";
      const std::string chipsetCode = Trim(segment.substr(0, 5));
      std::string chipset = chipsetCode;
      if (!ChipsetList.Empty() && chipsetCode.size() == 5) {
        const int line = chipsetIndex_.First(chipsetCode + " ");
        if (line >= 0) {
          chipsetFound = true;
          chipset = Trim(CopyFrom(ChipsetList[line], 6, 200));
        }
      }
      result += chipset;
    }
  }
  if (!chipsetFound) {
    const size_t dash = text.find('-');
    if (dash != npos) {
      const std::string ahead = text.substr(dash + 1, 12);
      const size_t next = ahead.find('-');
      if (next != npos) {
        if (result.empty()) result = Contains(text, "<") ? "ASUS" : "Unknown";
        result += " " + ahead.substr(0, next);
      }
    }
  }
  return result;
}

// AMI: maker from the code after the second dash, the detail text, the
// chipset and BIOS date, and a chipset named by a word of the text.
std::string TBoardLookup::AmiStep(const std::string& text) const {
  if (AmiBiosList.Empty() || !Contains(text, "AMIBIOS ")) return {};
  const size_t dash = text.find('-');
  if (dash == npos || dash < 3 || text[dash - 3] != ' ') return {};
  const std::string detail = AmiDetail(text, dash);
  const size_t second = FindAhead(text, '-', dash + 1, 200);
  if (second == npos) return {};

  std::string result;
  const int maker = amiIndex_.First(text.substr(second + 1, 6) + " ");
  if (maker >= 0) result = Trim(AfterFirst(AmiBiosList[maker], ' ', 80)) + detail;
  std::string chipsetBios;
  if (AmiChipsetBios(text, chipsetBios)) result = Trim(result + chipsetBios);
  const int chipset = amiChipsetWords_.FirstOccurring(text);
  if (chipset >= 0) {
    const std::string& line = AmiChipsetList[chipset];
    result = Trim(result + " " + Trim(line.substr(line.find(' '), kRestLimit)));
  }
  return result;
}

// Intel: the board identifier after "$IBIOSI$", matched on 12 characters, or
// on 9 as a compatible board.
std::string TBoardLookup::IntelStep(const std::string& text) const {
  static const std::string kMarker = "$IBIOSI$";
  const size_t marker = text.find(kMarker);
  if (marker == npos) return {};
  const size_t id = marker + kMarker.size();
  std::string result = "Unknown Intel Motherboard " + text.substr(id, kRestLimit);
  const int compatible = intelIndex_.First(text.substr(id, 9));
  if (compatible >= 0) result = text.substr(id, 12) + " Compatible with " + IntelIdList[compatible];
  const int exact = intelIndex_.First(text.substr(id, 12));
  if (exact >= 0) result = IntelIdList[exact];
  return result;
}

// winBIOS: a whole BIOS text, in any letter case, names the board.
std::string TBoardLookup::WinBiosStep(const std::string& text) const {
  if (WinBiosList.Empty()) return {};
  const int line = winBiosIndex_.First(UpperCaseAscii(text) + "=");
  return line < 0 ? std::string() : AfterFirst(WinBiosList[line], '=', kRestLimit);
}
