// The index pages (sort1..sort5), the summary pages (svod6..svod10) and the
// user summary pages (usvod1..usvod5). All three phases fill a page template
// line by line; the line holding "{<SortData>}" is replaced by the grouped
// computer list rendered from the line template. Pages are written to their
// files as they are made (svod7 of a large site runs to hundreds of MB), and
// replace the old page only once complete.
#include "convert/SortPages.h"

#include "convert/SoftwareOwners.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Platform.h"
#include "storage/CaseFold.h"
#include "storage/Errors.h"
#include "storage/StringList.h"
#include "storage/kvFileUtils.h"
#include "storage/kvStrUtils.h"
#include "template/Primitives.h"

namespace {

const char* const kSortData = "{<SortData>}";
// Below this many input files every sort page pauses briefly, so the bar
// can be seen moving on a small site.
constexpr int kPauseFileLimit = 300;
constexpr int kPauseMs = 300;
constexpr int kPhaseSteps = 12;

const char* const SortCaptions[6] = {"", "Computer Name", "User Login", "Logon date", "IP-address", "MAC-address"};
const char* const SortImages[6] = {"", "m_computer", "m_user", "m_date", "m_ip", "m_mac"};

bool HasTag(const std::string& line, const char* tag) { return line.find(tag) != std::string::npos; }

TStringList LoadLines(IDisk& disk, const std::string& path) {
  TStringList lines;
  lines.LoadFromFile(disk, path);
  return lines;
}

// The templates of a summary page, loaded into its slot when the page
// template exists; otherwise the previous list page's stay in use.
const TListTemplates& SummaryTemplates(TListPagesRun& run, std::optional<TListTemplates>& slot,
                                       const std::string& pageTemplate) {
  if (FileExists(run.Disk, pageTemplate)) {
    slot = TListTemplates{LoadLines(run.Disk, pageTemplate), LoadLines(run.Disk, ChangeFileExt(pageTemplate, "_l.txt"))};
    run.Previous = &*slot;
  }
  if (!run.Previous) throw EFOpenError(pageTemplate);
  return *run.Previous;
}

// Calls visit for each line of list, from the last one when backwards.
template <typename Visit>
void ForEachLine(const TStringList& list, bool backwards, Visit&& visit) {
  const std::vector<std::string>& lines = list.Lines();
  if (backwards) {
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) visit(*it);
  } else {
    for (const std::string& line : lines) visit(line);
  }
}

bool WroteBefore(const TListPagesRun& run, const std::string& name) {
  return run.WroteBefore && run.WroteBefore(name);
}

// A page is made when its list has lines, and also when it is empty if an
// earlier run made the page: it would otherwise go on listing computers
// whose reports are gone.
bool Wanted(const TListPagesRun& run, bool empty, const std::string& name) {
  return !empty || WroteBefore(run, name);
}

void StartPhase(TListPagesRun& run, TPhaseStyle style) {
  run.ProgressMax = kPhaseSteps;
  run.Observer.BeginProgress({"Sort ..", kPhaseSteps, style});
}

// ---- Sort pages ------------------------------------------------------------

// An entry line of a sort page: "{<FileName>}", "{<sortHint>}", "{<SortText>}"
// and "{<SubSortText>}" filled one after the other. As with the summary rows
// below, a template in which every "{<" opens one of these tags, and no "{"
// stands right before one, is cut at its tags once, and an entry whose
// values hold no "{" is filled in one pass with the same result.
class TSortLine {
 public:
  // In the order they are filled.
  enum TValue { kFileName, kSortHint, kSortText, kSubSortText, kValues };
  using TValues = std::array<std::string_view, kValues>;

  explicit TSortLine(std::string text) : text_(std::move(text)) { Cut(); }
  TSortLine(const TSortLine&) = delete;
  TSortLine& operator=(const TSortLine&) = delete;

