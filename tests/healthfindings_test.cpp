// What the health page counts as needing a look, at the edges of its
// settings: a record date exactly StaleDays old, a drive exactly at
// LowFreePercent or LowFreeMB, and the sizes a report writes a drive in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/HealthPage.h"

namespace {

TComputerFacts Computer(const std::string& name, const std::string& recordDate, std::vector<std::string> drives = {}) {
  TComputerFacts c;
  c.Name = name;
  c.File = name;
  c.RecordDate = recordDate;
  c.Drives = std::move(drives);
  return c;
}

TEST(HealthFindingsTest, StaleDaysCountFromTheRecordDateToToday) {
  TSettings settings;
  settings.StaleDays = 30;
  const TLocalTime today{2026, 12, 16};
  struct TCase {
    std::string RecordDate;
    bool Stale;
    long long Days;
  };
  const std::vector<TCase> cases = {
      {"16.12.2026", false, 0}, {"16.11.2026", false, 30},  // exactly StaleDays: not yet
      {"15.11.2026", true, 31}, {"1.1.2003", true, 8750},   {"31.02.2026", false, 0},  // no such day
      {"yesterday", false, 0},  {"", false, 0},             {"16.12.2027", false, 0},  // a date to come
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.RecordDate);
    const THealthFindings h = FindHealth(settings, {Computer("pc", c.RecordDate)}, {}, today);
    ASSERT_EQ(h.Stale.size(), c.Stale ? 1u : 0u);
    if (c.Stale) EXPECT_EQ(h.Stale[0].Days, c.Days);
  }
  settings.StaleDays = 1;
  EXPECT_EQ(FindHealth(settings, {Computer("pc", "14.12.2026")}, {}, today).Stale.size(), 1u);
  EXPECT_EQ(FindHealth(settings, {Computer("pc", "15.12.2026")}, {}, today).Stale.size(), 0u);
}

TEST(HealthFindingsTest, ADriveIsNearlyFullBelowEitherLimit) {
  TSettings settings;
  settings.LowFreePercent = 10;
  settings.LowFreeMB = 1024;
  struct TCase {
    std::string Drive;
    bool Low;
  };
  const std::vector<TCase> cases = {
      {"C: NTFS 100 Gb, free 10 Gb", false},      // exactly 10 %: not below
      {"C: NTFS 100 Gb, free 9.9 Gb", true},
      {"C: NTFS 100 Gb, free 9,9 Gb", true},      // a decimal comma
      {"D: FAT32 1.5 Gb, free 1024 Mb", false},   // exactly LowFreeMB, and above 10 %
      {"D: FAT32 1.5 Gb, free 1023 Mb", true},
      {"E: NTFS 2 Tb, free 250 Gb", false},
      {"F: NTFS 20 Gb, free 900000 Kb", true},
      {"A: no size, free 1 Mb", false},           // without both figures nothing is said
      {"C: NTFS 100 Gb", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Drive);
    const THealthFindings h = FindHealth(settings, {Computer("pc", "16.12.2026", {c.Drive})}, {}, {2026, 12, 16});
    EXPECT_EQ(h.LowDrives.size(), c.Low ? 1u : 0u);
  }
}

TEST(HealthFindingsTest, SharedAddressesAndNamesOfDifferentComputers) {
  TSettings settings;
  std::vector<TComputerFacts> computers = {Computer("A", "16.12.2026"), Computer("a", "16.12.2026"),
                                           Computer("B", "16.12.2026"), Computer("C", "16.12.2026")};
  computers[0].Adapters = {{"00E04C123456", ""}};
  computers[1].Adapters = {{"00e04c123456", ""}};  // the same computer's report twice: no clash of addresses
  computers[2].Adapters = {{"00E04C123456", ""}};
  computers[3].Adapters = {{"00E04C654321", ""}};
  const THealthFindings h = FindHealth(settings, computers, {}, {2026, 12, 16});
  ASSERT_EQ(h.SharedMacs.size(), 1u);
  EXPECT_EQ(h.SharedMacs[0].Computers, (std::vector<size_t>{0, 1, 2}));
  ASSERT_EQ(h.SharedNames.size(), 1u);  // names compared without letter case
  EXPECT_EQ(h.SharedNames[0].Computers, (std::vector<size_t>{0, 1}));
}

}  // namespace
