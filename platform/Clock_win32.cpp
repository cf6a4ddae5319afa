// The clocks of Windows.
#include <windows.h>

#include "platform/Clock.h"

namespace {

TLocalTime FromSystemTime(const SYSTEMTIME& t) { return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond}; }

class TSystemClock final : public IClock {
 public:
  TLocalTime Now() const override {
    SYSTEMTIME t {};
    GetLocalTime(&t);
    return FromSystemTime(t);
  }

  uint64_t MonotonicMs() const override { return GetTickCount64(); }
};

// 100-nanosecond ticks from 1601-01-01 to 1970-01-01.
constexpr int64_t kEpochTicks = 116444736000000000LL;

}  // namespace

const IClock& RealClock() {
  static const TSystemClock clock;
  return clock;
}

// The time zone's rules for that date (summer time included), not today's
// offset.
TLocalTime LocalTimeOf(int64_t sec) {
  const uint64_t ticks = static_cast<uint64_t>(sec * 10000000 + kEpochTicks);
  FILETIME ft {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME utc {}, local {};
  if (!FileTimeToSystemTime(&ft, &utc)) return {};
  if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) local = utc;
  return FromSystemTime(local);
}