  void Fill(const TValues& values, std::string& line) const {
    bool plain = cut_;
    for (const std::string_view v : values) plain = plain && v.find('{') == std::string_view::npos;
    if (!plain) {
      line = text_;
      for (int k = 0; k < kValues; ++k) line = Replace(line, kTags[k], values[k]);
      return;
    }
    line.clear();
    for (const TPart& p : parts_) {
      line.append(p.literal);
      if (p.value >= 0) line.append(values[p.value]);
    }
  }

 private:
  static constexpr std::string_view kTags[kValues] = {"{<FileName>}", "{<sortHint>}", "{<SortText>}",
                                                      "{<SubSortText>}"};
  struct TPart {
    std::string_view literal;
    int value;  // the value after the literal; -1 after the last
  };

  void Cut() {
    const std::string_view text = text_;
    size_t from = 0;
    for (size_t at; (at = text.find("{<", from)) != std::string_view::npos;) {
      int value = -1;
      for (int k = 0; k < kValues; ++k)
        if (text.substr(at).starts_with(kTags[k])) value = k;
      const std::string_view literal = text.substr(from, at - from);
      if (value < 0 || literal.ends_with('{')) return;  // filled tag by tag
      parts_.push_back({literal, value});
      from = at + kTags[value].size();
    }
    parts_.push_back({text.substr(from), -1});
    cut_ = true;
  }

  std::string text_;
  std::vector<TPart> parts_;  // views into text_
  bool cut_ = false;
};

// One sort page in the making. A computer alone under its group text ends up
// as the single-entry line; two or more form a numbered group with header and
// footer. Which of the two a computer becomes is known only when the next
// entry arrives, so both forms are prepared and one is dropped.
class TSortPageWriter {
 public:
  TSortPageWriter(long long& groupNumber, const TStringList& lineTemplate, TAtomicFileWriter& out)
      : groupNumber_(groupNumber), lines_(lineTemplate), out_(out) {}

  void DataLine(const std::string& templateLine, const TStringList& list, bool backwards) {
    if (!singleLine_) singleLine_.emplace(Replace(templateLine, kSortData, " "));
    ForEachLine(list, backwards, [this](const std::string& entry) { WriteEntry(entry); });
    if (inGroup_) {
      FlushGroup();
      out_.Append(lines_.Strings(4));
    } else {
      FlushPending();
    }
  }

 private:
  void WriteEntry(const std::string& line) {
    record_.assign(line).append("|");
    PosFields(record_, 5, fields_);
    const std::string_view group = fields_[1];
    const TSortLine::TValues values = {fields_[4], fields_[3], group, fields_[2]};
    if (group == previousGroup_) {
      FlushGroup();
      inGroup_ = true;
      GroupLine().Fill(values, filled_);
      block_.Add(filled_);
    } else {
      if (inGroup_) {
        if (!block_.Empty()) block_.Add(lines_.Strings(4));
        FlushGroup();
        ++groupNumber_;
        inGroup_ = false;
      } else {
        FlushPending();
      }
      singleLine_->Fill(values, pending_);
      const std::string number = std::to_string(groupNumber_);
      for (int i = 0; i <= 2; ++i)
        block_.Add(Replace(Replace(lines_.Strings(i), "{<sNumber>}", number), "{<SortText>}", group));
      GroupLine().Fill(values, filled_);
      block_.Add(filled_);
    }
    previousGroup_.assign(group);
  }

  // Cut when first wanted, where the line template was read before.
  const TSortLine& GroupLine() {
    if (!groupLine_) groupLine_.emplace(lines_.Strings(3));
    return *groupLine_;
  }

  void FlushGroup() {
    for (const std::string& line : block_) out_.Append(line);
    block_.Clear();
    pending_.clear();
  }

  void FlushPending() {
    if (!pending_.empty()) out_.Append(pending_);
    block_.Clear();
    pending_.clear();
  }

  long long& groupNumber_;  // group numbers run on over all five pages
  TStringList block_;       // the open group's lines
  const TStringList& lines_;
  TAtomicFileWriter& out_;
  std::optional<TSortLine> groupLine_;    // an entry's line in a group
  std::optional<TSortLine> singleLine_;   // an entry alone under its group text
  std::string record_, filled_;
  std::vector<std::string_view> fields_;  // into record_
  std::string previousGroup_;
  std::string pending_;
  bool inGroup_ = false;
};

