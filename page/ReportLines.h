#pragma once
// The lines one report added to the run's lists, taken off the lists after
// the page builder read the report, so that a later run can add exactly the
// same lines without opening the report again. A report replayed in its
// place in file order leaves the lists as reading it would have.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "page/ComputerFacts.h"
#include "page/RunLists.h"

struct TReportLines {
  std::array<std::vector<std::string>, 6> Sort;   // sort lists 1..5
  std::array<std::vector<std::string>, 11> Svod;  // summary lists 6, 8, 9, 10
  // The owner record of the computer and its software titles as the report
  // wrote them (titles left out of the summary are not here).
  std::string SoftOwner;
  std::vector<std::string> SoftTitles;
  // The same titles by their stored numbers, in place of SoftTitles, when
  // the lines come from the database (DecodeLines).
  std::vector<long long> SoftTitleCodes;
  // User sorts 1..5: the computer line and the items, when it had any.
  std::array<std::string, 6> UserSortComputer;
  std::array<std::vector<std::string>, 6> UserSortItems;
  bool HasFacts = false;
  // The computer's facts with its programs as the stored numbers of
  // ProgramCodes (the lines come from the database).
  TComputerFacts Facts;
  std::vector<long long> ProgramCodes;
};

// Where each list of the run ended before a report was read.
struct TListsMark {
  std::array<size_t, 6> Sort{};
  std::array<size_t, 11> Svod{};
  size_t SoftOwners = 0, Computers = 0;
  std::array<size_t, 6> UserSortComputers{};
};

TListsMark MarkLists(const TRunLists& lists);
class TStoredTitles;
// Adds a report's lines to the lists as reading the report would; stored
// gives the titles of lines that hold them by number.
void ReplayLines(TRunLists& lists, TReportLines&& lines, TStoredTitles* stored = nullptr);

// Numbers that stand for texts many records share (software titles): a
// record keeps a title as its number, so that the database holds each
// title's bytes once however many computers own it.
class TTextCodes {
 public:
  virtual ~TTextCodes() = default;
  // The number of text, a new one when the text has none yet.
  virtual long long Code(std::string_view text) = 0;
  // The same for a title the run's lists know as runTitle (a RawTitle id):
  // a run asks again and again for the same titles.
  virtual long long CodeOfRunTitle(int /*runTitle*/, std::string_view text) { return Code(text); }
  // The same for a computer's program title that the run's lists know as
  // runProgram (a number of lists.Programs).
  virtual long long CodeOfRunProgram(int /*runProgram*/, std::string_view text) { return Code(text); }
  // The text of a number; nullptr for a number never given.
  virtual const std::string* Text(long long code) const = 0;
  // How many numbers were given: they run from 1 to Count() without gaps.
  virtual long long Count() const = 0;
};

// The run's numbers of stored titles: a run replays the same few thousand
// titles millions of times, so each stored number is looked up and its title
// registered with the lists once, when first met (as reading would have).
class TStoredTitles {
 public:
  explicit TStoredTitles(const TTextCodes& codes) : codes_(codes) {}
  // The run's number (RawTitle id) of the title stored as code; -1 for a
  // number codes never gave.
  int RunTitle(TRunLists& lists, long long code) {
    const int known = Known(runTitles_, code);
    return known >= 0 ? known : NewRunTitle(lists, code);
  }
  // The run's number of the program title stored as code (a number of
  // lists.Programs); -1 for a number codes never gave.
  int RunProgram(TRunLists& lists, long long code) {
    const int known = Known(runPrograms_, code);
    return known >= 0 ? known : NewRunProgram(lists, code);
  }

 private:
  // A number met before (a good one), else -1: the look-up a replay makes
  // millions of times, here to be inlined.
  static int Known(const std::vector<int>& numbers, long long code) {
    return code > 0 && static_cast<unsigned long long>(code) < numbers.size() ? numbers[static_cast<size_t>(code)] : -1;
  }
  int NewRunTitle(TRunLists& lists, long long code);
  int NewRunProgram(TRunLists& lists, long long code);
  // The run's number of a stored title not met before, registered through
  // add.
  template <class TAdd>
  int RunNumber(std::vector<int>& numbers, long long code, TAdd add);

  const TTextCodes& codes_;
  std::vector<int> runTitles_;    // by stored number; -1: not met yet
  std::vector<int> runPrograms_;  // the same for lists.Programs
};

// The lines added to lists since mark as bytes for the run's database
// (written straight off the lists), and those bytes back; false when the
// bytes are not lines this version wrote (or name a title codes does not
// know). Decoded lines hold their titles as SoftTitleCodes.
std::string EncodeLinesSince(const TRunLists& lists, const TListsMark& mark, TTextCodes& codes);
bool DecodeLines(std::string_view bytes, TReportLines& lines, const TTextCodes& codes);
// Whether the lines could come from reading a report: the database keeps
// finished lines of the pages, so lines that hold markup a read never makes
// (a row written into the database by hand) are not taken from it.
bool LinesLookRead(const TReportLines& lines);

// Length-prefixed fields, the format of the database's records.
class TRecordWriter {
 public:
  void Text(std::string_view text);
  void Number(long long n);
  // A count or a size.
  void Unsigned(unsigned long long n);
  void Texts(const std::vector<std::string>& texts);
  // The lines of list from line from on, as Texts writes them.
  void TextsFrom(const TStringList& list, size_t from);
  const std::string& Bytes() const { return out_; }

 private:
  std::string out_;
};

class TRecordReader {
 public:
  explicit TRecordReader(std::string_view in) : in_(in) {}
  bool Text(std::string& text);
  bool Number(long long& n);
  bool Number(int& n);
  bool Texts(std::vector<std::string>& texts);
  // Numbers that codes knows.
  bool Codes(std::vector<long long>& numbers, const TTextCodes& codes);
  bool AtEnd() const { return at_ == in_.size(); }

 private:
  // Most numbers (sizes, counts, the codes of a few thousand titles) take
  // one or two bytes: read here; the rest out of line.
  bool Unsigned(unsigned long long& n) {
    if (at_ + 1 < in_.size()) {
      const unsigned first = static_cast<unsigned char>(in_[at_]);
      if (!(first & 0x80)) {
        n = first;
        at_ += 1;
        return true;
      }
      const unsigned second = static_cast<unsigned char>(in_[at_ + 1]);
      if (!(second & 0x80)) {
        n = (first & 0x7f) | (second << 7);
        at_ += 2;
        return true;
      }
    }
    return LongUnsigned(n);
  }
  bool LongUnsigned(unsigned long long& n);
  std::string_view in_;
  size_t at_ = 0;
};

// The fields of a computer's facts, for the database; the programs go
// separately, as numbers.
void WriteFacts(TRecordWriter& out, const TComputerFacts& facts);
bool ReadFacts(TRecordReader& in, TComputerFacts& facts);
