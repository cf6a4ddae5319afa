#pragma once
// Board and chipset names decoded from a BIOS identification text through the
// reference lists winBIOS, AwrdBios, AmiBios, Chipsets and IntelID.
#include <string>
#include <utility>
#include <vector>

#include "platform/Disk.h"

#include "storage/Settings.h"
#include "storage/StringList.h"

// The first line of a list, in list order, that begins with a key, found by
// binary search over the lines sorted as bytes and a range minimum over their
// list positions: the same line a scan from the top would find.
class TPrefixIndex {
 public:
  TPrefixIndex() = default;
  // upperCase: match the key against the lines upper-cased (a-z only).
  TPrefixIndex(const TStringList& list, bool upperCase);
  // List index of the first line beginning with key; -1 when none or when
  // the key is empty.
  int First(const std::string& key) const;

 private:
  std::vector<std::string> keys_;  // the lines (as matched), sorted as bytes
  std::vector<int> minTree_;       // segment tree of list indices over keys_
  size_t leaves_ = 0;
  int RangeMin(size_t from, size_t to) const;  // [from, to)
};

// The first line of a list, in list order, whose word (its text before the
// first blank, upper-cased) occurs in a text; an Aho-Corasick automaton over
// the words keeps each search linear in the text.
class TWordMatcher {
 public:
  TWordMatcher() = default;
  explicit TWordMatcher(const TStringList& list);
  // List index, or -1 when no word occurs in text.
  int FirstOccurring(const std::string& text) const;

 private:
  struct TNode {
    std::vector<std::pair<unsigned char, int>> next;
    int fail = 0;
    int best = -1;  // smallest list index of a word ending here or in a suffix
  };
  std::vector<TNode> nodes_{TNode{}};
  int Child(int node, unsigned char c) const;
  int Step(int state, unsigned char c) const;
};

class TBoardLookup {
 public:
  // Loads the six lists from the settings' reference paths (missing files
  // give empty lists) and indexes them; the lists are not changed afterwards.
  TBoardLookup(IDisk& disk, const TSettings& settings);

  // The board text for a BIOS text, possibly empty.
  std::string Motherboard(const std::string& biosText) const;

  TStringList WinBiosList, AwardBiosList, AmiBiosList, ChipsetList, AmiChipsetList, IntelIdList;

 private:
  TPrefixIndex winBiosIndex_, awardIndex_, amiIndex_, chipsetIndex_, intelIndex_;
  TWordMatcher amiChipsetWords_;

  std::string AwardStep(std::string& text) const;
  std::string AmiStep(const std::string& text) const;
  std::string IntelStep(const std::string& text) const;
  std::string WinBiosStep(const std::string& text) const;
};