void SortPage(TListPagesRun& run, long long& groupNumber, int n) {
  const TStringList& list = run.Lists.SortLists[n];
  run.ProcName = "Sort_" + std::to_string(n);
  run.Observer.Log("Sort [" + std::to_string(n) + "], " + std::to_string(list.Count()) + " lines");
  run.Observer.Progress("Sort [" + std::to_string(n) + "]", n + 1);
  if (run.InputFileCount < kPauseFileLimit) {
    run.Observer.Pause(kPauseMs);
    run.Observer.ProcessMessages();
  }
  // Page 3 shows the latest record date first (its key begins year.month.day).
  const bool backwards = n == 3;

  TAtomicFileWriter out = OpenListPage(run, "sort" + std::to_string(n) + ".htm");
  TSortPageWriter writer(groupNumber, run.Sort->Lines, out);
  for (const std::string& t : run.Sort->Page) {
    if (HasTag(t, kSortData)) {
      writer.DataLine(t, list, backwards);
    } else if (HasTag(t, "{<Sort")) {
      out.Append(Replace(Replace(t, "{<SortName>}", SortCaptions[n]), "{<SortImg>}", SortImages[n]));
    } else {
      out.Append(t);
    }
  }
  CommitListPage(run, out);
}

// ---- Summary pages ---------------------------------------------------------

// The row line of a summary page: "{<F1>}" .. "{<F12>}" are filled from the
// fields of a group line in field order, then "{<LineAttr>}". Filling tag by
// tag lets a field's text complete a later tag, so each row would cost
// thirteen searches and rewrites. A template in which every "{<" opens one of
// those tags, and no "{" stands right before a tag, is cut at its tags once
// instead. A tag can only be completed through a "{<" whose "{" comes from
// a field (or whose "<" begins a field put right behind a "{"), so a row
// whose text holds no "{" is filled in one pass with the same result. Other
// rows, and other templates, are filled tag by tag.
class TRowTemplate {
 public:
  static constexpr int kFieldCount = 12;

  explicit TRowTemplate(const std::string& text) : text_(text) { Cut(); }
  // The cut parts point into text_.
  TRowTemplate(const TRowTemplate&) = delete;
  TRowTemplate& operator=(const TRowTemplate&) = delete;

  void Fill(const std::string& line, const std::string& lineAttr, std::vector<std::string_view>& fields,
            std::string& row) const {
    PosFields(line, kFieldCount, fields);
    FillFields(fields, lineAttr, line.find('{') == std::string::npos, row);
  }

  // The row in pieces around the places of one field: pieces[0] + text +
  // pieces[1] + ... is the row whose field `hole` holds text, for any text
  // that is not empty and, like the rest of the line, holds no "{". False
  // where rows are filled tag by tag.
  bool PiecesAround(const std::vector<std::string_view>& fields, int hole, const std::string& lineAttr,
                    std::vector<std::string>& pieces) const {
    if (!cut_ || lineAttr.find('{') != std::string::npos) return false;
    pieces.assign(1, std::string());
    for (const TPart& p : parts_) {
      pieces.back().append(p.literal);
      if (p.tag < 0) break;
      if (p.tag == hole) {
        pieces.emplace_back();
      } else if (p.tag == kFieldCount) {
        pieces.back().append(lineAttr);
      } else {
        pieces.back().append(fields[p.tag].empty() ? std::string_view(Tags()[p.tag]) : fields[p.tag]);
      }
    }
    return true;
  }

  // The same from fields already cut from a line; lineHasNoBrace tells
  // whether the whole line was free of "{".
  void FillFields(const std::vector<std::string_view>& fields, const std::string& lineAttr, bool lineHasNoBrace,
                  std::string& row) const {
    if (cut_ && lineHasNoBrace && lineAttr.find('{') == std::string::npos) {
      FillParts(fields, lineAttr, row);
    } else {
      FillTagByTag(fields, lineAttr, row);
    }
  }

