#include "template/Sections.h"

#include <optional>
#include <string_view>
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

std::string GroupPicture(const TSectionInputs& in, const TSectionPictures& section, const std::string& key) {
  if (section.Hardware && StartsWith(key, "PORT")) return "port.gif";
  // Numbered devices (COM1, HDD0) share their family's picture; short keys
  // such as A1 keep the digit.
  std::string stem = key;
  if (stem.size() > 2 && IsDigit(stem.back())) stem.pop_back();
  const std::string own = LowerCaseAscii(stem + ".gif");
  return ImagePresent(in, own) ? own : section.SectionPicture;
}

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

// A line cut at every occurrence of one tag. Joining the pieces with a value
// gives the line with the tag replaced everywhere (as ReplaceIn does), without
// searching the line again for every value.
class TSplitLine {
 public:
  TSplitLine(const std::string& line, std::string_view tag) : pieces_(SplitAtTag(line, tag)) {
    for (const auto& piece : pieces_) literalSize_ += piece.size();
  }

  size_t FilledSize(size_t valueSize) const { return literalSize_ + (pieces_.size() - 1) * valueSize; }

  void AppendFilled(std::string& out, std::string_view value) const {
    out += pieces_[0];
    for (size_t i = 1; i < pieces_.size(); ++i) {
      out += value;
      out += pieces_[i];
    }
  }

 private:
  std::vector<std::string> pieces_;
  size_t literalSize_ = 0;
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
    for (int slot = 0; slot < kSlots; ++slot) {
      std::string attr = " bgcolor=" + ((slot & kOddRow) ? in.RowColorOdd : in.RowColorEven);
      if (slot & kDisabledRow) attr += " ID=\"Disabl\"";
      for (const std::string& part : SplitAtTag(rowTemplate, "{<sNumber>}"))
        slots_[slot].emplace_back(Replace(part, "{<LineAttr>}", attr), "{<Line>}");
    }
  }

  std::string Row(long long sNumber, int index, bool disabled, std::string_view value) {
    if (!haveNumber_ || sNumber != number_) {
      number_ = sNumber;
      numberText_ = std::to_string(sNumber);
      haveNumber_ = true;
    }
    const std::vector<TSplitLine>& parts = slots_[(index % 2 != 0 ? kOddRow : 0) | (disabled ? kDisabledRow : 0)];
    size_t size = (parts.size() - 1) * numberText_.size();
    for (const TSplitLine& part : parts) size += part.FilledSize(value.size());
    std::string row;
    row.reserve(size);
    for (size_t i = 0; i < parts.size(); ++i) {
      if (i > 0) row += numberText_;
      parts[i].AppendFilled(row, value);
    }
    return row;
  }

 private:
  static constexpr int kDisabledRow = 1;
  static constexpr int kOddRow = 2;
  static constexpr int kSlots = 4;
  std::vector<TSplitLine> slots_[kSlots];
  long long number_ = 0;
  std::string numberText_;
  bool haveNumber_ = false;
};

// The group header lines of the list template, prepared once per list. A
// line whose only "{<" begin its number, name and picture tags is cut into
// pieces and filled in one pass: what goes in is digits or escaped text, which
// holds no "<", so filling in one tag can neither make nor hide another, and
// the result is the same as replacing the tags one after the other. Any other
// line is filled tag after tag.
class TGroupHeader {
 public:
  TGroupHeader(const TSectionInputs& in, const TPageContext& page, const TStringList& tpl,
               const TSectionPictures& pictures)
      : in_(in), page_(page), pictures_(pictures) {
    for (int t = kGroupHeaderFirst; t <= kGroupHeaderLast; ++t) lines_.push_back(Prepare(tpl[t]));
  }

