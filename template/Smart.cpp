#include "template/Smart.h"

#include <array>
#include <bitset>
#include <string_view>

#include "storage/CaseFold.h"
#include "storage/kvFileUtils.h"
#include "storage/kvStrUtils.h"
#include "template/Primitives.h"
#include "template/Sections.h"

namespace {

constexpr int kDiskCount = 4;
constexpr int kAttributeCount = 256;
constexpr int kDefaultRecordsNeverHidden = 5;  // reallocated sectors always get their own group
constexpr size_t kRawPartLimit = 255;

// The group of default-valued attributes (windows-1251): "Skipped (zero)
// attributes", help "Attributes with the value \"by default\"".
const char* const kZeroGroupLine =
    "SMART_Zero Name : \xCF\xF0\xEE\xEF\xF3\xF9\xE5\xED\xED\xFB\xE5 (\xED\xF3\xEB\xE5\xE2\xFB\xE5) "
    "\xE0\xF2\xF0\xE8\xE1\xF3\xF2\xFB"
    " Help : \xC0\xF2\xF0\xE8\xE1\xF3\xF2\xFB \xF1 \xE7\xED\xE0\xF7\xE5\xED\xE8\xE5\xEC "
    "\"\xEF\xEE \xF3\xEC\xEE\xEB\xF7\xE0\xED\xE8\xFE\"";

// True when the record is one of the "."-separated default records. A whole
// record must match: a shorter one ("<V>10") is a real value, not a default.
bool IsDefaultRecord(const std::string& skipThis, const std::string& record) {
  size_t from = 0;
  while (from <= skipThis.size()) {
    size_t dot = skipThis.find('.', from);
    if (dot == std::string::npos) dot = skipThis.size();
    if (dot > from && skipThis.compare(from, dot - from, record) == 0) return true;
    from = dot + 1;
  }
  return false;
}

// The lines of one reported attribute: name (with help), values, raw value.
void AddAttributeLines(const TSmartLookup& smart, int n, const std::string& record, TStringList& lines) {
  lines.Add(smart.AttrNameLine(n));
  const std::string& key = smart.AttrKey(n);
  const size_t rawPos = record.find("<R>");
  std::string main = record.substr(0, rawPos);
  main = Replace(main, "<T>", smart.LabelThreshold);
  main = Replace(main, "<W>", smart.LabelWorst);
  main = Replace(main, "<V>", smart.LabelValue);
  lines.Add(key + " " + Trim(main));
  if (rawPos != std::string::npos) {
    const std::string raw = Replace(record.substr(rawPos, kRawPartLimit), "<R>", smart.LabelRaw);
    lines.Add(key + " " + Trim(raw));
  }
}

// The attribute records of every disk, by disk and attribute number: what
// ReadString of "HDD<disk>_<n>" gives, found in one walk over the section.
// Only the records a report has are set: most of the 1,024 places stay
// empty, and are not filled in first.
class TDiskRecords {
 public:
  void Set(int disk, int n, std::string_view record) {
    present_[static_cast<size_t>(disk)].set(static_cast<size_t>(n));
    views_[disk][n] = {record.data(), record.size()};
  }
  std::string_view Record(int disk, int n) const {
    if (!present_[static_cast<size_t>(disk)].test(static_cast<size_t>(n))) return {};
    return {views_[disk][n].data, views_[disk][n].size};
  }

 private:
  struct TView {
    const char* data;
    size_t size;
  };
  std::array<std::bitset<kAttributeCount>, kDiskCount> present_{};
  TView views_[kDiskCount][kAttributeCount];  // set where present_ says so
};

// The disk and attribute numbers a record's name stands for: "HDD", the
// disk's digit, "_" and the number as std::to_string writes it (letter case
// ignored, as in a look-up); false for any other name.
bool AttributeOfName(std::string_view name, int& disk, int& n) {
  if (name.size() < 6 || name.size() > 8 || !SameFolded(name.substr(0, 3), "HDD") || name[4] != '_') return false;
  disk = name[3] - '0';
  if (disk < 0 || disk >= kDiskCount) return false;
  const std::string_view digits = name.substr(5);
  if (digits.size() > 1 && digits[0] == '0') return false;
  n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  return n < kAttributeCount;
}

void ReadDiskRecords(const TSmartLookup& smart, TkvIniFile& report, TDiskRecords& records) {
  report.ForEachValue(smart.Section, [&](std::string_view name, std::string_view value) {
    int disk = 0, n = 0;
    // A repeated name gives its first line's value again.
    if (AttributeOfName(name, disk, n)) records.Set(disk, n, value);
  });
}

// Fills lines with one disk's block content; false when the disk is not shown.
bool CollectDiskLines(const TSmartLookup& smart, TkvIniFile& report, int disk, const TDiskRecords& records,
                      TStringList& lines) {
  const std::string prefix = "HDD" + std::to_string(disk);
  const std::string info = report.ReadString(smart.Section, prefix + "_Info", "");
  if (info.size() < 2) return false;
  lines.Clear();
  lines.SetSorted(false);
  lines.Add("HDD_Info " + info);

  TStringList zeroList;
  for (int n = 0; n < kAttributeCount; ++n) {
    std::string record(records.Record(disk, n));
    if (n != kDefaultRecordsNeverHidden && !record.empty() && IsDefaultRecord(smart.SkipThis, record)) {
      record.clear();
      zeroList.Add(std::to_string(n) + " : " + smart.AttrName(n));
    }
    if (record.size() < 2) continue;
    AddAttributeLines(smart, n, record, lines);
  }
  if (!zeroList.Empty()) {
    lines.Add(kZeroGroupLine);
    for (const std::string& entry : zeroList) lines.Add("SMART_Zero  " + entry);
  }
  return true;
}

}  // namespace