 private:
  struct TPart {
    std::string_view literal;
    int tag;  // index into Tags(), or -1 after the last literal
  };

  // "{<F1>}" .. "{<F12>}", then "{<LineAttr>}".
  static const std::vector<std::string>& Tags() {
    static const std::vector<std::string> tags = [] {
      std::vector<std::string> t;
      for (int m = 1; m <= kFieldCount; ++m) t.push_back("{<F" + std::to_string(m) + ">}");
      t.push_back("{<LineAttr>}");
      return t;
    }();
    return tags;
  }

  static int TagAt(std::string_view text) {
    for (size_t k = 0; k < Tags().size(); ++k)
      if (text.starts_with(Tags()[k])) return static_cast<int>(k);
    return -1;
  }

  void Cut() {
    const std::string_view text = text_;
    size_t from = 0;
    for (size_t at; (at = text.find("{<", from)) != std::string_view::npos;) {
      const int tag = TagAt(text.substr(at));
      const std::string_view literal = text.substr(from, at - from);
      // Not cut (cut_ stays false) where a field could complete a tag.
      if (tag < 0 || literal.ends_with('{')) return;
      parts_.push_back({literal, tag});
      from = at + Tags()[tag].size();
    }
    parts_.push_back({text.substr(from), -1});
    cut_ = true;
  }

  void FillParts(const std::vector<std::string_view>& fields, const std::string& lineAttr, std::string& row) const {
    row.clear();
    for (const TPart& p : parts_) {
      row.append(p.literal);
      if (p.tag < 0) break;
      if (p.tag == kFieldCount) {
        row.append(lineAttr);
      } else {
        // An empty field leaves its tag in place.
        row.append(fields[p.tag].empty() ? std::string_view(Tags()[p.tag]) : fields[p.tag]);
      }
    }
  }

  void FillTagByTag(const std::vector<std::string_view>& fields, const std::string& lineAttr, std::string& row) const {
    row = text_;
    for (int m = 0; m < kFieldCount; ++m) {
      if (!fields[m].empty()) ReplaceIn(row, Tags()[m], fields[m]);
    }
    ReplaceIn(row, Tags()[kFieldCount], lineAttr);
  }

  std::string text_;
  std::vector<TPart> parts_;  // views into text_
  bool cut_ = false;
};

// The rows of summary page 7 come from the software owner pairs: the line of
// a pair is "name|title|file|invN|userText|date|||||", the computer's record
// around the title, and a group's lines are sorted as text. Made as strings,
// a large site's million lines were built, sorted and cut apart again on
// every run. Here each computer's record is cut once, and the computers are
// ranked once: two lines with the same title compare as their "name|" heads,
// and on a tie as their tails, because a name holds no bar and no other byte
// folds to one. A group is sorted by rank, ties kept in pair order as the
// stable text sort keeps them, and its rows are filled from the cut fields.
class TOwnerRows {
 public:
  explicit TOwnerRows(const TSoftOwners& owners) : owners_(owners), groups_(owners), computers_(owners.ComputerCount()) {
    std::vector<std::string_view> f;
    for (size_t c = 0; c < computers_.size(); ++c) Split(owners.Computer(static_cast<int>(c)), f, computers_[c]);
    Rank();
  }

  // One owner of the open group: its computer and rank, in pair order.
  struct TEntry {
    uint32_t rank;
    uint32_t computer;
  };

  // The owners of a title, each title handed out once.
  void AddGroup(const std::string& title, std::vector<TEntry>& group) {
    for (const size_t i : groups_.Take(title)) {
      const uint32_t c = static_cast<uint32_t>(owners_.ComputerId(i));
      group.push_back({computers_[c].rank, c});
    }
  }

