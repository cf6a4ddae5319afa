#include "convert/SkipReason.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "page/ComputerFacts.h"
#include "page/PageBuilder.h"
#include "platform/Disk.h"
#include "storage/Errors.h"
#include "storage/StringList.h"
#include "template/MacLookup.h"

namespace {

std::string SizeText(int64_t megabytes) { return std::to_string(megabytes) + " MB"; }

// Why a report gets no page before it is opened, or "".
std::string ReasonBeforeOpening(IDisk& disk, const TSettings& settings, const std::string& name, const std::string& nameProblem) {
  if (!PageNameUsable(name)) return "name not usable: its page name would be too long";
  if (!nameProblem.empty()) return "name not usable: " + nameProblem;
  const TFileStat stat = disk.Stat(settings.InputDir + "/" + name);
  if (stat.size == 0) return "empty";
  if (stat.size > static_cast<int64_t>(settings.ReportSizeMB) * 1024 * 1024)
    return "larger than the size limit of " + SizeText(settings.ReportSizeMB);
  return "";
}

// Why an opened file is not a report the pages can show, or "".
std::string ReasonInside(TkvIniFile& report) {
  TStringList info;
  report.ReadSectionKeys("Info", info);
  if (info.Empty()) return "not a report";
  if (!AcceptMAC(report.ReadString("Info", "MAC_Addr", "?"))) return "no valid MAC address";
  return "";
}

// The sections whose values go into the run's lists.
std::vector<std::string> ListedSections(const TSettings& settings) {
  std::vector<std::string> sections = {"Info", "Computer", "Hardware", "Windows_Soft"};
  for (int k = 1; k <= 5; ++k)
    if (settings.UserSortLists[k]) sections.push_back(settings.UserSortSection[k]);
  return sections;
}

// A value the lists would show grows, escaped, to several times its length
// in each of a dozen lines: one report could cost every run gigabytes. Such
// a value is no inventory, so the report is skipped with the value named.
std::string ReasonPastValueLimit(const TSettings& settings, TkvIniFile& report) {
  const size_t limit = static_cast<size_t>(std::max(settings.ValueKB, 1)) * 1024;
  std::vector<std::string_view> lines;
  for (const std::string& section : ListedSections(settings)) {
    report.ReadSectionLineViews(section, lines);
    for (const std::string_view line : lines) {
      // No value can pass the limit in a line shorter than it.
      if (line.size() <= limit) continue;
      const size_t eq = line.find('=');
      const size_t value = eq == std::string::npos ? line.size() : line.size() - eq - 1;
      if (value <= limit) continue;
      const std::string key(eq == std::string::npos ? line.substr(0, 40) : line.substr(0, std::min<size_t>(eq, 40)));
      return "a value of [" + section + "] " + key + " is " + std::to_string(value / 1024) + " KB, past the limit of " +
             std::to_string(limit / 1024) + " KB ([LIMITS] ValueKB)";
    }
  }
  return "";
}

// Past the programs one report may bring, the rest are left out of the lists.
std::string CutPrograms(const TSettings& settings, TkvIniFile& report) {
  const int limit = std::max(settings.Programs, 0);
  if (!MayHoldMorePrograms(report, static_cast<size_t>(limit))) return "";
  const size_t count = CountPrograms(report);
  if (count <= static_cast<size_t>(limit)) return "";
  return std::to_string(count) + " programs, past the limit of " + std::to_string(limit) +
         " ([LIMITS] Programs): the lists, catalog and exports show the first " + std::to_string(limit);
}

}  // namespace

TScreenedReport ScreenReport(IDisk& disk, const TSettings& settings, const std::string& name, const std::string& nameProblem) {
  TScreenedReport screened;
  screened.SkipReason = ReasonBeforeOpening(disk, settings, name, nameProblem);
  if (!screened.SkipReason.empty()) return screened;
  try {
    screened.Report = std::make_unique<TkvIniFile>(disk, settings.InputDir + "/" + name, true, TTextSource::Report);
  } catch (const EVarnoError& e) {
    screened.Unreadable = true;
    // The system's words, without the path the message names first.
    const std::string opening = "Cannot open file " + settings.InputDir + "/" + name + ": ";
    screened.Cause = e.Message().rfind(opening, 0) == 0 ? e.Message().substr(opening.size()) : e.Message();
    screened.SkipReason = "unreadable";
    return screened;
  }
  screened.SkipReason = ReasonInside(*screened.Report);
  if (screened.SkipReason.empty()) screened.SkipReason = ReasonPastValueLimit(settings, *screened.Report);
  if (screened.SkipReason.empty()) screened.Cut = CutPrograms(settings, *screened.Report);
  return screened;
}
