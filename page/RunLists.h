#pragma once
// The run's lists: every computer adds its lines here during the per-file
// pass (in file order, on the run's own thread), and the list pages are
// written from them afterwards.
#include <array>
#include <string_view>
#include <string>
#include <unordered_set>
#include <vector>

#include "page/ComputerFacts.h"
#include "storage/PositionIndex.h"
#include "storage/StringList.h"

// A software title as the lists carry it: escaped, and its checksum tag.
struct TSoftTitle {
  std::string Title;
  std::string Tag;
};

// Texts held once each and named by number (the order they were met):
// software titles, which thousands of computers share.
class TTitleTable {
 public:
  // The number of text, or -1.
  int Find(std::string_view text) const { return index_.Find(text, TTextAt{&texts_}); }
  // The number of text, a new one when it has none yet.
  int Add(std::string_view text);
  const std::string& Text(int id) const { return texts_[static_cast<size_t>(id)]; }
  size_t Count() const { return texts_.size(); }

 private:
  struct TTextAt {
    const std::vector<std::string>* texts;
    std::string_view operator()(int id) const { return (*texts)[static_cast<size_t>(id)]; }
  };
  std::vector<std::string> texts_;
  TPositionIndex<TExactKeys> index_;
};

// Which computer has which software title, for summary page 7. A run meets
// millions of (title, computer) pairs, so each title and each computer's
// owner record is held once and a pair is two small numbers. The owner line
// of a pair reads "[crc]|name|file|invN|userText|date|": the title's tag,
// then the computer's record.
class TSoftOwners {
 public:
  // The id of the title registered under a raw report text, or -1.
  int FindTitle(std::string_view raw) const { return rawTitles_.Find(raw); }
  // Registers a title under its raw text (a raw text known already keeps its
  // title) and gives its id.
  int AddTitle(std::string_view raw, TSoftTitle title);
  // Registers a computer's owner record "name|file|invN|userText|date|".
  int AddComputer(std::string record);
  // Computer `computer` has title `title` (ids given by the two above).
  void Add(int title, int computer) { owners_.push_back({title, computer}); }

  size_t Count() const { return owners_.size(); }
  bool Empty() const { return owners_.empty(); }
  // The owner line and the escaped title of pair i, in insertion order.
  std::string Line(size_t i) const;
  const std::string& Title(size_t i) const { return titles_[owners_[i].title].Title; }
  int TitleId(size_t i) const { return owners_[i].title; }
  int ComputerId(size_t i) const { return owners_[i].computer; }
  // The title as the report wrote it, before any escaping.
  const std::string& RawTitle(int id) const { return rawTitles_.Text(id); }

  size_t TitleCount() const { return titles_.size(); }
  const TSoftTitle& TitleById(int id) const { return titles_[id]; }
  size_t ComputerCount() const { return computers_.size(); }
  const std::string& Computer(int id) const { return computers_[id]; }

 private:
  struct TOwner {
    int title;
    int computer;
  };
  std::vector<TOwner> owners_;
  std::vector<TSoftTitle> titles_;
  std::vector<std::string> computers_;
  TTitleTable rawTitles_;  // by title id
};

// Lines kept once each, letter case ignored, in the spelling met first. They
// are collected unsorted and sorted once after the pass, instead of shifting
// a sorted list on every insertion.
class TDistinctLines {
 public:
  void Add(const std::string& line);
  // Sorts the lines (they stay sorted and distinct from then on).
  void Sort();
  const TStringList& Lines() const { return lines_; }

 private:
  TStringList lines_;
  std::unordered_set<std::string> folded_;
};

struct TRunLists {
  // Sort pages 1..5 and summary pages 6, 8, 9, 10 (index 0 and 7 unused
  // here; page 7 is made of SoftTitles and SoftOwners).
  std::array<TStringList, 6> SortLists;
  std::array<TStringList, 11> SvodLists;
  // Page 7 lists a computer under a title when its own title equals it
  // (letter case ignored), never through a checksum collision. Every raw
  // title met in this run is held there once, escaped and tagged once.
  TDistinctLines SoftTitles;
  TSoftOwners SoftOwners;
  // User sorts 1..5 (index 0 unused): the items met, and for each computer
  // that had any, its computer line and the items it had.
  std::array<TDistinctLines, 6> UserSortItems;
  std::array<TStringList, 6> UserSortComputers;
  std::array<std::vector<std::vector<std::string>>, 6> UserSortComputerItems;
  // Every computer of the pass, in file order, for the health page, the
  // exports, the catalog and the search index; their programs are numbers
  // of Programs.
  std::vector<TComputerFacts> Computers;
  TTitleTable Programs;

  // Adds a computer of the pass; its programs become numbers of Programs.
  void AddComputer(TComputerFacts facts);

  // The id of a software title given as the report wrote it; a title met
  // for the first time in the run is escaped, tagged and enters the title
  // list.
  int AddSoftTitle(std::string_view raw);

  // The pass is over: every list is sorted for the pages (stably: lines
  // that compare equal keep their file order).
  void EndPass();
};
