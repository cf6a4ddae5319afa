/*
 * Sorts each computer's system text and memory size into fixed families and classes, and counts
 * one day of the fleet into keyed values. CountFleet tallies each family and class by its
 * position, found by subtracting the start of the static list from the returned reference. So
 * OsFamily and MemoryClassOf must return the list entries themselves. The health counts are the
 * sizes of a THealthFindings.
 */
#include "convert/FleetCounts.h"

#include <cstdio>

#include "convert/HealthPage.h"
#include "storage/CaseFold.h"
#include "storage/kvStrUtils.h"

namespace {

// The word after "windows" in a folded system text, e.g. "xp", "10", "2003".
std::string WindowsWord(const std::string& folded) {
  // Callers only pass texts that hold "windows". The word starts after those seven letters and any
  // blanks and ends at the next blank, so "microsoft windows xp professional" gives "xp".
  const size_t at = folded.find("windows");
  size_t p = at + 7;
  while (p < folded.size() && folded[p] == ' ') ++p;
  size_t end = p;
  while (end < folded.size() && folded[end] != ' ') ++end;
  return folded.substr(p, end - p);
}

bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

}  // namespace

std::string DayKey(const TLocalTime& t) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", t.year, t.month, t.day);
  return text;
}

// Shifts the days so that years begin on 1 March, which puts a leap day at a year's end, then
// splits them into 400-year eras of 146097 days. Traced for 0: days 719468, era 4, doe 135080, yoe
// 369, doy 306, mp 10, giving 1970-01-01.
TLocalTime CivilFromDays(long long days) {
  days += 719468;
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const long long doe = days - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  TLocalTime t;
  t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // mp counts months from March: 0 to 9 are March to December, and 10 and 11 are January and
  // February of the next year, which is why those two add a year.
  t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2 ? 1 : 0));
  return t;
}

// OsFamily returns these entries by position (f[9] "Windows Server", f[14] "unknown"), so
// reordering this list changes what it returns.
const std::vector<std::string>& OsFamilies() {
  static const std::vector<std::string> families = {
      "Windows 11", "Windows 10",   "Windows 8",    "Windows 7",       "Windows Vista", "Windows XP",
      "Windows 2000", "Windows 9x", "Windows NT",   "Windows Server", "Windows (other)", "Linux",
      "macOS",      "other",        "unknown"};
  return families;
}

const std::vector<std::string>& MemoryClasses() {
  static const std::vector<std::string> classes = {"under 1 GB", "1 to 2 GB",        "2 to 4 GB", "4 to 8 GB",
                                                   "8 to 16 GB", "16 GB and more", "unknown"};
  return classes;
}

const std::string& OsFamily(const std::string& os) {
  const std::vector<std::string>& f = OsFamilies();
  const std::string text = Folded(Trim(os));
  if (text.empty()) return f[14];
  if (Has(text, "windows")) {
    const std::string word = WindowsWord(text);
    // Server is tested before the version word, so "Windows Server 2008" and "Windows 2003" both
    // count as Windows Server.
    if (Has(text, "server") || word == "2003" || word == "2008" || word == "2012" || word == "2016" ||
        word == "2019" || word == "2022" || word == "2025")
      return f[9];
    if (word == "11") return f[0];
    if (word == "10") return f[1];
    if (word == "8" || word == "8.1") return f[2];
    if (word == "7") return f[3];
    if (word == "vista") return f[4];
    if (word == "xp") return f[5];
    if (word == "2000") return f[6];
    if (word == "95" || word == "98" || word == "me") return f[7];
    if (word == "nt") return f[8];
    return f[10];
  }
  for (const char* linux : {"linux", "ubuntu", "debian", "centos", "red hat", "fedora", "suse", "astra", "alt "})
    if (Has(text, linux)) return f[11];
  if (Has(text, "mac os") || Has(text, "macos") || Has(text, "os x")) return f[12];
  return f[13];
}

// A size of zero or less is "unknown", and so is one StrToIntDef reads as its default 0. Otherwise
// the first bound above the size picks the class: "3072" passes 1024 and 2048 and stops at 4096,
// giving "2 to 4 GB".
const std::string& MemoryClassOf(const std::string& memoryMB) {
  const std::vector<std::string>& c = MemoryClasses();
  const int32_t mb = StrToIntDef(Trim(memoryMB), 0);
  if (mb <= 0) return c[6];
  const int32_t bounds[] = {1024, 2048, 4096, 8192, 16384};
  for (size_t i = 0; i < std::size(bounds); ++i)
    if (mb < bounds[i]) return c[i];
  return c[5];
}

TDayCounts CountFleet(const TSettings& settings, const std::vector<TComputerFacts>& computers,
                      const THealthFindings& health, const TLocalTime& today) {
  TDayCounts counts;
  counts.Day = DayKey(today);
  auto& v = counts.Values;
  const long long now = DaysFromCivil(today.year, static_cast<unsigned>(today.month), static_cast<unsigned>(today.day));
  long long reporting = 0;
  // Counted by the family's and the class's place in their lists, named once.
  std::vector<long long> families(OsFamilies().size()), sizes(MemoryClasses().size());
  for (const TComputerFacts& c : computers) {
    long long days = 0;
    // Counts only dates that parse and are at most StaleDays old. A computer with an unreadable
    // date is counted neither here nor as stale.
    if (RecordDateDays(c.RecordDate, days) && now - days <= settings.StaleDays) ++reporting;
    ++families[static_cast<size_t>(&OsFamily(c.OS) - OsFamilies().data())];
    ++sizes[static_cast<size_t>(&MemoryClassOf(c.Memory) - MemoryClasses().data())];
  }
  for (size_t i = 0; i < families.size(); ++i)
    if (families[i] > 0) v["os:" + OsFamilies()[i]] = families[i];
  for (size_t i = 0; i < sizes.size(); ++i)
    if (sizes[i] > 0) v["memory:" + MemoryClasses()[i]] = sizes[i];
  v["computers"] = static_cast<long long>(computers.size());
  v["reporting"] = reporting;
  v["stale"] = static_cast<long long>(health.Stale.size());
  v["skipped"] = static_cast<long long>(health.Skipped.size());
  v["smart"] = static_cast<long long>(health.Smart.size());
  v["drives"] = static_cast<long long>(health.LowDrives.size());
  v["overused"] = static_cast<long long>(health.LicensesOver());
  v["forbidden"] = static_cast<long long>(health.Watch.Forbidden.size());
  v["required"] = static_cast<long long>(health.Watch.Missing.size());
  for (const TLicenseUse& use : health.Licenses) v["licence:" + use.License.Pattern] = use.Installed();
  for (const auto& [pattern, installs] : health.Watch.Installs) v["watch:" + pattern] = static_cast<long long>(installs);
  return counts;
}
