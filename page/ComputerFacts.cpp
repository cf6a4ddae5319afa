#include "page/ComputerFacts.h"

#include <algorithm>

#include "page/RunInputs.h"
#include "storage/kvIniFile.h"
#include "storage/kvStrUtils.h"

namespace {

constexpr int kDisks = 4;

// The number after a record's marker ("<R>", "<V>", "<T>"), or -1.
long long RecordNumber(const std::string& record, const char* marker) {
  const size_t at = record.find(marker);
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

std::string RawText(const std::string& record) {
  const size_t at = record.find("<R>");
  return at == std::string::npos ? std::string() : Trim(record.substr(at + 3, 64));
}

bool Contains(const std::vector<int>& list, int n) { return std::find(list.begin(), list.end(), n) != list.end(); }

}  // namespace

std::vector<int> AttributeNumbers(const std::string& list) {
  std::vector<int> numbers;
  int32_t n = 0;
  std::string piece;
  for (size_t i = 0; i <= list.size(); ++i) {
    if (i < list.size() && list[i] != ',') {
      piece += list[i];
      continue;
    }
    if (TryStrToInt(Trim(piece), n) && n >= 0 && n < 256 && !Contains(numbers, n)) numbers.push_back(n);
    piece.clear();
  }
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

std::vector<TSmartFinding> SmartFindings(const TRunInputs& in, TkvIniFile& report) {
  std::vector<TSmartFinding> findings;
  const TSmartLookup& smart = in.Sections.Smart;
  for (int disk = 0; disk < kDisks; ++disk) {
    const std::string prefix = "HDD" + std::to_string(disk) + "_";
    const std::string info = report.ReadString(smart.Section, prefix + "Info", "");
    if (info.size() < 2) continue;
    for (int attribute : in.HealthAttributes) {
      const std::string record = report.ReadString(smart.Section, prefix + std::to_string(attribute), "");
      if (record.empty()) continue;
      const bool watched = Contains(in.WatchedAttributes, attribute) && RecordNumber(record, "<R>") > 0;
      const long long value = RecordNumber(record, "<V>"), threshold = RecordNumber(record, "<T>");
      const bool failing = threshold > 0 && value >= 0 && value <= threshold;
      if (!watched && !failing) continue;
      findings.push_back({disk, info, attribute, smart.AttrText(std::to_string(attribute)), RawText(record)});
    }
  }
  return findings;
}
