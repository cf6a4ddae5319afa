/*
 * Finds a fleet's health issues and writes them as health.htm: stale reports, S.M.A.R.T. findings,
 * drives low on space, and MAC addresses and names that appear in more than one report. FindHealth
 * fills these from the computers' facts and takes the skipped reports as given. It leaves licences
 * and watch findings as they are. WriteHealthPage first renders every block's rows from the line
 * template, then copies the page template, replacing each line that holds a {<Rows_KEY>} tag with
 * that block's rows. ByComputer regroups the same findings by computer for the exports. Findings
 * name computers by index, so each of these calls must get the same computers vector.
 */
#include "convert/HealthPage.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "convert/SiteIndex.h"
#include "convert/SortPages.h"
#include "page/PageBuilder.h"
#include "page/Values.h"
#include "platform/Clock.h"
#include "platform/Platform.h"
#include "storage/CaseFold.h"
#include "storage/kvFileUtils.h"
#include "storage/kvStrUtils.h"
#include "template/Primitives.h"

namespace {

// The roles of the lines of sh_health_l.txt: one row line per block, then
// the line a block without rows shows.
enum TRowLine {
  // Each value is the index of its line in the line template. rlMore through rlForbidden are 7 to
  // 10, so a template shorter than that loses only those lines.
  rlSkipped, rlStale, rlSmart, rlDrive, rlSharedMac, rlSharedName, rlNone, kRowLines,
  // Lines that came later: a block past its rows ends with rlMore; the
  // blocks of licences and watch lists have their own row lines, and a line
  // template without them leaves their rows out.
  rlMore = kRowLines, rlLicense, rlRequired, rlForbidden
};

// The line of a block past its rows, for line templates made before it.
const char* const kMoreLine =
    "<tr><td>And {<More>} more: every one is in <a href=\"computers.json\">computers.json</a>.</td></tr>";

struct TBlock {
  const char* Key;  // {<Count_KEY>}, {<Rows_KEY>}
  TRowLine Row;
};
// The order matters: WriteHealthPage fills rows[b] for kBlocks[b], so rows[0] holds skipped
// reports and rows[8] forbidden software.
constexpr TBlock kBlocks[] = {{"skipped", rlSkipped}, {"stale", rlStale},         {"smart", rlSmart},
                              {"drives", rlDrive},    {"macs", rlSharedMac},      {"names", rlSharedName},
                              {"licenses", rlLicense}, {"required", rlRequired},  {"forbidden", rlForbidden}};
// A licence over its seats lists this many of its computers; licenses.csv has them all.
constexpr size_t kListedLicenseOwners = 100;

// The number at text[pos..] and where it ends; false without one.
bool NumberAt(const std::string& text, size_t& pos, double& value) {
  // Reads a run of digits, dots and commas, with commas taken as decimal points, so "1,5" is 1.5.
  // It fails when strtod leaves part of the run unread, as with "1.2.3". pos stays past the run
  // either way.
  const size_t start = pos;
  while (pos < text.size() && ((text[pos] >= '0' && text[pos] <= '9') || text[pos] == '.' || text[pos] == ',')) ++pos;
  if (pos == start) return false;
  std::string digits = text.substr(start, pos - start);
  std::replace(digits.begin(), digits.end(), ',', '.');
  char* end = nullptr;
  value = std::strtod(digits.c_str(), &end);
  return end && *end == '\0';
}

// Megabytes of "N Gb" / "N Mb" / "N Tb" / "N Kb" starting at pos.
bool SizeAt(const std::string& text, size_t pos, double& mb) {
  double value = 0;
  if (!NumberAt(text, pos, value)) return false;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  const std::string unit = LowerCaseAscii(text.substr(pos, 2));
  if (unit == "kb") mb = value / 1024;
  else if (unit == "mb") mb = value;
  else if (unit == "gb") mb = value * 1024;
  else if (unit == "tb") mb = value * 1024 * 1024;
  else return false;
  return true;
}

std::string Link(const TComputerFacts& c) { return UrlPathSegment(ComputerPageBase(c.File)) + ".htm"; }

// How the page names each computer: by its name, and where another report
// of the run has the same name, by its report file as well, so that no two
// rows read the same.
class TShownNames {
 public:
  // Counts each folded name once per report, so Linked can tell which names are shared. Name uses
  // the file name when a report has no computer name. all_ is a reference and must outlive this
  // object.
  explicit TShownNames(const std::vector<TComputerFacts>& all) : all_(all) {
    for (const TComputerFacts& c : all) ++uses_[Folded(Name(c))];
  }
  std::string Linked(size_t i) const {
    const TComputerFacts& c = all_[i];
    std::string shown = EscapeRaw(Name(c));
    // Two reports named "PC1" in files a and b show as "PC1 (a)" and "PC1 (b)".
    if (uses_.at(Folded(Name(c))) > 1 && Name(c) != c.File) shown += " (" + EscapeRaw(c.File) + ")";
    return "<a href=\"" + Link(c) + "\">" + shown + "</a>";
  }
  std::string LinkedList(const std::vector<size_t>& computers) const {
    std::string out;
    for (size_t i : computers) out += (out.empty() ? "" : ", ") + Linked(i);
    return out;
  }

