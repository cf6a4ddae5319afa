/*
 * Builds overview.htm from a page template and a line template of seven roles. Each page line is
 * copied through in turn: a line holding {<Licenses>} or {<Trends>} is replaced whole by what
 * TOverviewWriter makes, and every other line gets its stale settings, headline counts and marks,
 * user summaries and signature. The trends come from the kept day counts: DailyWindow and
 * MonthlyWindow lay them onto fixed points, TrendGroups picks the series that occur, and ChartOf
 * fills each series per point. OverviewFirstDay and DayCountsKeptFrom tell the caller which days
 * to read and keep, so they must agree with these windows.
 */
#include "convert/Overview.h"

#include <cstdio>
#include <map>
#include <set>

#include "convert/ListPage.h"
#include "convert/SiteIndex.h"
#include "convert/TrendCharts.h"
#include "platform/Clock.h"
#include "storage/kvFileUtils.h"
#include "template/Primitives.h"

namespace {

// The roles of the lines of sh_overview_l.txt.
enum TOverviewLine { olLicensesStart, olLicense, olLicensesEnd, olNoLicenses, olTrend, olChart, olNote, kOverviewLines };

// The two windows' lengths drive both the charts and OverviewFirstDay; the monthly window reaches
// back at most about 365 days, within the kDaysKept the database keeps.
constexpr int kDailyPoints = 90;
constexpr int kMonthlyPoints = 12;
constexpr long long kDaysKept = 400;
// A licence over its seats lists this many of its computers here; the
// health page and licenses.csv have more.
constexpr size_t kListedLicenseOwners = 20;

// The headline counts: key (as FleetCounts names it), and whether more
// than none is a problem.
struct THeadline {
  const char* Key;
  bool Problem;
};
// Drawn in this order; a Problem count is marked "bad" above zero and "good" at zero, the others
// get no mark.
constexpr THeadline kHeadlines[] = {{"computers", false}, {"reporting", false}, {"stale", true},
                                    {"skipped", true},    {"smart", true},      {"drives", true},
                                    {"overused", true},   {"forbidden", true},  {"required", true}};

// A running day number, so that the windows step across month and year ends by plain integer
// arithmetic.
long long DaysOf(const TLocalTime& t) {
  return DaysFromCivil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day));
}

// The month `back` months before t's, as (year, month).
std::pair<int, int> MonthBefore(const TLocalTime& t, int back) {
  // Counts months from year zero; e.g. March 2026 with back 11: index 2026*12+2-11 = 24303, giving
  // 24303/12 = 2025 and 24303%12+1 = 4, April 2025.
  const int index = t.year * 12 + (t.month - 1) - back;
  return {index / 12, index % 12 + 1};
}

