// The clocks of a POSIX system.
#include <chrono>
#include <ctime>

#include "platform/Clock.h"

namespace {

class TSystemClock final : public IClock {
 public:
  TLocalTime Now() const override { return LocalTimeOf(std::time(nullptr)); }

  uint64_t MonotonicMs() const override {
    using namespace std::chrono;
    // steady_clock never goes back, unlike the wall clock that Now reads, so differences of two
    // readings are durations.
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
};

}  // namespace

const IClock& RealClock() {
  // The local static is built once, on the first call; the clock holds no state, so one shared
  // instance serves every caller.
  static const TSystemClock clock;
  return clock;
}

TLocalTime LocalTimeOf(int64_t sec) {
  const std::time_t t = static_cast<std::time_t>(sec);
  std::tm tm {};
  localtime_r(&t, &tm);
  // struct tm counts years from 1900 and months from 0, hence the offsets: tm_year 100 and tm_mon
  // 0 give year 2000, month 1.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}
