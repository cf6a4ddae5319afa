// Licences and watch lists: which titles a pattern takes, which computers
// count against a licence or a watch list, and what the catalog, the health
// page and the overview's counts make of them.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "convert/FleetCounts.h"
#include "convert/HealthPage.h"
#include "convert/Licenses.h"
#include "convert/TitlePatterns.h"
#include "convert/WatchLists.h"
#include "template/Primitives.h"

namespace {

// A fleet as the pass leaves its lists: computers in file order, each with
// its software titles as its page lists them.
TRunLists Fleet(const std::vector<std::pair<std::string, std::vector<std::string>>>& computers) {
  // Adds one computer per pair in the given order, so a computer's index in lists.Computers is its
  // position here.
  TRunLists lists;
  for (const auto& [name, titles] : computers) {
    TComputerFacts c;
    // Name and file are the same string; the page is the name plus ".htm".
    c.Name = c.File = name;
    c.Page = name + ".htm";
    c.Programs = titles;
    lists.AddComputer(std::move(c));
  }
  return lists;
}

// Owners hold computer indices; this maps them to names for readable comparisons.
std::vector<std::string> Names(const TRunLists& lists, const std::vector<TPatternOwners::TOwner>& owners) {
  std::vector<std::string> names;
  for (const auto& o : owners) names.push_back(lists.Computers[o.Computer].Name);
  return names;
}

// "*" matches any run of characters, including none, and letters compare without case,
// windows-1251 Cyrillic included. Without a star the pattern must match the whole title, so an
// empty pattern matches only an empty title.
TEST(TitlePatternTest, StarStandsForAnyRunAndLetterCaseIsIgnored) {
  struct TCase {
    std::string Pattern, Title;
    bool Matches;
  };
  const std::string office = "\xCE\xF4\xE8\xF1", officeCaps = "\xCE\xD4\xC8\xD1";  // "Офис", "ОФИС" in windows-1251
  const std::vector<TCase> cases = {
      {"7-Zip*", "7-Zip 9.20", true},
      {"7-zip*", "7-ZIP 19.00 (x64)", true},
      {"7-Zip*", "The 7-Zip", false},
      {"*Firefox*", "Mozilla Firefox 3.6.13", true},
      {"Firefox", "Mozilla Firefox", false},  // no star: the whole title
      {"Mozilla Firefox", "mozilla firefox", true},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXcYYb", false},
      {"*a", "aaab", false},
      {"*ab", "aabab", true},  // the star goes back to try a later start
      {"**", "", true},
      {"", "", true},
      {"", "x", false},
      {office + "*", officeCaps + " 2007", true},
      {"Tom & *", "Tom & Jerry <1>", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Pattern + " / " + c.Title);
    EXPECT_EQ(TTitlePattern(c.Pattern).Matches(c.Title), c.Matches);
  }
  // SplitPatterns trims pieces, drops empty ones, and drops a repeat that differs only in case,
  // keeping the first.
  EXPECT_EQ(SplitPatterns(" Kaspersky* ; ;7-Zip*;kaspersky*;"), (std::vector<std::string>{"Kaspersky*", "7-Zip*"}));
  EXPECT_TRUE(SplitPatterns(" ; ").empty());
}

TEST(LicenseTest, AComputerCountsOnceAgainstEachLicenceThatCoversATitleOfIt) {
  // pc1 has two 7-Zip titles and a "Tom & Jerry" title, pc2 a 7-Zip title in capitals, and pc4 no
  // titles.
  const TRunLists lists = Fleet({{"pc1", {"7-Zip 9.20", "7-Zip 19.00", "Tom & Jerry"}},
                                 {"pc2", {"7-ZIP 19.00"}},
                                 {"pc3", {"Office 2007"}},
                                 {"pc4", {}}});
  TSettings settings;
  // A valid line is PATTERN=SEATS with a number after "=", and a leading space is allowed. The ";"
  // line is skipped without a problem line, and so is the repeated pattern that differs only in
  // case.
  settings.Licenses = TStringList(
      {"7-Zip*=1", "Office*= 5", "NoSuch*=2", "; a note", "junk", "=3", "Paint=many", "7-zip*=9", "Tom & *=1"});
  const TLicenseBook book(settings, lists);
  ASSERT_EQ(book.Uses().size(), 4u);  // the second 7-Zip line counts no more
  const TLicenseUse& zip = book.Uses()[0];
  // pc1 counts once, although two of its titles match.
  EXPECT_EQ(Names(lists, zip.Owners), (std::vector<std::string>{"pc1", "pc2"}));
  EXPECT_TRUE(zip.Over());
  // Two installed against one seat is over by 1.
  EXPECT_EQ(zip.OverBy(), 1);
  EXPECT_EQ(book.Uses()[1].Installed(), 1);
  EXPECT_FALSE(book.Uses()[1].Over());
  // NoSuch* matches nothing but still has a use entry, with 0 installed.
  EXPECT_EQ(book.Uses()[2].Installed(), 0);
  // Only the 7-Zip licence exceeds its seats.
  EXPECT_EQ(book.OverUsed(), 1u);
  EXPECT_EQ(book.Problems(), (std::vector<std::string>{
                                 "[LICENSES] line \"junk\" is no PATTERN=SEATS; it is left out",
                                 "[LICENSES] line \"=3\" is no PATTERN=SEATS; it is left out",
                                 "[LICENSES] line \"Paint=many\" is no PATTERN=SEATS; it is left out"}));

  // What the catalog shows beside a title, the title as the lists carry it.
  EXPECT_EQ(book.TextOf("7-zip 9.20"), " <span class=\"lic over\">licence 7-Zip*: 2 installed, 1 owned, 1 over</span>");
  // Within its seats, the span has no "over" class and no over count.
  EXPECT_EQ(book.TextOf("Office 2007"), " <span class=\"lic\">licence Office*: 1 installed, 5 owned</span>");
  // The title is passed escaped, and the pattern shown in the text is escaped too ("&amp;").
  EXPECT_EQ(book.TextOf(EscapeRaw("Tom & Jerry")),
            " <span class=\"lic\">licence Tom &amp; *: 1 installed, 1 owned</span>");
  // A title that no licence covers gives an empty text.
  EXPECT_EQ(book.TextOf("Paint"), "");

  // The health page's findings of each computer.
  THealthFindings health;
  health.Licenses = book.Uses();
  // Findings are grouped by computer index, sized to the fleet.
  const THealthFindings::TPerComputer per = health.ByComputer(lists.Computers.size());
  ASSERT_EQ(per[1].size(), 1u);
  // pc2, at index 1, gets one finding for the over-used licence; its text leaves out the over
  // count.
  EXPECT_EQ(per[1][0], (std::pair<std::string, std::string>{"licence", "licence 7-Zip*: 2 installed, 1 owned"}));
  // pc3's only licence, Office*, is within its seats and gives no finding.
  EXPECT_TRUE(per[2].empty());
}

TEST(WatchListTest, RequiredAndForbiddenSoftwareByComputer) {
  const TRunLists lists = Fleet({{"pc1", {"7-Zip 9.20", "Kaspersky Endpoint 11"}},
                                 {"pc2", {"Office 2007", "Mozilla Firefox 3.6", "mozilla firefox 4"}},
                                 {"pc3", {}}});
  TSettings settings;
  settings.WatchRequired = "Kaspersky*;7-Zip*";
  settings.WatchForbidden = "*Firefox*; Office 2007";
  // Missing lists each computer lacking a required pattern, with the patterns it lacks. Forbidden
  // lists each computer holding a forbidden title, with one title per pattern: the first one that
  // matches.
  const TWatchFindings found = FindWatchFindings(settings, lists);

  ASSERT_EQ(found.Missing.size(), 2u);
  // pc1 has both required patterns, so the first computer listed is pc2, at index 1.
  EXPECT_EQ(found.Missing[0].Computer, 1u);
  EXPECT_EQ(found.Missing[0].Patterns, (std::vector<std::string>{"Kaspersky*", "7-Zip*"}));
  EXPECT_EQ(found.Missing[1].Computer, 2u);  // a computer that reported no software lacks it all

  ASSERT_EQ(found.Forbidden.size(), 1u);
  EXPECT_EQ(found.Forbidden[0].Computer, 1u);
  EXPECT_EQ(found.Forbidden[0].Patterns, (std::vector<std::string>{"*Firefox*", "Office 2007"}));
  EXPECT_EQ(found.Forbidden[0].Titles, (std::vector<std::string>{"Mozilla Firefox 3.6", "Office 2007"}));

  const std::vector<std::pair<std::string, size_t>> installs = {
      {"Kaspersky*", 1}, {"7-Zip*", 1}, {"*Firefox*", 1}, {"Office 2007", 1}};
  // Installs counts, per pattern, the computers with a matching title, required patterns first and
  // then forbidden ones. pc2's two Firefox titles count once.
  EXPECT_EQ(found.Installs, installs);
  // With no patterns there are no counts.
  EXPECT_TRUE(FindWatchFindings(TSettings{}, lists).Installs.empty());
}

// OsFamily finds the family regardless of case ("WINDOWS 7"). It puts any server edition under
// "Windows Server", a bare "Windows" under "Windows (other)" and a blank title under "unknown".
TEST(FleetCountsTest, SystemsAndMemoryFallIntoFewClasses) {
  const std::vector<std::pair<std::string, std::string>> systems = {
      {"Windows XP Professional", "Windows XP"},
      {"Microsoft Windows 10 Pro", "Windows 10"},
      {"Windows 11 Enterprise", "Windows 11"},
      {"Windows 8.1 Pro", "Windows 8"},
      {"Windows 2003 Server Standard Edition", "Windows Server"},
      {"Windows Server 2019 Datacenter", "Windows Server"},
      {"Windows 98 Second Edition", "Windows 9x"},
      {"WINDOWS 7 Ultimate", "Windows 7"},
      {"Windows", "Windows (other)"},
      {"Ubuntu 22.04 LTS", "Linux"},
      {"Mac OS X 10.6", "macOS"},
      {"OS/2 Warp", "other"},
      {"  ", "unknown"},
  };
  for (const auto& [os, family] : systems) EXPECT_EQ(OsFamily(os), family) << os;
  // Sizes are in megabytes: 1023 is under 1 GB and 1024 starts "1 to 2 GB". Zero, text and an
  // empty value give "unknown".
  const std::vector<std::pair<std::string, std::string>> sizes = {
      {"512", "under 1 GB"}, {"1023", "under 1 GB"}, {"1024", "1 to 2 GB"}, {"4096", "4 to 8 GB"},
      {"16384", "16 GB and more"}, {"0", "unknown"}, {"lots", "unknown"}, {"", "unknown"}};
  for (const auto& [mb, size] : sizes) EXPECT_EQ(MemoryClassOf(mb), size) << mb;
}

// CountFleet merges the computers' facts and the health findings into one day's named counts.
TEST(FleetCountsTest, TheDaysCountsAreTheHealthPagesAndTheFleets) {
  TSettings settings;
  settings.StaleDays = 30;
  std::vector<TComputerFacts> computers(3);
  computers[0].RecordDate = "16.12.2026";
  computers[0].OS = "Windows 10 Pro";
  computers[0].Memory = "8192";
  computers[1].RecordDate = "16.11.2026";  // exactly StaleDays old: still reporting
  computers[1].OS = "Windows XP Professional";
  computers[1].Memory = "512";
  computers[2].RecordDate = "1.1.2020";
  computers[2].OS = "Windows 10 Home";
  // 8000 megabytes is below 8192, so this computer falls in "4 to 8 GB", while the first one falls
  // in "8 to 16 GB".
  computers[2].Memory = "8000";
  const TLocalTime today{2026, 12, 16};
  // The one extra file passed here is what the "skipped" count of 1 comes from.
  THealthFindings health = FindHealth(settings, computers, {{"notes", "not a report", true}}, today);
  TLicenseUse zip;  // no seats, one computer
  zip.License.Pattern = "7-Zip*";
  // One owner and no seats make this licence over-used, giving "overused" 1 and "licence:7-Zip*"
  // 1.
  zip.Owners.push_back({0, 0});
  health.Licenses.push_back(zip);
  // Watch counts are taken as given, so "watch:*Firefox*" reads back 2.
  health.Watch.Installs = {{"*Firefox*", 2}};
  const TDayCounts counts = CountFleet(settings, computers, health, today);
  // The day is written as year-month-day.
  EXPECT_EQ(counts.Day, "2026-12-16");
  const std::vector<std::pair<std::string, long long>> expected = {
      {"computers", 3}, {"reporting", 2},  {"stale", 1},          {"skipped", 1},          {"overused", 1},
      {"forbidden", 0}, {"os:Windows 10", 2}, {"os:Windows XP", 1}, {"memory:8 to 16 GB", 1}, {"memory:4 to 8 GB", 1},
      {"memory:under 1 GB", 1}, {"licence:7-Zip*", 1}, {"watch:*Firefox*", 2}};
  // Each key is reported beside a failure; the prefixes os:, memory:, licence: and watch: separate
  // the kinds.
  for (const auto& [key, value] : expected) EXPECT_EQ(counts.Of(key), value) << key;
}

}  // namespace