std::string TwoDigits(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

// "16.12.2026" of "2026-12-16".
std::string ShownDay(const std::string& key) {
  // A key of any other length is shown as it stands.
  return key.size() == 10 ? key.substr(8, 2) + "." + key.substr(5, 2) + "." + key.substr(0, 4) : key;
}

// ---- the trends ----------------------------------------------------------------

struct TSeriesKey {
  std::string Key, Name;
};

// The groups of series the overview draws, each as two charts.
struct TTrendGroup {
  const char* Id;
  const char* Title;
  std::vector<TSeriesKey> Series;
};

// Groups 1, 2 and 4 are filled by index, so the list's order must stay as written. OS families and
// memory classes come in their listed order, but only those found among the keys; licence and
// watch keys come in the set's sorted order. Empty groups stay in the list and are skipped by
// Trends.
std::vector<TTrendGroup> TrendGroups(const TSettings& settings, const std::set<std::string>& keys) {
  std::vector<TTrendGroup> groups = {
      {"computers", "Computers",
       {{"computers", "Computers"}, {"reporting", "Reported within " + std::to_string(settings.StaleDays) + " days"}}},
      {"os", "Operating systems", {}},
      {"memory", "Memory", {}},
      {"disks", "Disks", {{"smart", "S.M.A.R.T. warnings"}, {"drives", "Drives nearly full"}}},
      {"software", "Licensed and watched software", {}},
  };
  for (const std::string& family : OsFamilies())
    if (keys.count("os:" + family)) groups[1].Series.push_back({"os:" + family, family});
  for (const std::string& size : MemoryClasses())
    if (keys.count("memory:" + size)) groups[2].Series.push_back({"memory:" + size, size});
  for (const std::string& key : keys) {
    if (key.rfind("licence:", 0) == 0) groups[4].Series.push_back({key, key.substr(8) + " (licence)"});
    if (key.rfind("watch:", 0) == 0) groups[4].Series.push_back({key, key.substr(6) + " (watched)"});
  }
  return groups;
}

// The counts of each point: a day each for the last 90 days, the last
// counted day of each month for the last 12 months.
struct TWindow {
  std::string Title, Heading;
  std::vector<std::string> Points;
  std::vector<const TDayCounts*> Counts;  // null: nothing counted
};

// Ninety consecutive days ending today; a day with no counts gets a null entry. Were a day listed
// twice, the later entry would win.
TWindow DailyWindow(const std::vector<TDayCounts>& days, const TLocalTime& today) {
  std::map<std::string, const TDayCounts*> byDay;
  for (const TDayCounts& d : days) byDay[d.Day] = &d;
  TWindow w{"last " + std::to_string(kDailyPoints) + " days", "Day", {}, {}};
  const long long last = DaysOf(today);
  for (long long d = last - kDailyPoints + 1; d <= last; ++d) {
    const std::string key = DayKey(CivilFromDays(d));
    const auto found = byDay.find(key);
    w.Points.push_back(ShownDay(key));
    w.Counts.push_back(found == byDay.end() ? nullptr : found->second);
  }
  return w;
}

TWindow MonthlyWindow(const std::vector<TDayCounts>& days, const TLocalTime& today) {
  std::map<std::string, const TDayCounts*> lastOfMonth;  // "yyyy-mm"
  // The days come oldest first, so each month keeps its last counted day: counts of 2026-03-05 and
  // 2026-03-28 leave "2026-03" at the 28th.
  for (const TDayCounts& d : days) lastOfMonth[d.Day.substr(0, 7)] = &d;
  TWindow w{"last " + std::to_string(kMonthlyPoints) + " months, at each month's last count", "Month", {}, {}};
  for (int back = kMonthlyPoints - 1; back >= 0; --back) {
    const auto [year, month] = MonthBefore(today, back);
    const std::string key = std::to_string(year) + "-" + TwoDigits(month);
    const auto found = lastOfMonth.find(key);
    w.Points.push_back(TwoDigits(month) + "." + std::to_string(year));
    w.Counts.push_back(found == lastOfMonth.end() ? nullptr : found->second);
  }
  return w;
}

// On a counted day a missing key counts 0 for plain, os: and memory: keys, while licence: and
// watch: keys stay without a value, as a gap.
TChart ChartOf(const TTrendGroup& group, const TWindow& window, const std::string& id) {
  TChart chart{id, std::string(group.Title) + ", " + window.Title, window.Heading, window.Points, {}};
  for (const TSeriesKey& s : group.Series) {
    TChartSeries series{s.Name, {}};
    for (const TDayCounts* counts : window.Counts) {
      std::optional<long long> value;
      if (counts) {
        const auto found = counts->Values.find(s.Key);
        // A day that counted computers and had none of a kind counted 0.
        if (found != counts->Values.end()) value = found->second;
        else if (s.Key.find(':') == std::string::npos || s.Key.rfind("os:", 0) == 0 || s.Key.rfind("memory:", 0) == 0)
          value = 0;
      }
      series.Values.push_back(value);
    }
    chart.Series.push_back(std::move(series));
  }
  KeepLargestSeries(chart);
  return chart;
}

class TOverviewWriter {
 public:
  TOverviewWriter(TListPagesRun& run, const TOverviewFacts& facts, const TStringList& lines)
      : run_(run), facts_(facts), lines_(lines) {}

  // No licences gives the olNoLicenses line alone; otherwise a start line, one line per licence
  // and an end line. Only a licence over its seats gets the "over" class and its first
  // kListedLicenseOwners computers.
  std::string Licenses() const {
    const std::vector<TLicenseUse>& uses = facts_.Health.Licenses;
    if (uses.empty()) return lines_[olNoLicenses];
    std::string out = lines_[olLicensesStart] + "\r\n";
    for (const TLicenseUse& use : uses) {
      const std::string owners = use.Over() ? LicensedComputers(use, facts_.Computers, kListedLicenseOwners) : "";
      out += ReplaceTags(lines_[olLicense], {{"{<Mark>}", use.Over() ? " class=\"over\"" : ""},
                                             {"{<F1>}", EscapeRaw(use.License.Pattern)},
                                             {"{<F2>}", std::to_string(use.License.Seats)},
                                             {"{<F3>}", std::to_string(use.Installed())},
                                             {"{<F4>}", std::to_string(use.OverBy())},
                                             {"{<F5>}", owners}}) +
             "\r\n";
    }
    return out + lines_[olLicensesEnd];
  }

  // Without the database the only day is today's. Keys are gathered from every day, so a series
  // counted once is charted. Both windows are drawn if either has two counted points; otherwise
  // only today's table, titled with the daily window's last point, which is today.
  std::string Trends() const {
    std::string out;
    if (!facts_.NoHistory.empty()) out += Note(facts_.NoHistory) + "\r\n";
    const std::vector<TDayCounts> todayOnly = {facts_.Today};
    const std::vector<TDayCounts>& days = facts_.Days ? *facts_.Days : todayOnly;
    std::set<std::string> keys;
    for (const TDayCounts& d : days)
      for (const auto& [key, value] : d.Values) keys.insert(key);
    const TLocalTime today = run_.Clock.Now();
    const TWindow daily = DailyWindow(days, today), monthly = MonthlyWindow(days, today);
    for (const TTrendGroup& group : TrendGroups(run_.Settings, keys)) {
      if (group.Series.empty()) continue;
      const std::string id = std::string("t-") + group.Id;
      TChart lastDays = ChartOf(group, daily, id + "-d"), lastMonths = ChartOf(group, monthly, id + "-m");
      std::string charts;
      if (CountedPoints(lastDays) >= 2 || CountedPoints(lastMonths) >= 2) {
        charts = Chart(lastDays, &daily) + Chart(lastMonths, &monthly);
      } else {
        // No trend yet: the counts of the one day there is.
        lastDays.Title = std::string(group.Title) + ", " + daily.Points.back();
        charts = Chart(lastDays, nullptr);
      }
      out += ReplaceTags(lines_[olTrend], {{"{<Id>}", id}, {"{<Title>}", group.Title}, {"{<Charts>}", charts}}) + "\r\n";
    }
    // Drops the line break after the last group; nothing is dropped when no group was drawn.
    if (!out.empty()) out.resize(out.size() - 2);
    return out;
  }

 private:
  std::string Note(const std::string& text) const { return Replace(lines_[olNote], "{<Note>}", EscapeRaw(text)); }

  // A chart of a window of days, or (window null) the table of the one day counted.
  std::string Chart(const TChart& chart, const TWindow* window) const {
    // An SVG only for a window with two counted points; a window with fewer gets a note, and with
    // no window the SVG is left empty. The table is shown open whenever nothing was drawn.
    const bool drawn = window && CountedPoints(chart) >= 2;
    std::string svg;
    if (drawn) svg = ChartSvg(chart);
    else if (window) svg = Note("Counted on one day of the " + window->Title + ": the chart needs two.");
    return ReplaceTags(lines_[olChart], {{"{<Svg>}", svg},
                                         {"{<Caption>}", EscapeRaw(chart.Title)},
                                         {"{<Legend>}", ChartLegend(chart)},
                                         {"{<Open>}", drawn ? "" : " open"},
                                         {"{<Table>}", ChartTable(chart)}});
  }

  TListPagesRun& run_;
  const TOverviewFacts& facts_;
  const TStringList& lines_;
};

// Each headline key fills its {<Count_...>} and {<Mark_...>} tags from today's counts.
std::string HeadlineTags(std::string line, const TDayCounts& today) {
  for (const THeadline& h : kHeadlines) {
    const long long count = today.Of(h.Key);
    ReplaceIn(line, std::string("{<Count_") + h.Key + ">}", std::to_string(count));
    ReplaceIn(line, std::string("{<Mark_") + h.Key + ">}", !h.Problem ? "" : count > 0 ? "bad" : "good");
  }
  return line;
}

}  // namespace

