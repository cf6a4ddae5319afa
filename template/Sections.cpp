#include "template/Sections.h"

#include <vector>

#include "convert/RunState.h"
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

const TStringList& TemplateLines(const std::optional<TStringList>& tpl) {
  // A template the page builder has not loaded reads as empty, so a missing
  // line fails with the string list's index error, like a short template.
  static const TStringList kNone;
  return tpl ? *tpl : kNone;
}

// The first word of a line: up to and including the first blank, trimmed.
std::string GroupKey(const std::string& line) { return Trim(line.substr(0, line.find(' '))); }

bool ImagePresent(const TRunState& run, const std::string& picture) { return run.ImageNames.IndexOf(picture) >= 0; }

// What a section's groups fall back to, worked out once per list.
struct TSectionPictures {
  std::string SectionPicture;
  bool Hardware = false;
};

TSectionPictures SectionPictures(const TRunState& run, const std::string& sectionName) {
  TSectionPictures p;
  const std::string own = LowerCaseAscii(sectionName + ".gif");
  p.Hardware = own == "hardware.gif";
  p.SectionPicture = ImagePresent(run, own) ? own : "default.gif";
  return p;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string GroupPicture(const TRunState& run, const TSectionPictures& section, const std::string& key) {
  if (section.Hardware && StartsWith(key, "PORT")) return "port.gif";
  // Numbered devices (COM1, HDD0) share their family's picture; short keys
  // such as A1 keep the digit.
  std::string stem = key;
  if (stem.size() > 2 && IsDigit(stem.back())) stem.pop_back();
  const std::string own = LowerCaseAscii(stem + ".gif");
  return ImagePresent(run, own) ? own : section.SectionPicture;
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

// The row line of the list template with its number and row attribute filled
// in. The rows of a group share the number and the attribute takes one of four
// forms (odd or even row, disabled or not), so each filled form is made once
// and reused while the number stays the same.
class TRowLines {
 public:
  explicit TRowLines(const TRunState& run) {
    for (int slot = 0; slot < kSlots; ++slot) {
      attrs_[slot] = " bgcolor=" + ((slot & kOddRow) ? run.Settings.Matraz1 : run.Settings.Matraz2);
      if (slot & kDisabledRow) attrs_[slot] += " ID=\"Disabl\"";
    }
  }

  const std::string& Filled(const std::string& rowTemplate, long long sNumber, int index, bool disabled) {
    if (!haveNumber_ || sNumber != number_) {
      for (bool& v : valid_) v = false;
      number_ = sNumber;
      haveNumber_ = true;
    }
    const int slot = (index % 2 != 0 ? kOddRow : 0) | (disabled ? kDisabledRow : 0);
    if (!valid_[slot]) {
      filled_[slot] = Replace(CheckNumber(rowTemplate, sNumber), "{<LineAttr>}", attrs_[slot]);
      valid_[slot] = true;
    }
    return filled_[slot];
  }

 private:
  static constexpr int kDisabledRow = 1;
  static constexpr int kOddRow = 2;
  static constexpr int kSlots = 4;
  std::string attrs_[kSlots];
  std::string filled_[kSlots];
  bool valid_[kSlots] = {};
  long long number_ = 0;
  bool haveNumber_ = false;
};

void AppendGroupHeader(TRunState& run, const TStringList& tpl, const TSectionPictures& pictures,
                       const std::string& key, const std::string& title, TStringList& dest) {
  const std::string shownTitle = EscapeRaw(title);
  for (int t = kGroupHeaderFirst; t <= kGroupHeaderLast; ++t) {
    std::string s = Replace(CheckNumber(tpl[t], run.SNumber), "{<GroupName>}", shownTitle);
    if (Contains(s, "{<GroupImg>}")) s = Replace(s, "{<GroupImg>}", EscapeRaw(GroupPicture(run, pictures, key)));
    dest.Add(s);
  }
}

bool IsValueListSection(const std::string& sectionName, const TStringList& keys) {
  if (Pos(LowerCaseAscii(sectionName), kValueListSections) > 0) return true;
  // A numbered family of keys (Device_0 .. Device_12).
  const std::string& first = keys[0];
  return StartsWith(keys[keys.Count() - 1], first.substr(0, first.size() - 1));
}

void FillValueList(TkvIniFile& report, const std::string& sectionName, const TStringList& keys, TStringList& values) {
  std::vector<std::string> read;
  read.reserve(static_cast<size_t>(keys.Count()));
  for (const std::string& key : keys) read.push_back(report.ReadString(sectionName, key, ""));
  values.SetSorted(true);
  values.SetDuplicates(TDuplicates::dupIgnore);
  values.AddStrings(TStringList(std::move(read)));  // one merge, not one insertion per value
  values.SetSorted(false);
}

}  // namespace

void MakeSubList(TRunState& run, TStringList& source, TStringList& dest, const std::string& sectionName,
                 bool grouped) {
  const TStringList& tpl = TemplateLines(run.SubListTemplate);
  dest.Clear();
  if (!grouped) dest.Add(CheckNumber(tpl[kListOpen], run.SNumber));
  const TSectionPictures pictures = SectionPictures(run, sectionName);

  std::string previousKey;
  // A group is closed only once a header opened it: lines without a key at
  // the start of the list belong to no group.
  bool groupOpen = false;
  TRowLines rows(run);
  for (int i = 0; i < source.Count(); ++i) {
    // Marked as the line reads before a group title rewrites it.
    const bool disabled = Contains(source[i], "(Disabl.)");
    if (grouped) {
      const std::string key = GroupKey(source[i]);
      if (key != previousKey) {
        std::string line = source[i];
        const std::string title = GroupTitle(key, line);
        if (line != source[i]) source.Put(i, line);
        if (groupOpen) dest.Add(CheckNumber(tpl[kClose], run.SNumber));
        previousKey = key;
        AppendGroupHeader(run, tpl, pictures, key, title, dest);
        groupOpen = true;
        ++run.SNumber;
      }
    }
    std::string row = rows.Filled(tpl[kRow], run.SNumber, i, disabled);
    ReplaceIn(row, "{<Line>}", SpecSymbols(source[i]));
    dest.Add(std::move(row));
  }
  dest.Add(CheckNumber(tpl[kClose], run.SNumber));
  if (grouped) ++run.SNumber;
}

void MakeSection(TRunState& run, const TStringList& content, TStringList& dest, const std::string& sectionName,
                 bool grouped) {
  const TStringList& tpl = TemplateLines(run.ListTemplate);
  const std::string shownName = EscapeRaw(sectionName);
  dest.Clear();
  for (const std::string& templateLine : tpl) {
    std::string s = CheckNumber(templateLine, run.SNumber);
    if (Contains(s, "{<OnlySort>}")) {
      // Lines opened by this tag belong to section blocks only.
      if (!grouped) continue;
      s = CopyFrom(s, std::string("{<OnlySort>}").size() + 1);
    }
    s = Replace(s, "{<SectionName>}", shownName);
    if (Contains(s, "{<SectionData>}")) {
      dest.AddStrings(content);
    } else {
      dest.Add(s);
    }
  }
  ++run.SNumber;
}

void SectionCreate(TRunState& run, TkvIniFile& report) {
  for (const std::string& name : run.SectionNames) {
    if (name == "S.M.A.R.T.") {
      SectionSMART(run, report);
      continue;
    }
    run.WorkList.Clear();
    report.ReadSectionKeys(name, run.WorkList);
    if (run.WorkList.Count() < 2) continue;

    run.WorkList2.SetSorted(false);
    run.WorkList2.Clear();
    if (IsValueListSection(name, run.WorkList)) {
      FillValueList(report, name, run.WorkList, run.WorkList2);
    } else {
      report.ReadSectionValues(name, run.WorkList2);
    }
    MakeSubList(run, run.WorkList2, run.WorkList, name, true);
    MakeSection(run, run.WorkList, run.WorkList2, name, true);
    run.OutHTML.AddStrings(run.WorkList2);
    ++run.SNumber;
  }
}