TSmartLookup::TSmartLookup(IDisk& disk, const std::string& path) {
  enabled_ = FileExists(disk, path);
  if (!enabled_) return;
  TkvIniFile ini(disk, path, true);
  const std::string language = ini.ReadString("Main", "ParamName", "ENG");
  Critical = ini.ReadString("Main", "critical", Critical);
  SkipThis = ini.ReadString("Main", "SkipThis", SkipThis);
  LabelValue = ini.ReadString(language, "<V>", "Value") + " ";
  LabelThreshold = ini.ReadString(language, "<T>", "Treshhold") + " ";
  LabelWorst = ini.ReadString(language, "<W>", "Worst") + " ";
  LabelRaw = ini.ReadString(language, "<R>", "Raw") + " ";
  UnknownName = ini.ReadString(language, "unknown", "unknown");
  chosen_ = ReadTexts(ini, language);
  english_ = ReadTexts(ini, "ENG");
  attributes_.resize(kAttributeCount);
  for (int n = 0; n < kAttributeCount; ++n) {
    TAttribute& a = attributes_[static_cast<size_t>(n)];
    const std::string number = std::to_string(n);
    a.hasName = chosen_.count(number) > 0 || english_.count(number) > 0;
    if (a.hasName) a.name = AttrText(number);
    a.help = AttrText(number + "h");
    a.key = "SMART_" + number;
    if (Contains(Critical, "," + number + ",")) a.key += "_(Critical)";
    a.nameLine = a.key + " Name : " + AttrName(n);
    if (a.help.size() > 1) a.nameLine += " Help : " + Trim(a.help);
  }
}

const std::string& TSmartLookup::AttrName(int n) const {
  if (n >= 0 && static_cast<size_t>(n) < attributes_.size() && attributes_[static_cast<size_t>(n)].hasName)
    return attributes_[static_cast<size_t>(n)].name;
  return UnknownName;
}

const std::string& TSmartLookup::AttrKey(int n) const { return attributes_.at(static_cast<size_t>(n)).key; }

const std::string& TSmartLookup::AttrNameLine(int n) const {
  return attributes_.at(static_cast<size_t>(n)).nameLine;
}

const std::string& TSmartLookup::AttrHelp(int n) const {
  static const std::string kNone;
  if (n >= 0 && static_cast<size_t>(n) < attributes_.size()) return attributes_[static_cast<size_t>(n)].help;
  return kNone;
}

// Every key of the section with the text the document gives for it (the
// first line of that name, letter case ignored).
TSmartLookup::TTexts TSmartLookup::ReadTexts(TkvIniFile& ini, const std::string& section) {
  TStringList keys;
  ini.ReadSectionKeys(section, keys);
  TTexts texts;
  for (const std::string& key : keys) texts.emplace(Folded(key), ini.ReadString(section, key, ""));
  return texts;
}

std::string TSmartLookup::AttrText(const std::string& key) const {
  if (enabled_) {
    const std::string folded = Folded(key);
    if (const auto found = chosen_.find(folded); found != chosen_.end()) return found->second;
    if (const auto found = english_.find(folded); found != english_.end()) return found->second;
  }
  return Contains(key, "h") ? std::string() : UnknownName;
}

namespace {

// The number after a record's marker ("<V>", "<T>"...), blanks skipped; -1
// without digits. Absurdly long numbers stop growing rather than overflow.
long long NumberAfter(const std::string& record, size_t at) {
  if (at == std::string::npos) return -1;
  size_t p = at + 3;
  while (p < record.size() && record[p] == ' ') ++p;
  long long value = -1;
  for (; p < record.size() && record[p] >= '0' && record[p] <= '9'; ++p) {
    if (value < 0) value = 0;
    if (value < 1000000000000000LL) value = value * 10 + (record[p] - '0');
  }
  return value;
}

}  // namespace

TSmartRecord ParseSmartRecord(const std::string& record) {
  TSmartRecord r;
  r.Value = NumberAfter(record, record.find("<V>"));
  r.Worst = NumberAfter(record, record.find("<W>"));
  r.Threshold = NumberAfter(record, record.find("<T>"));
  const size_t raw = record.find("<R>");
  r.RawNumber = NumberAfter(record, raw);
  if (raw != std::string::npos) r.Raw = Trim(record.substr(raw + 3, 64));
  return r;
}

bool SmartFailing(const TSmartRecord& r) { return r.Threshold > 0 && r.Value >= 0 && r.Value <= r.Threshold; }

void SectionSMART(const TSectionInputs& in, TPageContext& page, TkvIniFile& report) {
  const TSmartLookup& smart = in.Smart;
  if (!smart.Enabled()) return;
  TDiskRecords records;
  ReadDiskRecords(smart, report, records);
  for (int disk = 0; disk < kDiskCount; ++disk) {
    if (!CollectDiskLines(smart, report, disk, records, page.WorkList2)) continue;
    AppendSectionBlock(in, page, page.WorkList2, smart.Section + " HDD" + std::to_string(disk));
  }
}