// Keys are yyyy-mm-dd, so the string minimum is the earlier day. E.g. for 2026-03-16: month start
// 2025-04-01, daily start 2025-12-17 (89 days back), giving 2025-04-01.
std::string OverviewFirstDay(const TLocalTime& today) {
  const auto [year, month] = MonthBefore(today, kMonthlyPoints - 1);
  const std::string firstOfMonth = std::to_string(year) + "-" + TwoDigits(month) + "-01";
  const std::string dailyFirst = DayKey(CivilFromDays(DaysOf(today) - kDailyPoints + 1));
  return std::min(firstOfMonth, dailyFirst);
}

// The day kDaysKept (400) days before today; earlier counts may be dropped.
std::string DayCountsKeptFrom(const TLocalTime& today) { return DayKey(CivilFromDays(DaysOf(today) - kDaysKept)); }

bool WriteOverviewPage(TListPagesRun& run, const TOverviewFacts& facts) {
  const std::optional<TListTemplates> templates = LoadPageTemplates(run, run.Settings.TplOverview, "Overview", "Overview");
  if (!templates) return false;
  const TStringList &page = templates->Page, &lines = templates->Lines;
  (void)lines[kOverviewLines - 1];  // a short line template fails here, before any writing
  const TOverviewWriter writer(run, facts, lines);
  // Written whenever it is made, also when it shows what it showed: its
  // credit line tells when the last run made it, and the banner of a page
  // gone stale is reckoned from there.
  TAtomicFileWriter out(run.Disk, run.Settings.ConfigsDir + "/overview.htm", false);
  // A line naming {<Licenses>} or {<Trends>} is replaced whole, so any other text on it is lost.
  for (const std::string& t : page) {
    if (t.find("{<Licenses>}") != std::string::npos) {
      out.Append(writer.Licenses());
      continue;
    }
    if (t.find("{<Trends>}") != std::string::npos) {
      out.Append(writer.Trends());
      continue;
    }
    // The stale settings go in before the headline tags, user summaries and signature, in that
    // order.
    std::string line = ReplaceTags(t, {{"{<StaleHours>}", std::to_string(run.Settings.OverviewStaleHours)},
                                       {"{<StaleDays>}", std::to_string(run.Settings.StaleDays)}});
    out.Append(TkvSign(run.Clock, WithUserSummaries(run.Disk, HeadlineTags(std::move(line), facts.Today), run.Settings, ""),
                       run.Credit));
  }
  out.Commit();
  // Only after Commit is the page recorded as produced and counted.
  run.Produced.Add(out.Path());
  ++run.PagesWritten;
  return true;
}
