#pragma once
// The clock behind a small interface, so that a test can fix the time the
// program shows (log lines, page signatures), and local date and time texts.
#include <cstdint>
#include <string>

struct TLocalTime {
  int year = 2000;
  int month = 1;  // 1..12
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

class IClock {
 public:
  virtual ~IClock() = default;
  // The local date and time now.
  virtual TLocalTime Now() const = 0;
  // Milliseconds from a monotonic clock.
  virtual uint64_t MonotonicMs() const = 0;
};

// Days from 1 January 1970 to a date of the proleptic Gregorian calendar, as
// the C++ chrono library counts them (negative before 1970).
long long DaysFromCivil(long long year, unsigned month, unsigned day);
// Seconds from 1 January 1970 to a local time counted as if it were UTC: for
// differences of days between local times, not for an instant.
int64_t LocalSeconds(const TLocalTime& t);

// The system's clocks. It keeps no state, so any thread may use it.
const IClock& RealClock();
// The local date and time of a moment given in seconds since the epoch.
TLocalTime LocalTimeOf(int64_t sec);

// A clock that shows what it is told, for tests.
class TFixedClock final : public IClock {
 public:
  explicit TFixedClock(TLocalTime now = {}, uint64_t monotonicMs = 0) : now_(now), ms_(monotonicMs) {}
  TLocalTime Now() const override { return now_; }
  uint64_t MonotonicMs() const override { return ms_; }
  void Set(TLocalTime now) { now_ = now; }
  void AdvanceMs(uint64_t ms) { ms_ += ms; }

 private:
  TLocalTime now_;
  uint64_t ms_;
};

// "dd.mm.yyyy" of today (the short date format of this program).
std::string ShortDateText(const IClock& clock);
// "hh:mm:ss" of now, 24-hour clock.
std::string LongTimeText(const IClock& clock);
// "dd.mm.yyyy hh:mm:ss" of now, from one reading of the clock.
std::string DateTimeText(const IClock& clock);
// "dd.mm.yyyy hh:mm:ss " of now: the log's timestamp, with its trailing blank.
std::string LogTimestamp(const IClock& clock);
// A file's last-write time in local time with nanoseconds,
// "dd.mm.yyyy hh:mm:ss.nnnnnnnnn": equal texts for equal times only.
std::string FileTimeText(int64_t sec, int64_t nsec);
// Milliseconds from a monotonic clock.
uint64_t TickCountMs(const IClock& clock);
