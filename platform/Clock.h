#pragma once
// Local date and time texts.
#include <cstdint>
#include <string>

// "dd.mm.yyyy" of today (the short date format of this program).
std::string ShortDateText();
// "hh:mm:ss" of now, 24-hour clock.
std::string LongTimeText();
// "dd.mm.yyyy hh:mm:ss " of now: the log's timestamp, with its trailing blank.
std::string LogTimestamp();
// A file's last-write time in local time with nanoseconds,
// "dd.mm.yyyy hh:mm:ss.nnnnnnnnn": equal texts for equal times only.
std::string FileTimeText(int64_t sec, int64_t nsec);
// Milliseconds from a monotonic clock.
uint64_t TickCountMs();