  void Append(const std::string& key, const std::string& title, TStringList& dest) const {
    const std::string shownTitle = EscapeRaw(title);
    const std::string number = std::to_string(page_.SNumber);
    std::string picture;
    bool havePicture = false;
    for (const TLine& line : lines_) {
      if (!line.prepared) {
        dest.Add(FillTagByTag(line.raw, key, shownTitle));
        continue;
      }
      std::string s;
      for (const TPiece& piece : line.pieces) {
        switch (piece.tag) {
          case kNumberTag: s += number; break;
          case kNameTag: s += shownTitle; break;
          case kPictureTag:
            if (!havePicture) {
              picture = EscapeRaw(GroupPicture(in_, pictures_, key));
              havePicture = true;
            }
            s += picture;
            break;
          default: s += piece.text;
        }
      }
      dest.Add(std::move(s));
    }
  }

 private:
  static constexpr int kLiteral = -1, kNumberTag = 0, kNameTag = 1, kPictureTag = 2;
  static constexpr std::string_view kTags[] = {"{<sNumber>}", "{<GroupName>}", "{<GroupImg>}"};

  struct TPiece {
    std::string text;
    int tag = kLiteral;
  };
  struct TLine {
    std::string raw;
    bool prepared = false;
    std::vector<TPiece> pieces;
  };

  static TLine Prepare(const std::string& raw) {
    TLine line{raw, true, {}};
    size_t from = 0;
    for (size_t p; (p = raw.find("{<", from)) != std::string::npos;) {
      int tag = kLiteral;
      for (int t = kNumberTag; t <= kPictureTag; ++t)
        if (raw.compare(p, kTags[t].size(), kTags[t]) == 0) tag = t;
      if (tag == kLiteral) {
        line.prepared = false;
        return line;
      }
      line.pieces.push_back({raw.substr(from, p - from), kLiteral});
      line.pieces.push_back({"", tag});
      from = p + kTags[tag].size();
    }
    line.pieces.push_back({raw.substr(from), kLiteral});
    return line;
  }

  std::string FillTagByTag(const std::string& raw, const std::string& key, const std::string& shownTitle) const {
    std::string s = Replace(CheckNumber(raw, page_.SNumber), "{<GroupName>}", shownTitle);
    if (Contains(s, "{<GroupImg>}")) s = Replace(s, "{<GroupImg>}", EscapeRaw(GroupPicture(in_, pictures_, key)));
    return s;
  }

  const TSectionInputs& in_;
  const TPageContext& page_;
  const TSectionPictures& pictures_;
  std::vector<TLine> lines_;
};

bool IsValueListSection(const std::string& sectionName, const TStringList& keys) {
  if (Pos(LowerCaseAscii(sectionName), kValueListSections) > 0) return true;
  // A numbered family of keys (Device_0 .. Device_12).
  const std::string& first = keys[0];
  return StartsWith(keys[keys.Count() - 1], first.substr(0, first.size() - 1));
}

void FillValueList(TkvIniFile& report, const std::string& sectionName, const TStringList& keys, TStringList& values) {
  std::vector<std::string> read;
  read.reserve(static_cast<size_t>(keys.Count()));
  report.ForEachValue(sectionName, [&](std::string_view, std::string_view value) { read.emplace_back(value); });
  values.SetSorted(true);
  values.SetDuplicates(TDuplicates::dupIgnore);
  values.AddStrings(TStringList(std::move(read)));  // one merge, not one insertion per value
  values.SetSorted(false);
}

}  // namespace