  static void Sort(std::vector<TEntry>& group) {
    const auto byRank = [](const TEntry& a, const TEntry& b) { return a.rank < b.rank; };
    // Reports are read in the order of their names, which their computers'
    // names mostly follow: most groups come in rank order already.
    if (std::is_sorted(group.begin(), group.end(), byRank)) return;
    std::stable_sort(group.begin(), group.end(), byRank);
  }

  // Makes each computer's row once for each of the two line colours, in
  // pieces around its title: a computer's rows differ only there.
  void PrepareRows(const TRowTemplate& row, const std::string (&lineAttrs)[2]) {
    std::vector<std::string_view> fields;
    for (TComputer& c : computers_) {
      if (!c.noBrace) continue;
      SetFields(c, std::string_view(), fields);
      for (int colour = 0; colour < 2; ++colour) {
        std::vector<std::string>& pieces = c.rows[colour];
        // The line's end goes with its last piece: one append less a row.
        if (row.PiecesAround(fields, kTitleField, lineAttrs[colour], pieces)) pieces.back().append("\r\n");
        else pieces.clear();
      }
    }
    prepared_ = true;
  }
  bool Prepared() const { return prepared_; }

  // Whether a title can go into the prepared pieces: tags are then filled
  // as from a line without "{", and an empty title would keep its tag.
  static bool PlainTitle(const std::string& title) {
    return !title.empty() && title.find('{') == std::string::npos;
  }

  // Writes the row of one owner under title in the given line colour as a
  // line of out: the prepared pieces go straight in; otherwise the row is
  // filled through the row template into text.
  void AppendRow(TAtomicFileWriter& out, const TRowTemplate& row, const std::string& title, bool plainTitle,
                 const TEntry& e, int colour, const std::string& lineAttr, std::vector<std::string_view>& fields,
                 std::string& text) const {
    const TComputer& c = computers_[e.computer];
    const std::vector<std::string>& pieces = c.rows[colour];
    // Past the limit the cut of the line shortens its later fields.
    const bool fits = title.size() + c.tail.size() <= kRestLimit;
    if (plainTitle && fits && !pieces.empty()) {
      out.AppendBytes(pieces[0]);
      for (size_t k = 1; k < pieces.size(); ++k) {
        out.AppendBytes(title);
        out.AppendBytes(pieces[k]);
      }
      return;
    }
    if (!fits) {
      row.Fill(c.head + title + c.tail, lineAttr, fields, text);
    } else {
      SetFields(c, title, fields);
      row.FillFields(fields, lineAttr, c.noBrace && title.find('{') == std::string::npos, text);
    }
    out.Append(text);
  }

 private:
  struct TComputer {
    std::string head, tail;  // "name|" and "|file|invN|userText|date|||||"
    std::string_view name;   // into head
    std::array<std::string_view, 4> after;  // file .. date, into tail
    bool noBrace = true;
    uint32_t rank = 0;
    // By line colour, the row around the title, the line end with the last
    // piece; empty: none made.
    std::array<std::vector<std::string>, 2> rows;
  };

  static constexpr int kTitleField = 1;

  // The fields of the computer's line under title.
  static void SetFields(const TComputer& c, std::string_view title, std::vector<std::string_view>& fields) {
    fields.assign(TRowTemplate::kFieldCount, std::string_view());
    fields[0] = c.name;
    fields[kTitleField] = title;
    for (size_t k = 0; k < c.after.size(); ++k) fields[2 + k] = c.after[k];
  }

  // The fields are cut from the record exactly as from its owner line
  // "[crc]|" + record (the tag holds no bar).
  static void Split(const std::string& record, std::vector<std::string_view>& f, TComputer& c) {
    const std::string line = "|" + record;
    PosFields(line, 6, f);
    c.head.append(f[1]).append("|");
    c.tail.append("|").append(f[2]).append("|").append(f[3]).append("|").append(f[4]).append("|");
    c.tail.append(f[5]).append("|||||");
    c.name = std::string_view(c.head).substr(0, f[1].size());
    size_t at = 1;
    for (size_t k = 0; k < c.after.size(); ++k) {
      c.after[k] = std::string_view(c.tail).substr(at, f[2 + k].size());
      at += f[2 + k].size() + 1;
    }
    c.noBrace = c.head.find('{') == std::string::npos && c.tail.find('{') == std::string::npos;
  }

