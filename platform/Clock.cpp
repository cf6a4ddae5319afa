#include "platform/Clock.h"

#include <cstdio>

namespace {

std::string DateText(const TLocalTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", t.day, t.month, t.year);
  return buf;
}

std::string TimeText(const TLocalTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  return buf;
}

}  // namespace

std::string ShortDateText(const IClock& clock) { return DateText(clock.Now()); }

std::string LongTimeText(const IClock& clock) { return TimeText(clock.Now()); }

// One reading of the clock for both parts, so a text made at midnight never
// joins one day's date with the next day's time.
std::string DateTimeText(const IClock& clock) {
  const TLocalTime now = clock.Now();
  return DateText(now) + " " + TimeText(now);
}

std::string LogTimestamp(const IClock& clock) { return DateTimeText(clock) + " "; }

std::string FileTimeText(int64_t sec, int64_t nsec) {
  const TLocalTime t = LocalTimeOf(sec);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d:%02d.%09lld", t.day, t.month, t.year, t.hour, t.minute,
                t.second, static_cast<long long>(nsec));
  return buf;
}

uint64_t TickCountMs(const IClock& clock) { return clock.MonotonicMs(); }
