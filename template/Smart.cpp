#include "template/Smart.h"

#include "convert/RunState.h"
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

// Never a stored value: the INI reader splits lines at CR and LF.
const char* const kAbsent = "\n";

TSmartState& SmartState(TRunState& run) {
  if (!run.Smart) run.Smart = std::make_unique<TSmartState>();
  return *run.Smart;
}

// Opens the reference file on the first call of the run; false (for the whole
// run) when it is missing.
bool LoadReference(TSmartState& smart, const std::string& path) {
  if (smart.SmartIni) return true;
  smart.SmartEnabled = FileExists(path);
  if (!smart.SmartEnabled) return false;
  smart.SmartIni = std::make_unique<TkvIniFile>(path, true);
  TkvIniFile& ini = *smart.SmartIni;
  smart.SmartLanguage = ini.ReadString("Main", "ParamName", smart.SmartLanguage);
  smart.SmartCritical = ini.ReadString("Main", "critical", smart.SmartCritical);
  smart.SmartSkipThis = ini.ReadString("Main", "SkipThis", smart.SmartSkipThis);
  smart.SmartLabelValue = ini.ReadString(smart.SmartLanguage, "<V>", "Value") + " ";
  smart.SmartLabelThreshold = ini.ReadString(smart.SmartLanguage, "<T>", "Treshhold") + " ";
  smart.SmartLabelWorst = ini.ReadString(smart.SmartLanguage, "<W>", "Worst") + " ";
  smart.SmartLabelRaw = ini.ReadString(smart.SmartLanguage, "<R>", "Raw") + " ";
  smart.SmartUnknownName = ini.ReadString(smart.SmartLanguage, "unknown", "unknown");
  return true;
}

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

std::string AttributeKey(const TSmartState& smart, int n) {
  const std::string number = std::to_string(n);
  std::string key = "SMART_" + number;
  if (Contains(smart.SmartCritical, "," + number + ",")) key += "_(Critical)";
  return key;
}

// The lines of one reported attribute: name (with help), values, raw value.
void AddAttributeLines(TSmartState& smart, const std::string& key, int n, const std::string& record,
                       TStringList& lines) {
  std::string nameLine = key + " Name : " + SmartAttrText(smart, std::to_string(n));
  const std::string help = SmartAttrText(smart, std::to_string(n) + "h");
  if (help.size() > 1) nameLine += " Help : " + Trim(help);
  lines.Add(nameLine);

  const size_t rawPos = record.find("<R>");
  std::string main = record.substr(0, rawPos);
  main = Replace(main, "<T>", smart.SmartLabelThreshold);
  main = Replace(main, "<W>", smart.SmartLabelWorst);
  main = Replace(main, "<V>", smart.SmartLabelValue);
  lines.Add(key + " " + Trim(main));
  if (rawPos != std::string::npos) {
    const std::string raw = Replace(record.substr(rawPos, kRawPartLimit), "<R>", smart.SmartLabelRaw);
    lines.Add(key + " " + Trim(raw));
  }
}

// Fills lines with one disk's block content; false when the disk is not shown.
bool CollectDiskLines(TSmartState& smart, TkvIniFile& report, int disk, TStringList& lines) {
  const std::string prefix = "HDD" + std::to_string(disk);
  const std::string info = report.ReadString(smart.SmartSection, prefix + "_Info", "");
  if (info.size() < 2) return false;
  lines.Clear();
  lines.SetSorted(false);
  lines.Add("HDD_Info " + info);

  TStringList zeroList;
  for (int n = 0; n < kAttributeCount; ++n) {
    std::string record = report.ReadString(smart.SmartSection, prefix + "_" + std::to_string(n), "");
    if (n != kDefaultRecordsNeverHidden && !record.empty() && IsDefaultRecord(smart.SmartSkipThis, record)) {
      record.clear();
      zeroList.Add(std::to_string(n) + " : " + SmartAttrText(smart, std::to_string(n)));
    }
    if (record.size() < 2) continue;
    AddAttributeLines(smart, AttributeKey(smart, n), n, record, lines);
  }
  if (!zeroList.Empty()) {
    lines.Add(kZeroGroupLine);
    for (const std::string& entry : zeroList) lines.Add("SMART_Zero  " + entry);
  }
  return true;
}

}  // namespace

void SectionSMART(TRunState& run, TkvIniFile& report) {
  TSmartState& smart = SmartState(run);
  if (!smart.SmartEnabled || !LoadReference(smart, run.Settings.RefSMART)) return;
  for (int disk = 0; disk < kDiskCount; ++disk) {
    if (!CollectDiskLines(smart, report, disk, run.WorkList2)) continue;
    run.WorkList.Clear();
    const std::string title = smart.SmartSection + " HDD" + std::to_string(disk);
    MakeSubList(run, run.WorkList2, run.WorkList, title, true);
    MakeSection(run, run.WorkList, run.WorkList2, title, true);
    run.OutHTML.AddStrings(std::move(run.WorkList2));
    ++run.SNumber;
  }
}

std::string SmartAttrText(TSmartState& smart, const std::string& key) {
  if (smart.SmartIni) {
    std::string text = smart.SmartIni->ReadString(smart.SmartLanguage, key, kAbsent);
    if (text == kAbsent) text = smart.SmartIni->ReadString("ENG", key, kAbsent);
    if (text != kAbsent) return text;
  }
  return Contains(key, "h") ? std::string() : smart.SmartUnknownName;
}