 private:
  static const std::string& Name(const TComputerFacts& c) { return c.Name.empty() ? c.File : c.Name; }
  const std::vector<TComputerFacts>& all_;
  std::map<std::string, int> uses_;
};

// What a S.M.A.R.T. finding says beside its raw value.
std::string FindingText(const TSmartFinding& f) {
  if (f.Failing)
    return "value " + std::to_string(f.Value) + " at or below threshold " + std::to_string(f.Threshold);
  return "raw value above 0";
}

std::string Joined(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& t : texts) out += (out.empty() ? "" : ", ") + EscapeRaw(t);
  return out;
}

// The first `shown` computers of a licence, then how many more licenses.csv has.
std::string LicenseOwners(const TLicenseUse& use, const TShownNames& names, size_t shown) {
  // With 130 owners and 100 shown, it gives 100 links followed by " and 30 more (licenses.csv)".
  std::string out;
  for (size_t i = 0; i < use.Owners.size() && i < shown; ++i)
    out += (out.empty() ? "" : ", ") + names.Linked(use.Owners[i].Computer);
  if (use.Owners.size() > shown)
    out += " and " + std::to_string(use.Owners.size() - shown) + " more (<a href=\"licenses.csv\">licenses.csv</a>)";
  return out;
}

}  // namespace

std::string LicensedComputers(const TLicenseUse& use, const std::vector<TComputerFacts>& all, size_t shown) {
  // Each call counts the names of every computer again.
  return LicenseOwners(use, TShownNames(all), shown);
}

size_t THealthFindings::LicensesOver() const {
  return static_cast<size_t>(std::count_if(Licenses.begin(), Licenses.end(), [](const TLicenseUse& u) { return u.Over(); }));
}

// Takes any date ParseRecordDate accepts, without the Exact check the exports make.
bool RecordDateDays(const std::string& text, long long& days) {
  TRecordDate d;
  if (!ParseRecordDate(text, d)) return false;
  days = DaysFromCivil(d.Year, static_cast<unsigned>(d.Month), static_cast<unsigned>(d.Day));
  return true;
}

// The size is the first number before "free" that starts a word and carries a unit, and the free
// space is the number just after "free". "C: 40 Gb, free 2 Gb" gives 40960 and 2048. The indices
// found in the lower-cased copy also hold in text.
bool DriveSpace(const std::string& text, double& sizeMB, double& freeMB) {
  const std::string lower = LowerCaseAscii(text);
  const size_t freeAt = lower.find("free");
  if (freeAt == std::string::npos) return false;
  bool haveSize = false;
  for (size_t p = 0; p < freeAt && !haveSize; ++p)
    if (text[p] >= '0' && text[p] <= '9' && (p == 0 || text[p - 1] == ' ')) haveSize = SizeAt(text, p, sizeMB);
  size_t p = freeAt + 4;
  while (p < text.size() && text[p] == ' ') ++p;
  return haveSize && SizeAt(text, p, freeMB);
}

// Findings whose computer index is count or more are dropped. An over-used licence adds one
// finding for each of its owners. Forbidden findings read Titles and Patterns side by side.
THealthFindings::TPerComputer THealthFindings::ByComputer(size_t count) const {
  TPerComputer out(count);
  // Each kind in its own order, as the health page lists them.
  auto add = [&](size_t computer, const char* kind, std::string text) {
    if (computer < count) out[computer].emplace_back(kind, std::move(text));
  };
  for (const TStale& s : Stale) add(s.Computer, "stale", "no report for " + std::to_string(s.Days) + " days");
  for (const TSmart& s : Smart)
    add(s.Computer, "smart",
        "HDD" + std::to_string(s.Finding.Disk) + " attribute " + std::to_string(s.Finding.Attribute) + " " +
            s.Finding.Name + ": " + FindingText(s.Finding) + ", raw " + s.Finding.Raw);
  for (const TDrive& d : LowDrives) add(d.Computer, "drive", d.Drive);
  for (const TShared& s : SharedMacs)
    for (size_t c : s.Computers) add(c, "sharedMac", "MAC address " + s.Value + " also in other reports");
  for (const TShared& s : SharedNames)
    for (size_t c : s.Computers) add(c, "sharedName", "name " + s.Value + " also in other reports");
  for (const TLicenseUse& use : Licenses)
    for (const TPatternOwners::TOwner& owner : use.Owners)
      if (use.Over())
        add(owner.Computer, "licence", "licence " + use.License.Pattern + ": " + std::to_string(use.Installed()) +
                                           " installed, " + std::to_string(use.License.Seats) + " owned");
  for (const TWatchFinding& f : Watch.Missing)
    for (const std::string& pattern : f.Patterns) add(f.Computer, "required", "required software missing: " + pattern);
  for (const TWatchFinding& f : Watch.Forbidden)
    for (size_t i = 0; i < f.Patterns.size(); ++i)
      add(f.Computer, "forbidden", "forbidden software installed: " + f.Titles[i] + " (" + f.Patterns[i] + ")");
  return out;
}