void MakeSubList(const TSectionInputs& in, TPageContext& page, TStringList& source, TStringList& dest,
                 const std::string& sectionName, bool grouped) {
  const TStringList& tpl = in.SubListTemplate;
  dest.Clear();
  if (!grouped) dest.Add(CheckNumber(tpl[kListOpen], page.SNumber));
  const TSectionPictures pictures = SectionPictures(in, sectionName);

  std::string previousKey;
  // A group is closed only once a header opened it: lines without a key at
  // the start of the list belong to no group.
  bool groupOpen = false;
  TRowLines rows(in, tpl[kRow]);
  const TGroupHeader header(in, page, tpl, pictures);
  std::string escaped;
  for (int i = 0; i < source.Count(); ++i) {
    // Marked as the line reads before a group title rewrites it.
    const bool disabled = Contains(source[i], "(Disabl.)");
    if (grouped) {
      const std::string_view key = GroupKey(source[i]);
      if (key != previousKey) {
        previousKey.assign(key);
        std::string line = source[i];
        const std::string title = GroupTitle(previousKey, line);
        if (line != source[i]) source.Put(i, line);
        if (groupOpen) dest.Add(CheckNumber(tpl[kClose], page.SNumber));
        header.Append(previousKey, title, dest);
        groupOpen = true;
        ++page.SNumber;
      }
    }
    escaped.clear();
    AppendSpecSymbols(escaped, std::string_view(source[i]).substr(0, kMaxShownValue));
    dest.Add(rows.Row(page.SNumber, i, disabled, escaped));
  }
  dest.Add(CheckNumber(tpl[kClose], page.SNumber));
  if (grouped) ++page.SNumber;
}

void MakeSection(const TSectionInputs& in, TPageContext& page, TStringList& content, TStringList& dest,
                 const std::string& sectionName, bool grouped) {
  const TStringList& tpl = in.ListTemplate;
  const std::string shownName = EscapeRaw(sectionName);
  // The template's lines as they go out; an empty optional stands for the
  // content lines.
  std::vector<std::optional<std::string>> out;
  out.reserve(static_cast<size_t>(tpl.Count()));
  for (const std::string& templateLine : tpl) {
    std::string s = CheckNumber(templateLine, page.SNumber);
    if (Contains(s, "{<OnlySort>}")) {
      // Lines opened by this tag belong to section blocks only.
      if (!grouped) continue;
      s = CopyFrom(s, std::string("{<OnlySort>}").size() + 1);
    }
    s = Replace(s, "{<SectionName>}", shownName);
    if (Contains(s, "{<SectionData>}")) out.emplace_back();
    else out.emplace_back(std::move(s));
  }
  // The content goes in at every data line; the last one takes it over.
  size_t lastData = out.size();
  for (size_t i = 0; i < out.size(); ++i)
    if (!out[i]) lastData = i;
  dest.Clear();
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i]) dest.Add(std::move(*out[i]));
    else if (i == lastData) dest.AddStrings(std::move(content));
    else dest.AddStrings(content);
  }
  ++page.SNumber;
}

void AppendSectionBlock(const TSectionInputs& in, TPageContext& page, TStringList& lines, const std::string& title) {
  page.WorkList.Clear();
  MakeSubList(in, page, lines, page.WorkList, title, true);
  MakeSection(in, page, page.WorkList, lines, title, true);
  page.OutHTML.AddStrings(std::move(lines));
  ++page.SNumber;
}

namespace {
size_t Bytes(const TStringList& lines) {
  size_t bytes = 0;
  for (const std::string& line : lines) bytes += line.size() + 2;
  return bytes;
}
}  // namespace

void SectionCreate(const TSectionInputs& in, TPageContext& page, TkvIniFile& report) {
  for (const std::string& name : in.SectionNames) {
    if (page.MaxBytes != SIZE_MAX && Bytes(page.OutHTML) > page.MaxBytes) return;
    if (name == "S.M.A.R.T.") {
      SectionSMART(in, page, report);
      continue;
    }
    TStringList keys;
    report.ReadSectionKeys(name, keys);
    if (keys.Count() < 2) continue;

    TStringList& lines = page.WorkList2;
    lines.SetSorted(false);
    lines.Clear();
    if (IsValueListSection(name, keys)) {
      FillValueList(report, name, keys, lines);
    } else {
      report.ReadSectionValues(name, lines);
    }
    AppendSectionBlock(in, page, lines, name);
  }
}