  static int Compare(const TComputer& a, const TComputer& b) {
    const int heads = CompareText(a.head, b.head);
    return heads != 0 ? heads : CompareText(a.tail, b.tail);
  }

  void Rank() {
    std::vector<uint32_t> order(computers_.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return Compare(computers_[a], computers_[b]) < 0; });
    for (size_t k = 1; k < order.size(); ++k) {
      const TComputer& before = computers_[order[k - 1]];
      computers_[order[k]].rank = before.rank + (Compare(before, computers_[order[k]]) != 0 ? 1 : 0);
    }
  }

  const TSoftOwners& owners_;
  TOwnerGroups groups_;
  std::vector<TComputer> computers_;
  bool prepared_ = false;
};

// Nothing but the bar folds to a bar, which the ranking above relies on.
constexpr bool OnlyBarFoldsToBar() {
  for (int c = 0; c < 256; ++c)
    if (c != '|' && FoldCase(static_cast<unsigned char>(c)) == '|') return false;
  return FoldCase(static_cast<unsigned char>('|')) == '|';
}
static_assert(OnlyBarFoldsToBar());

// Writes the groups of one summary page from the lines gathered in Group(),
// or, on page 7, from the owners gathered in Owners(), one group at a time.
class TSummaryWriter {
 public:
  TSummaryWriter(TListPagesRun& run, const TStringList& lineTemplate, TAtomicFileWriter& out,
                 TOwnerRows* ownerRows = nullptr)
      : run_(run), lines_(lineTemplate), out_(out), ownerRows_(ownerRows) {}

  // The lines of the open group.
  TStringList& Group() { return group_; }
  // The owners of the open group (page 7).
  std::vector<TOwnerRows::TEntry>& Owners() { return owners_; }

  long long PageSum() const { return pageSum_; }
  const std::string& PreviousGroup() const { return previousGroup_; }

  void BeginData() {
    group_.SetSorted(false);
    group_.Clear();
    owners_.clear();
    groupNumber_ = 1;
  }

  // Closes the open group when the group text changes.
  void NextGroup(const std::string& key) {
    if (key != previousGroup_ && !previousGroup_.empty()) EmitGroup();
  }
  void SetGroup(const std::string& key) { previousGroup_ = key; }

  void EndData() {
    if (GroupSize() > 0) EmitGroup();
  }

 private:
  size_t GroupSize() const { return ownerRows_ ? owners_.size() : static_cast<size_t>(group_.Count()); }

  void EmitGroup() {
    const std::string count = std::to_string(GroupSize());
    for (int i = 0; i <= 3; ++i) {
      std::string x = Replace(lines_.Strings(i), "{<F2>}", previousGroup_);
      x = Replace(x, "{<sNumber>}", std::to_string(groupNumber_));
      out_.Append(Replace(x, "{<aCount>}", count));
    }
    if (ownerRows_) {
      TOwnerRows::Sort(owners_);
    } else {
      group_.Sort();
    }
    run_.Observer.ProcessMessages();
    // The row line is cut once per page, when the first group needs it.
    if (!row_) row_.emplace(lines_.Strings(4));
    const std::string rowAttrs[2] = {" bgcolor=#" + ColourValue(run_.Settings.Matraz1),
                                     " bgcolor=#" + ColourValue(run_.Settings.Matraz2)};
    int j = 0;
    if (ownerRows_) {
      if (!ownerRows_->Prepared()) ownerRows_->PrepareRows(*row_, rowAttrs);
      // Every owner line of the group carries the group's title.
      const bool plainTitle = TOwnerRows::PlainTitle(previousGroup_);
      for (const TOwnerRows::TEntry& e : owners_) {
        ownerRows_->AppendRow(out_, *row_, previousGroup_, plainTitle, e, j % 2, rowAttrs[j % 2], fields_, rowText_);
        ++j;
      }
    } else {
      for (const std::string& w : group_) {
        row_->Fill(w, rowAttrs[j % 2], fields_, rowText_);
        out_.Append(rowText_);
        ++j;
      }
    }
    out_.Append(Replace(lines_.Strings(5), "{<aCount>}", count));
    out_.Append("");
    pageSum_ += static_cast<long long>(GroupSize());
    group_.Clear();
    owners_.clear();
    ++groupNumber_;
  }