THealthFindings FindHealth(const TSettings& settings, const std::vector<TComputerFacts>& computers,
                           const std::vector<TSkippedReport>& skipped, const TLocalTime& today) {
  THealthFindings h;
  h.Skipped = skipped;
  const long long now = DaysFromCivil(today.year, static_cast<unsigned>(today.month), static_cast<unsigned>(today.day));
  std::map<std::string, std::vector<size_t>> byMac, byName;
  for (size_t i = 0; i < computers.size(); ++i) {
    const TComputerFacts& c = computers[i];
    long long days = 0;
    // A report is stale only when it is more than StaleDays old; its age in days is recorded.
    if (RecordDateDays(c.RecordDate, days) && now - days > settings.StaleDays) h.Stale.push_back({i, now - days});
    for (const TSmartFinding& f : c.Smart) h.Smart.push_back({i, f});
    for (const std::string& drive : c.Drives) {
      double size = 0, free = 0;
      if (!DriveSpace(drive, size, free) || size <= 0) continue;
      // A drive is low when it is under either limit. With 40960 MB, 2048 free and 5 percent,
      // 204800 is not below 204800, so only LowFreeMB can flag it. Drives that don't parse, or
      // have a size of 0, are skipped.
      if (free * 100 < size * settings.LowFreePercent || free < settings.LowFreeMB) h.LowDrives.push_back({i, drive});
    }
    // Folding groups addresses and names that differ only in case. Empty values are never grouped.
    if (!c.MAC().empty()) byMac[Folded(c.MAC())].push_back(i);
    if (!c.Name.empty()) byName[Folded(c.Name)].push_back(i);
  }
  // Oldest first; reports of the same age keep their order.
  std::stable_sort(h.Stale.begin(), h.Stale.end(), [](const auto& a, const auto& b) { return a.Days > b.Days; });
  for (const auto& [mac, list] : byMac) {
    // Only reports of different computers: the same computer twice is a
    // copy of its report, not a clash.
    std::map<std::string, int> names;
    for (size_t i : list) ++names[Folded(computers[i].Name)];
    // A MAC address is shared only when its reports carry more than one folded name.
    if (names.size() > 1) h.SharedMacs.push_back({computers[list.front()].MAC(), list});
  }
  for (const auto& [name, list] : byName)
    if (list.size() > 1) h.SharedNames.push_back({computers[list.front()].Name, list});
  return h;
}

