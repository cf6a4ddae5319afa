#include <gtest/gtest.h>

#include <cstdio>

#include "platform/Clock.h"

namespace {

// The report scan's file times, compared with the printf form they are kept
// in by every earlier state file.
TEST(ClockTest, FileTimeTextKeepsItsFormat) {
  const struct {
    int64_t Sec, Nsec;
  } cases[] = {{0, 0}, {1765843200, 5}, {1765929599, 999999999}, {951782400, 123456789}, {4102444799, 100}};
  for (const auto& c : cases) {
    const TLocalTime t = LocalTimeOf(c.Sec);
    char expected[64];
    std::snprintf(expected, sizeof expected, "%02d.%02d.%04d %02d:%02d:%02d.%09lld", t.day, t.month, t.year, t.hour,
                  t.minute, t.second, static_cast<long long>(c.Nsec));
    EXPECT_EQ(FileTimeText(c.Sec, c.Nsec), expected) << c.Sec;
  }
}

}  // namespace