  TListPagesRun& run_;
  const TStringList& lines_;
  TAtomicFileWriter& out_;
  TOwnerRows* ownerRows_;
  std::string previousGroup_;
  TStringList group_;
  std::vector<TOwnerRows::TEntry> owners_;
  long long groupNumber_ = 1;
  long long pageSum_ = 0;
  std::optional<TRowTemplate> row_;
  std::vector<std::string_view> fields_;
  std::string rowText_;
};

void SummaryPage(TListPagesRun& run, int n) {
  const TRunLists& lists = run.Lists;
  const TStringList& list = n == 7 ? lists.SoftTitles.Lines() : lists.SvodLists[n];
  run.ProcName = "Svod_" + std::to_string(n);
  run.Observer.Log("Svod [" + std::to_string(n) + "], " + std::to_string(list.Count()) + " lines");
  run.Observer.Progress("Sort [" + std::to_string(n) + "]", n + 1);
  run.Observer.Pause(kPauseMs);
  run.Observer.ProcessMessages();
  // Page 6 shows the newest record date first (its lines begin year.month.day).
  const bool backwards = n == 6;

  const TListTemplates& templates = SummaryTemplates(run, run.Summary[n], run.Settings.TplSvod[n]);

  std::optional<TOwnerRows> owners;
  if (n == 7) owners.emplace(lists.SoftOwners);
  TAtomicFileWriter out = OpenListPage(run, "svod" + std::to_string(n) + ".htm");
  TSummaryWriter writer(run, templates.Lines, out, owners ? &*owners : nullptr);
  for (const std::string& t : templates.Page) {
    if (HasTag(t, kSortData)) {
      writer.BeginData();
      ForEachLine(list, backwards, [&](const std::string& e) {
        const std::string key = (n == 7) ? e : PosN(e, 3);
        writer.NextGroup(key);
        if (n == 7) {
          owners->AddGroup(key, writer.Owners());
        } else {
          // The group line is the record without its sort key.
          const size_t bar = e.find('|');
          writer.Group().Add(e.substr(bar == std::string::npos ? 0 : bar + 1, kRestLimit));
        }
        writer.SetGroup(key);
      });
      writer.EndData();
    } else if (writer.PageSum() > 0) {
      out.Append(TkvSign(run.Clock, Replace(t, "{<aSum>}", std::to_string(writer.PageSum())), run.Credit));
    } else {
      out.Append(t);
    }
  }
  CommitListPage(run, out);
}

// ---- User summary pages ----------------------------------------------------

// The computer lines of user sort k for each item, keyed by the item with
// letter case folded; each computer line at most once per item, in list order.
using TItemComputers = std::unordered_map<std::string, std::vector<int>>;

TItemComputers GroupItemComputers(const TRunLists& lists, int k) {
  TItemComputers groups;
  const auto& items = lists.UserSortComputerItems[k];
  const size_t count = std::min(items.size(), static_cast<size_t>(lists.UserSortComputers[k].Count()));
  for (size_t x = 0; x < count; ++x) {
    for (const std::string& item : items[x]) {
      std::vector<int>& computers = groups[Folded(item)];
      if (computers.empty() || computers.back() != static_cast<int>(x)) computers.push_back(static_cast<int>(x));
    }
  }
  return groups;
}

