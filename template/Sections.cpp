#include "template/Sections.h"

#include <algorithm>
#include <charconv>
#include <deque>
#include <iterator>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "storage/kvStrUtils.h"
#include "template/Primitives.h"
#include "template/Smart.h"

namespace {

// Roles of the lines of sh_sublist.txt.
constexpr int kGroupHeaderFirst = 0;
constexpr int kGroupHeaderLast = 2;
constexpr int kListOpen = 2;
constexpr int kRow = 3;
constexpr int kClose = 4;

// Section names whose sections always list their values (sorted, once each).
constexpr const char* kValueListSections = "windows_startup,internet";

// The first word of a line: up to and including the first blank, trimmed.
std::string_view GroupKey(std::string_view line) { return TrimView(line.substr(0, line.find(' '))); }

bool ImagePresent(const TSectionInputs& in, const std::string& picture) { return in.ImageNames.IndexOf(picture) >= 0; }

// What a section's groups fall back to, worked out once per list.
struct TSectionPictures {
  std::string SectionPicture;
  bool Hardware = false;
};

TSectionPictures SectionPictures(const TSectionInputs& in, const std::string& sectionName) {
  TSectionPictures p;
  const std::string own = LowerCaseAscii(sectionName + ".gif");
  p.Hardware = own == "hardware.gif";
  p.SectionPicture = ImagePresent(in, own) ? own : "default.gif";
  return p;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The title of a new group. A S.M.A.R.T. name line ("SMART_n Name : name
// Help : help") titles its group with the key and the name; its help text
// stays in the line, which is rewritten to the key and the help part.
std::string GroupTitle(const std::string& key, std::string& line) {
  const size_t namePos = Pos("Name : ", line);
  if (!StartsWith(key, "SMART_") || namePos <= 1) return key;
  const size_t titleFrom = namePos + 4;  // from " : " on
  const size_t helpPos = Pos(" Help : ", line);
  if (helpPos == 0) return key + CopyFrom(line, titleFrom);
  const std::string title = key + (helpPos > titleFrom ? Copy(line, titleFrom, helpPos - titleFrom) : "");
  line = key + CopyFrom(line, helpPos);
  return title;
}

// Cuts text at every occurrence of tag, left to right.
std::vector<std::string> SplitAtTag(const std::string& text, std::string_view tag) {
  std::vector<std::string> pieces;
  size_t from = 0;
  for (size_t p; (p = text.find(tag, from)) != std::string::npos; from = p + tag.size())
    pieces.emplace_back(text, from, p - from);
  pieces.emplace_back(text, from, std::string::npos);
  return pieces;
}

constexpr std::string_view kNumberTag = "{<sNumber>}";
constexpr size_t kFrameRoom = 4096;

// A line cut at every occurrence of one tag. Joining the pieces with a value
// gives the line with the tag replaced everywhere (as ReplaceIn does), without
// searching the line again for every value.
class TSplitLine {
 public:
  TSplitLine(const std::string& line, std::string_view tag) : pieces_(SplitAtTag(line, tag)) {}

  void AppendFilled(std::string& out, std::string_view value) const {
    out += pieces_[0];
    for (size_t i = 1; i < pieces_.size(); ++i) {
      out += value;
      out += pieces_[i];
    }
  }

 private:
  std::vector<std::string> pieces_;
};

// The decimal text of the running block number, made again only when the
// number changed.
class TNumberText {
 public:
  std::string_view Of(long long n) {
    if (!have_ || n != number_) {
      number_ = n;
      have_ = true;
      size_ = static_cast<size_t>(std::to_chars(text_, text_ + sizeof text_, n).ptr - text_);
    }
    return {text_, size_};
  }

 private:
  char text_[24] = {};
  size_t size_ = 0;
  long long number_ = 0;
  bool have_ = false;
};

// A line of a template cut into literal text and the places a value goes.
enum class TSlotKind { kLiteral, kNumber, kName, kPicture, kLine };
struct TSlot {
  TSlotKind kind = TSlotKind::kLiteral;
  std::string text;
};

// The rows of a list: the row line of the template with the group number, the
// row attribute and the line filled in, in that order. The attribute takes one
// of four forms (odd or even row, disabled or not); each form of the template
// is prepared once, cut at its number tags and then at its "{<Line>}" tags.
// No tag holds a digit, so no tag can span a filled-in number, and filling the
// prepared pieces gives the same row as replacing tag after tag.
class TRowLines {
 public:
  TRowLines(const TSectionInputs& in, const std::string& rowTemplate) {
    for (int form = 0; form < kForms; ++form) {
      std::string attr = " bgcolor=" + ((form & kOddRow) ? in.RowColorOdd : in.RowColorEven);
      if (form & kDisabledRow) attr += " ID=\"Disabl\"";
      TForm& f = forms_[form];
      bool first = true;
      for (const std::string& part : SplitAtTag(rowTemplate, kNumberTag)) {
        if (!first) f.slots.push_back({TSlotKind::kNumber, {}});
        first = false;
        bool firstPiece = true;
        for (std::string& piece : SplitAtTag(Replace(part, "{<LineAttr>}", attr), "{<Line>}")) {
          if (!firstPiece) {
            f.slots.push_back({TSlotKind::kLine, {}});
            ++f.lineSlots;
          }
          firstPiece = false;
          if (!piece.empty()) f.slots.push_back({TSlotKind::kLiteral, std::move(piece)});
        }
      }
    }
  }

  // Appends the row of value (the line as the report gave it) to out.
  void Append(std::string& out, std::string_view number, bool odd, bool disabled, std::string_view value,
              std::string& scratch) const {
    const TForm& form = forms_[(odd ? kOddRow : 0) | (disabled ? kDisabledRow : 0)];
    // A value that goes in once is escaped straight into the row.
    const bool once = form.lineSlots == 1;
    if (!once) {
      scratch.clear();
      AppendSpecSymbols(scratch, value);
    }
    for (const TSlot& slot : form.slots) {
      switch (slot.kind) {
        case TSlotKind::kNumber: out += number; break;
        case TSlotKind::kLine:
          if (once) AppendSpecSymbols(out, value);
          else out += scratch;
          break;
        default: out += slot.text;
      }
    }
  }

 private:
  static constexpr int kDisabledRow = 1;
  static constexpr int kOddRow = 2;
  static constexpr int kForms = 4;
  struct TForm {
    std::vector<TSlot> slots;
    int lineSlots = 0;
  };
  TForm forms_[kForms];
};

// The group header lines of the list template, prepared once. A line whose
// only "{<" begin its number, name and picture tags is cut into pieces and
// filled in one pass: what goes in is digits or escaped text, which holds no
// "<", so filling in one tag can neither make nor hide another, and the
// result is the same as replacing the tags one after the other. Any other
// line is filled tag after tag.
class TGroupHeader {
 public:
  explicit TGroupHeader(const TStringList& tpl) {
    for (int t = kGroupHeaderFirst; t <= kGroupHeaderLast; ++t) lines_.push_back(Prepare(tpl[t]));
  }

  // Appends the header lines of a group; picture gives the group's picture
  // as it goes into the page, asked for only when a line shows it.
  template <class TOut, class TPicture>
  void Append(TOut& out, std::string_view number, const std::string& shownTitle, TPicture&& picture) const {
    for (const TLine& line : lines_) {
      if (!line.prepared) {
        std::string s = Replace(line.raw, kNumberTag, number);
        s = Replace(s, "{<GroupName>}", shownTitle);
        if (Contains(s, "{<GroupImg>}")) s = Replace(s, "{<GroupImg>}", picture());
        out.AddLine(s);
        continue;
      }
      std::string& s = out.NewLine();
      for (const TSlot& slot : line.slots) {
        switch (slot.kind) {
          case TSlotKind::kNumber: s += number; break;
          case TSlotKind::kName: s += shownTitle; break;
          case TSlotKind::kPicture: s += picture(); break;
          default: s += slot.text;
        }
      }
    }
  }

 private:
  struct TLine {
    std::string raw;
    bool prepared = false;
    std::vector<TSlot> slots;
  };

  static TLine Prepare(const std::string& raw) {
    static constexpr std::pair<std::string_view, TSlotKind> kTags[] = {
        {kNumberTag, TSlotKind::kNumber}, {"{<GroupName>}", TSlotKind::kName}, {"{<GroupImg>}", TSlotKind::kPicture}};
    TLine line{raw, true, {}};
    size_t from = 0;
    for (size_t p; (p = raw.find("{<", from)) != std::string::npos;) {
      const auto tag = std::find_if(std::begin(kTags), std::end(kTags),
                                    [&](const auto& t) { return raw.compare(p, t.first.size(), t.first) == 0; });
      if (tag == std::end(kTags)) {
        line.prepared = false;
        return line;
      }
      line.slots.push_back({TSlotKind::kLiteral, raw.substr(from, p - from)});
      line.slots.push_back({tag->second, {}});
      from = p + tag->first.size();
    }
    line.slots.push_back({TSlotKind::kLiteral, raw.substr(from)});
    return line;
  }

  std::vector<TLine> lines_;
};

// Where the lines of a list or a block go: one text with the lines joined by
// CR LF, as the page file holds them, or a list of lines.
class TLineText {
 public:
  TLineText() = default;
  // Starts from buffer's room (its bytes are dropped).
  explicit TLineText(std::string&& buffer) : text_(std::move(buffer)) { text_.clear(); }

  void Reserve(size_t bytes) { text_.reserve(bytes); }
  size_t Size() const { return text_.size(); }
  std::string& NewLine() {
    if (count_++ > 0) text_ += "\r\n";
    return text_;
  }
  void AddLine(std::string_view line) { NewLine() += line; }
  void AddLines(const TLineText& other) {
    if (other.count_ == 0) return;
    if (count_ > 0) text_ += "\r\n";
    text_ += other.text_;
    count_ += other.count_;
  }
  int Count() const { return count_; }
  std::string TakeText() {
    count_ = 0;
    return std::move(text_);
  }

 private:
  std::string text_;
  int count_ = 0;
};

class TLineList {
 public:
  std::string& NewLine() { return lines_.emplace_back(); }
  void AddLine(std::string_view line) { lines_.emplace_back(line); }
  std::vector<std::string>& Lines() { return lines_; }

 private:
  std::vector<std::string> lines_;
};

// The lines a list is made of, as views into wherever they are kept (the
// report, a list); a line a group title rewrites is kept here.
class TSourceLines {
 public:
  explicit TSourceLines(std::vector<std::string_view> lines) : lines_(std::move(lines)) {}
  explicit TSourceLines(const TStringList& lines) : lines_(lines.begin(), lines.end()) {}

  size_t Size() const { return lines_.size(); }
  std::string_view operator[](size_t i) const { return lines_[i]; }
  void Rewrite(size_t i, std::string line) {
    rewritten_.emplace_back(i, std::move(line));
    lines_[i] = rewritten_.back().second;
  }
  // The lines rewritten, with their places.
  const std::deque<std::pair<size_t, std::string>>& Rewritten() const { return rewritten_; }

 private:
  std::vector<std::string_view> lines_;
  std::deque<std::pair<size_t, std::string>> rewritten_;  // a deque: views into it stay valid
};

}  // namespace

// The section templates prepared for filling, kept in a page's context while
// the templates, colours and pictures they were made from stay the same, and
// the pictures of the group keys met so far.
struct TSectionCache {
  std::vector<std::string> subList;
  std::string colourOdd, colourEven;
  std::vector<std::string> imageNames;
  std::optional<TRowLines> rows;
  std::optional<TGroupHeader> header;
  std::optional<TSplitLine> open, close;
  // A group key's own picture as it goes into the page; "" when the images
  // have none. Cleared when it grows past kMaxPictures, so that reports full
  // of odd keys cannot make it grow without end.
  std::unordered_map<std::string, std::string> ownPictures;
  static constexpr size_t kMaxPictures = 4096;
  std::string scratch;
  std::string rowText;  // a block's rows; its room is kept from block to block
};

namespace {

// The context's prepared templates, made again when what they are made of
// changed since the last list.
TSectionCache& PreparedSections(const TSectionInputs& in, TPageContext& page) {
  if (!page.SectionCache) page.SectionCache = std::make_shared<TSectionCache>();
  TSectionCache& cache = *page.SectionCache;
  const TStringList& tpl = in.SubListTemplate;
  if (!cache.rows || cache.subList != tpl.Lines() || cache.colourOdd != in.RowColorOdd ||
      cache.colourEven != in.RowColorEven) {
    cache.rows.reset();
    cache.header.reset();
    cache.open.reset();
    cache.close.reset();
    // The rest in the order the lines were always first asked for, so that a
    // short template fails as it did.
    cache.open.emplace(tpl.Count() > kListOpen ? tpl[kListOpen] : std::string(), kNumberTag);
    cache.rows.emplace(in, tpl[kRow]);
    cache.header.emplace(tpl);
    cache.close.emplace(tpl[kClose], kNumberTag);
    cache.subList = tpl.Lines();
    cache.colourOdd = in.RowColorOdd;
    cache.colourEven = in.RowColorEven;
  }
  if (cache.imageNames != in.ImageNames.Lines()) {
    cache.imageNames = in.ImageNames.Lines();
    cache.ownPictures.clear();
  }
  return cache;
}

const std::string& OwnPicture(const TSectionInputs& in, TSectionCache& cache, const std::string& key) {
  if (const auto found = cache.ownPictures.find(key); found != cache.ownPictures.end()) return found->second;
  if (cache.ownPictures.size() >= TSectionCache::kMaxPictures) cache.ownPictures.clear();
  // Numbered devices (COM1, HDD0) share their family's picture; short keys
  // such as A1 keep the digit.
  std::string stem = key;
  if (stem.size() > 2 && IsDigit(stem.back())) stem.pop_back();
  const std::string own = LowerCaseAscii(stem + ".gif");
  return cache.ownPictures.emplace(key, ImagePresent(in, own) ? EscapeRaw(own) : std::string()).first->second;
}

// Renders source lines as rows, with group headers when grouped, into out.
template <class TOut>
void RenderRows(const TSectionInputs& in, TPageContext& page, TSourceLines& source, TOut& out,
                const std::string& sectionName, bool grouped) {
  // A template too short fails on the first line it lacks, in the order the
  // lines were always asked for: a list without groups opens with its line.
  if (!grouped) static_cast<void>(in.SubListTemplate[kListOpen]);
  TSectionCache& cache = PreparedSections(in, page);
  TNumberText headerNumber, rowNumber;
  if (!grouped) cache.open->AppendFilled(out.NewLine(), rowNumber.Of(page.SNumber));
  const TSectionPictures pictures = SectionPictures(in, sectionName);
  const std::string sectionPicture = EscapeRaw(pictures.SectionPicture);

  std::string previousKey, shownTitle;
  // A group is closed only once a header opened it: lines without a key at
  // the start of the list belong to no group.
  bool groupOpen = false;
  for (size_t i = 0; i < source.Size(); ++i) {
    // Marked as the line reads before a group title rewrites it.
    const bool disabled = source[i].find("(Disabl.)") != std::string_view::npos;
    if (grouped) {
      const std::string_view key = GroupKey(source[i]);
      if (key != previousKey) {
        previousKey.assign(key);
        std::string title = previousKey;
        if (StartsWith(previousKey, "SMART_")) {
          std::string line(source[i]);
          title = GroupTitle(previousKey, line);
          if (line != source[i]) source.Rewrite(i, std::move(line));
        }
        if (groupOpen) cache.close->AppendFilled(out.NewLine(), rowNumber.Of(page.SNumber));
        shownTitle.clear();
        AppendEscapeRaw(shownTitle, title);
        const auto picture = [&]() -> std::string_view {
          if (pictures.Hardware && StartsWith(previousKey, "PORT")) return "port.gif";
          const std::string& own = OwnPicture(in, cache, previousKey);
          return own.empty() ? sectionPicture : own;
        };
        cache.header->Append(out, headerNumber.Of(page.SNumber), shownTitle, picture);
        groupOpen = true;
        ++page.SNumber;
      }
    }
    cache.rows->Append(out.NewLine(), rowNumber.Of(page.SNumber), i % 2 != 0, disabled,
                       source[i].substr(0, kMaxShownValue), cache.scratch);
  }
  cache.close->AppendFilled(out.NewLine(), rowNumber.Of(page.SNumber));
  if (grouped) ++page.SNumber;
}

// Renders the section frame of sh_list.txt into out; addContent(last) puts
// the content in at a data line, last telling whether it is the last one.
template <class TOut, class TAddContent>
void RenderFrame(const TSectionInputs& in, TPageContext& page, const std::string& sectionName, bool grouped,
                 TOut& out, TAddContent&& addContent) {
  const TStringList& tpl = in.ListTemplate;
  const std::string shownName = EscapeRaw(sectionName);
  // The template's lines as they go out; an empty optional stands for the
  // content lines.
  std::vector<std::optional<std::string>> frame;
  frame.reserve(static_cast<size_t>(tpl.Count()));
  for (const std::string& templateLine : tpl) {
    std::string s = CheckNumber(templateLine, page.SNumber);
    if (Contains(s, "{<OnlySort>}")) {
      // Lines opened by this tag belong to section blocks only.
      if (!grouped) continue;
      s = CopyFrom(s, std::string("{<OnlySort>}").size() + 1);
    }
    s = Replace(s, "{<SectionName>}", shownName);
    if (Contains(s, "{<SectionData>}")) frame.emplace_back();
    else frame.emplace_back(std::move(s));
  }
  size_t lastData = frame.size();
  for (size_t i = 0; i < frame.size(); ++i)
    if (!frame[i]) lastData = i;
  for (size_t i = 0; i < frame.size(); ++i) {
    if (frame[i]) out.AddLine(*frame[i]);
    else addContent(i == lastData);
  }
  ++page.SNumber;
}

bool IsValueListSection(const std::string& sectionName, const std::vector<std::string_view>& keys) {
  if (Pos(LowerCaseAscii(sectionName), kValueListSections) > 0) return true;
  // A numbered family of keys (Device_0 .. Device_12).
  const std::string_view first = keys.front();
  return keys.back().starts_with(first.substr(0, first.size() - 1));
}

// Renders lines as one grouped block titled title into the page.
void AppendBlock(const TSectionInputs& in, TPageContext& page, TSourceLines& lines, const std::string& title) {
  TSectionCache& cache = PreparedSections(in, page);
  TLineText rows(std::move(cache.rowText));
  RenderRows(in, page, lines, rows, title, true);
  // The frame is a few short lines around the rows; made in one piece, the
  // block is not copied again as it grows.
  TLineText block;
  block.Reserve(rows.Size() + kFrameRoom);
  RenderFrame(in, page, title, true, block, [&](bool) { block.AddLines(rows); });
  cache.rowText = rows.TakeText();
  if (block.Count() > 0) page.OutHTML.Add(block.TakeText());
  ++page.SNumber;
}

}  // namespace

void MakeSubList(const TSectionInputs& in, TPageContext& page, TStringList& source, TStringList& dest,
                 const std::string& sectionName, bool grouped) {
  TLineList out;
  TSourceLines lines(source);
  RenderRows(in, page, lines, out, sectionName, grouped);
  for (const auto& [i, line] : lines.Rewritten()) source.Put(static_cast<int>(i), line);
  dest.Clear();
  dest.AddStrings(TStringList(std::move(out.Lines())));
}

void MakeSection(const TSectionInputs& in, TPageContext& page, TStringList& content, TStringList& dest,
                 const std::string& sectionName, bool grouped) {
  TLineList out;
  RenderFrame(in, page, sectionName, grouped, out, [&](bool last) {
    out.Lines().insert(out.Lines().end(), content.begin(), content.end());
    if (last) content.Clear();
  });
  dest.Clear();
  dest.AddStrings(TStringList(std::move(out.Lines())));
}

// The block goes into the page as one text: its lines joined by CR LF, as the
// page file holds them, with no string of its own per line.
void AppendSectionBlock(const TSectionInputs& in, TPageContext& page, TStringList& lines, const std::string& title) {
  TSourceLines source(lines);
  AppendBlock(in, page, source, title);
  lines.Clear();
}

namespace {
size_t Bytes(const TStringList& lines) {
  size_t bytes = 0;
  for (const std::string& line : lines) bytes += line.size() + 2;
  return bytes;
}
}  // namespace

void SectionCreate(const TSectionInputs& in, TPageContext& page, TkvIniFile& report) {
  std::vector<std::string_view> keys;
  for (const std::string& name : in.SectionNames) {
    if (page.MaxBytes != SIZE_MAX && Bytes(page.OutHTML) > page.MaxBytes) return;
    if (name == "S.M.A.R.T.") {
      SectionSMART(in, page, report);
      continue;
    }
    report.ReadSectionKeyViews(name, keys);
    if (keys.size() < 2) continue;

    // The lines stay in the report: the rows are made from views into it.
    std::vector<std::string_view> lines;
    // The section's values sorted, each once, as a sorted list that ignores
    // duplicates holds them.
    if (IsValueListSection(name, keys)) lines = report.SortedDistinctValues(name);
    else report.ReadSectionLineViews(name, lines);
    TSourceLines source(std::move(lines));
    AppendBlock(in, page, source, name);
  }
}
