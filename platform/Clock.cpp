#include "platform/Clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

static std::tm LocalTime(std::time_t t) {
  std::tm tm {};
  localtime_r(&t, &tm);
  return tm;
}

static std::tm Now() { return LocalTime(std::time(nullptr)); }

std::string ShortDateText() {
  const std::tm tm = Now();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
  return buf;
}

std::string LongTimeText() {
  const std::tm tm = Now();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

std::string LogTimestamp() { return ShortDateText() + " " + LongTimeText() + " "; }

std::string FileTimeText(int64_t sec, int64_t nsec) {
  const std::tm tm = LocalTime(static_cast<std::time_t>(sec));
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d:%02d.%09lld", tm.tm_mday, tm.tm_mon + 1,
                tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<long long>(nsec));
  return buf;
}

uint64_t TickCountMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
