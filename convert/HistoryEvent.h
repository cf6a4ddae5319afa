#pragma once
// One change of a computer that history found: what the database keeps and
// the pages show.
#include <cstdint>
#include <string>

struct THistoryEvent {
  std::string Computer;  // the report's file name
  std::string OldDate, NewDate;  // the record dates of the two reports
  std::string Kind;      // a key of kEventKinds ("software+", "memory" ...)
  std::string Subject;   // the title, the disk, the disk and attribute; "" for the rest
  std::string OldValue, NewValue;
  int64_t Seen = 0;      // when the run found it, seconds since the epoch
};