// Returns false, having written nothing, when the templates cannot be loaded.
bool WriteHealthPage(TListPagesRun& run, const THealthFindings& h, const std::vector<TComputerFacts>& all) {
  const std::optional<TListTemplates> templates = LoadPageTemplates(run, run.Settings.TplHealth, "Health page", "Health");
  if (!templates) return false;
  const TStringList &page = templates->Page, &lines = templates->Lines;
  const auto row = [&](TRowLine role) -> const std::string& { return lines[role]; };
  (void)row(static_cast<TRowLine>(kRowLines - 1));  // a short line template fails here, before any writing

  // Every block's rows, filled from its row line.
  const TShownNames names(all);
  std::vector<std::string> rows[std::size(kBlocks)];
  for (const TSkippedReport& s : h.Skipped) {
    std::string name = EscapeRaw(s.Name);
    // A skipped report has no facts this run, so it is linked only when an earlier run wrote its
    // page.
    if (run.WroteBefore && run.WroteBefore(ComputerPageBase(s.Name) + ".htm"))
      name = "<a href=\"" + UrlPathSegment(ComputerPageBase(s.Name)) + ".htm\">" + name + "</a>";
    rows[0].push_back(ReplaceTags(row(rlSkipped), {{"{<F1>}", name}, {"{<F2>}", EscapeRaw(s.Reason)}}));
  }
  for (const auto& s : h.Stale) {
    const TComputerFacts& c = all[s.Computer];
    rows[1].push_back(ReplaceTags(row(rlStale), {{"{<F1>}", names.Linked(s.Computer)}, {"{<F2>}", EscapeRaw(c.User)},
                                          {"{<F3>}", EscapeRaw(c.IP())}, {"{<F4>}", EscapeRaw(c.RecordDate)},
                                          {"{<F5>}", std::to_string(s.Days)}}));
  }
  for (const auto& s : h.Smart) {
    const TSmartFinding& f = s.Finding;
    rows[2].push_back(ReplaceTags(row(rlSmart), {{"{<F1>}", names.Linked(s.Computer)},
                                          {"{<F2>}", "HDD" + std::to_string(f.Disk) + " " + EscapeRaw(f.DiskInfo)},
                                          {"{<F3>}", std::to_string(f.Attribute) + " " + EscapeRaw(f.Name)},
                                          {"{<F4>}", EscapeRaw(f.Raw)},
                                          {"{<F5>}", EscapeRaw(FindingText(f))}}));
  }
  for (const auto& d : h.LowDrives)
    rows[3].push_back(ReplaceTags(row(rlDrive), {{"{<F1>}", names.Linked(d.Computer)}, {"{<F2>}", EscapeRaw(d.Drive)}}));
  for (const auto& s : h.SharedMacs)
    rows[4].push_back(ReplaceTags(row(rlSharedMac), {{"{<F1>}", EscapeRaw(s.Value)}, {"{<F2>}", names.LinkedList(s.Computers)}}));
  for (const auto& s : h.SharedNames)
    rows[5].push_back(ReplaceTags(row(rlSharedName), {{"{<F1>}", EscapeRaw(s.Value)}, {"{<F2>}", names.LinkedList(s.Computers)}}));
  // The licence and watch blocks need a line template that reaches rlForbidden (11 lines). Without
  // one, their rows stay empty, so their counts read 0 and their blocks show the rlNone line.
  const bool watchLines = lines.Count() > rlForbidden;
  for (const TLicenseUse& use : h.Licenses) {
    if (!watchLines || !use.Over()) continue;
    rows[6].push_back(ReplaceTags(row(rlLicense), {{"{<F1>}", EscapeRaw(use.License.Pattern)},
                                           {"{<F2>}", std::to_string(use.License.Seats)},
                                           {"{<F3>}", std::to_string(use.Installed())},
                                           {"{<F4>}", std::to_string(use.OverBy())},
                                           {"{<F5>}", LicenseOwners(use, names, kListedLicenseOwners)}}));
  }
  for (const TWatchFinding& f : h.Watch.Missing)
    if (watchLines)
      rows[7].push_back(ReplaceTags(row(rlRequired), {{"{<F1>}", names.Linked(f.Computer)}, {"{<F2>}", Joined(f.Patterns)}}));
  for (const TWatchFinding& f : h.Watch.Forbidden) {
    if (!watchLines) continue;
    std::string found;
    for (size_t i = 0; i < f.Patterns.size(); ++i)
      found += (found.empty() ? "" : ", ") + EscapeRaw(f.Titles[i]) + " (" + EscapeRaw(f.Patterns[i]) + ")";
    rows[8].push_back(ReplaceTags(row(rlForbidden), {{"{<F1>}", names.Linked(f.Computer)}, {"{<F2>}", found}}));
  }

  TAtomicFileWriter out = OpenListPage(run, "health.htm");
  for (const std::string& t : page) {
    bool rowsLine = false;
    // A line is replaced by the rows of the first block, in kBlocks order, whose tag it holds; the
    // rest of that line's text is dropped.
    for (size_t b = 0; b < std::size(kBlocks) && !rowsLine; ++b) {
      if (t.find(std::string("{<Rows_") + kBlocks[b].Key + ">}") == std::string::npos) continue;
      rowsLine = true;
      if (rows[b].empty()) out.Append(row(rlNone));
      // A block shows its first rows: a fleet whose collector stopped must
      // not make a page no browser opens. The rest are in the exports.
      const size_t shown = std::min(rows[b].size(), kHealthRowsPerBlock);
      for (size_t r = 0; r < shown; ++r) out.Append(rows[b][r]);
      if (rows[b].size() > shown) {
        // Uses the template's own line for the remaining rows when it has one, and kMoreLine
        // otherwise.
        const std::string& more = lines.Count() > rlMore ? lines[rlMore] : std::string(kMoreLine);
        out.Append(Replace(more, "{<More>}", std::to_string(rows[b].size() - shown)));
      }
    }
    if (rowsLine) continue;
    std::string line = Replace(t, "{<StaleDays>}", std::to_string(run.Settings.StaleDays));
    for (size_t b = 0; b < std::size(kBlocks); ++b)
      line = Replace(line, std::string("{<Count_") + kBlocks[b].Key + ">}", std::to_string(rows[b].size()));
    out.Append(TkvSign(run.Clock, WithUserSummaries(run.Disk, line, run.Settings, ""), run.Credit));
  }
  CommitListPage(run, out);
  return true;
}
