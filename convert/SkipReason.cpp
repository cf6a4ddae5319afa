#include "convert/SkipReason.h"

#include <cstdint>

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
  return screened;
}
