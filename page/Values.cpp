// Placeholder until the value routines land.
#include "page/Values.h"

int FirstNumber(const std::string&) { return 0; }
int PerfMark(int, int, int) { return 0; }
std::string MarkColor(const TSettings& s, int, int, int) { return s.DefColor; }
TPerformanceMarks PerformanceMarks(const TSettings& s, const std::string&, const std::string&, const std::string&,
                                   const std::string&) {
  return {s.DefColor, s.DefColor, s.DefColor, "0", ""};
}
std::string MemoryClass(const std::string&) { return "9> 16 Mb"; }
std::string DateKey(const std::string& d) { return d + ".."; }
std::string OemFilter(const std::string& t) { return t; }