// The computer line with the item put in as its second field.
std::string WithItem(const std::string& computer, const std::string& item) {
  const size_t bar = computer.find('|');
  if (bar == std::string::npos) return item + "|" + computer.substr(0, kRestLimit);
  return computer.substr(0, bar + 1) + item + "|" + computer.substr(bar + 1, kRestLimit);
}

void UserSummaryPage(TListPagesRun& run, int k) {
  const TRunLists& lists = run.Lists;
  const TStringList& items = lists.UserSortItems[k].Lines();
  const TListTemplates& templates = SummaryTemplates(run, run.UserSummary[k], run.Settings.TplUSvod[k]);

  const TItemComputers computers = GroupItemComputers(lists, k);
  TAtomicFileWriter out = OpenListPage(run, "usvod" + std::to_string(k) + ".htm");
  TSummaryWriter writer(run, templates.Lines, out);
  for (const std::string& t : templates.Page) {
    if (HasTag(t, kSortData)) {
      writer.BeginData();
      for (const std::string& item : items) {
        writer.NextGroup(item);
        const auto found = computers.find(Folded(item));
        if (found != computers.end()) {
          for (int x : found->second) writer.Group().Add(WithItem(lists.UserSortComputers[k][x], item));
        }
        writer.SetGroup(item);
      }
      writer.EndData();
    } else if (writer.PageSum() > 0) {
      // Here the sum is the number of distinct items.
      out.Append(TkvSign(run.Clock, Replace(t, "{<aSum>}", std::to_string(items.Count())), run.Credit));
    } else {
      out.Append(t);
    }
  }
  CommitListPage(run, out);
}

}  // namespace

void SortPages(TListPagesRun& run) {
  long long groupNumber = 1000;  // group numbers run on over all five pages
  run.Sort = TListTemplates{LoadLines(run.Disk, run.Settings.TplSort), LoadLines(run.Disk, run.Settings.TplSortLine)};
  run.Previous = &*run.Sort;
  StartPhase(run, TPhaseStyle::ListPages);
  for (int n = 1; n <= 5; ++n) {
    if (Wanted(run, run.Lists.SortLists[n].Empty(), "sort" + std::to_string(n) + ".htm")) SortPage(run, groupNumber, n);
  }
}

void SummaryPages(TListPagesRun& run) { SummaryPages(run, true, true); }

void SummaryPages(TListPagesRun& run, bool lists, bool softwareSummary) {
  // Turned off, the software summary goes: an old one would stay behind
  // and show a fleet that no longer exists.
  if (softwareSummary && run.Settings.SoftwareSummary == 0 && WroteBefore(run, "svod7.htm"))
    DeleteFileAt(run.Disk, run.Settings.ConfigsDir + "/svod7.htm");
  for (int n = 6; n <= 10; ++n) {
    if (!(n == 7 ? softwareSummary && run.Settings.SoftwareSummary != 0 : lists)) continue;
    const bool empty = n == 7 ? run.Lists.SoftTitles.Lines().Empty() : run.Lists.SvodLists[n].Empty();
    if (Wanted(run, empty, "svod" + std::to_string(n) + ".htm")) SummaryPage(run, n);
  }
}

void UserSummaryPages(TListPagesRun& run) {
  StartPhase(run, TPhaseStyle::UserPages);
  // The item lists were sorted at the end of the pass; the bar still shows
  // that step for each sort.
  for (int k = 1; k <= 5; ++k) run.Observer.Progress("Sort ..", k);
  for (int k = 1; k <= 5; ++k) {
    const std::string text = "User svod #" + std::to_string(k);
    run.ProcName = "UserSvod_" + std::to_string(k);
    run.Observer.Log("UserSvod [" + std::to_string(k) + "], " + std::to_string(run.Lists.UserSortItems[k].Lines().Count()) +
                     " lines");
    // The bar still stands where the previous sort left it.
    run.Observer.Progress(text, k + 4);
    if (!run.Settings.UserSortLists[k]) {
      run.Observer.Pause(kPauseMs);
    } else {
      UserSummaryPage(run, k);
    }
    run.Observer.Progress(text, k + 5);
  }
}
