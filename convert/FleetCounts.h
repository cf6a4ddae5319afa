#pragma once
// The fleet counted, once a day: what the overview shows at its top and
// the database keeps day by day for the overview's trends. Each count has
// a key: "computers", "reporting" (a record date within StaleDays),
// "stale", "skipped", "smart", "drives", "licences-over", "forbidden",
// "required" (as the health page counts its blocks), "os:FAMILY",
// "memory:CLASS", "licence:PATTERN" and "watch:PATTERN" (computers that
// have a matching title).
#include <map>
#include <string>
#include <vector>

#include "page/ComputerFacts.h"
#include "platform/Clock.h"
#include "storage/Settings.h"

struct TDayCounts {
  std::string Day;  // "yyyy-mm-dd"
  std::map<std::string, long long> Values;

  long long Of(const std::string& key) const {
    const auto found = Values.find(key);
    return found == Values.end() ? 0 : found->second;
  }
};

// "yyyy-mm-dd" of a date.
std::string DayKey(const TLocalTime& t);
// The date of a day counted as DaysFromCivil counts it.
TLocalTime CivilFromDays(long long days);
// The family of an operating system text ("Windows XP Professional" ->
// "Windows XP"), from a fixed list, so that a day has few keys whatever
// the reports say.
const std::string& OsFamily(const std::string& os);
// The class of a memory size in megabytes ("512" -> "under 1 GB").
const std::string& MemoryClassOf(const std::string& memoryMB);
// The families and classes in the order the overview shows them.
const std::vector<std::string>& OsFamilies();
const std::vector<std::string>& MemoryClasses();

struct THealthFindings;
TDayCounts CountFleet(const TSettings& settings, const std::vector<TComputerFacts>& computers,
                      const THealthFindings& health, const TLocalTime& today);
