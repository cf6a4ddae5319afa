#pragma once
// Value routines of the computer page: numbers, performance marks and their
// colours, the overall score, memory classes, sortable dates and the filter
// for firmware placeholder texts.
#include <string>
#include <vector>

#include "storage/Settings.h"

struct TPerformanceMarks {
  std::string CPUcolor, MEMcolor, HDDcolor, ScoreImg, ScoreTxt;
};

// The first blank-separated word of the trimmed text as a whole number; 0
// when it does not convert.
int FirstNumber(const std::string& text);
// 25 at bad, 40 at good, linear in between and beyond; rounded half to even.
// Throws EZeroDivide for a zero threshold that is used.
int PerfMark(int value, int bad, int good);
std::string MarkColor(const TSettings& settings, int mark, int low, int high);
TPerformanceMarks PerformanceMarks(const TSettings& settings, const std::string& clockText,
                                   const std::string& memoryText, const std::string& diskText,
                                   const std::string& cpuText);
std::string MemoryClass(const std::string& memoryText);
std::string DateKey(const std::string& dateText);
std::string OemFilter(const std::string& text);

// A record date as the collector writes it: "d.m.yyyy", perhaps followed by
// a blank and a time "h:mm" or "h:mm:ss".
struct TRecordDate {
  int Year = 0, Month = 0, Day = 0;
  bool HasTime = false;
  int Hour = 0, Minute = 0, Second = 0;
  bool Exact = false;  // nothing else follows the date (and time)
};
// False when the text does not begin with a real date (a day the month has,
// a year from 1900 to 9999).
bool ParseRecordDate(const std::string& text, TRecordDate& date);
// "yyyy-mm-dd", or "yyyy-mm-ddThh:mm:ss" with a time: ISO 8601.
std::string IsoDate(const TRecordDate& date);

// A dotted text cut at every ".": the pieces before the last "." (only the
// first keptGroups of them are kept) and the tail after it (the whole text
// when it has no "."). After each "." at most 555 characters are kept.
struct TDottedGroups {
  std::vector<std::string> groups;
  std::string tail;
};
TDottedGroups SplitAtDots(const std::string& text, size_t keptGroups);
