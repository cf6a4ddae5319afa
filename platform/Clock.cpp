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

long long DaysFromCivil(long long year, unsigned month, unsigned day) {
  year -= month <= 2;
  const long long era = (year >= 0 ? year : year - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(year - era * 400);
  const unsigned doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

int64_t LocalSeconds(const TLocalTime& t) {
  const long long days = DaysFromCivil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day));
  return days * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

std::string ShortDateText(const IClock& clock) { return DateText(clock.Now()); }

std::string LongTimeText(const IClock& clock) { return TimeText(clock.Now()); }

// One reading of the clock for both parts, so a text made at midnight never
// joins one day's date with the next day's time.
std::string DateTimeText(const IClock& clock) {
  const TLocalTime now = clock.Now();
  return DateText(now) + " " + TimeText(now);
}

std::string LogTimestamp(const IClock& clock) { return DateTimeText(clock) + " "; }

namespace {

// value in exactly `digits` decimal digits, the highest ones dropped.
void AppendDigits(std::string& out, long long value, int digits) {
  char buf[20];
  for (int i = digits - 1; i >= 0; --i, value /= 10) buf[i] = static_cast<char>('0' + value % 10);
  out.append(buf, static_cast<size_t>(digits));
}

}  // namespace

// Made for every report on every run: written out by hand, as printf's
// "%02d.%02d.%04d %02d:%02d:%02d.%09lld" of the fields would (a date's fields
// are never negative nor wider than their places).
std::string FileTimeText(int64_t sec, int64_t nsec) {
  const TLocalTime t = LocalTimeOf(sec);
  if (t.year < 0 || t.year > 9999 || nsec < 0 || nsec > 999999999) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d:%02d.%09lld", t.day, t.month, t.year, t.hour, t.minute,
                  t.second, static_cast<long long>(nsec));
    return buf;
  }
  const struct {
    long long value;
    int digits;
    char before;
  } fields[] = {{t.day, 2, 0},    {t.month, 2, '.'},  {t.year, 4, '.'}, {t.hour, 2, ' '},
                {t.minute, 2, ':'}, {t.second, 2, ':'}, {nsec, 9, '.'}};
  std::string out;
  out.reserve(29);
  for (const auto& field : fields) {
    if (field.before) out += field.before;
    AppendDigits(out, field.value, field.digits);
  }
  return out;
}

uint64_t TickCountMs(const IClock& clock) { return clock.MonotonicMs(); }
