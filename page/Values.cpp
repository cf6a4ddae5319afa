#include "page/Values.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "storage/Errors.h"
#include "storage/kvStrUtils.h"

namespace {

// Band edges of the marks: 25 is the bad threshold, 40 the good one.
constexpr int kMarkLow = 25;
constexpr int kMarkHigh = 40;

// The mark as a whole number of any size: the clock of a many-processor text
// can pass the 32-bit range.
int64_t RoundedMark(int64_t value, int64_t bad, int64_t good) {
  const bool belowBad = value <= bad;
  const int64_t scale = belowBad ? kMarkLow : kMarkHigh;
  const int64_t divisor = belowBad ? bad : good;
  if (divisor == 0) throw EZeroDivide();
  // nearbyint under the default rounding mode sends halves to the even
  // neighbour (12.5 -> 12, 13.5 -> 14).
  const double mark = std::nearbyint(static_cast<double>(scale * value) / static_cast<double>(divisor));
  constexpr double kMax = static_cast<double>(std::numeric_limits<int64_t>::max() / 2);
  if (mark > kMax) return static_cast<int64_t>(kMax);
  if (mark < -kMax) return static_cast<int64_t>(-kMax);
  return static_cast<int64_t>(mark);
}

const std::string& BandColor(const TSettings& s, int64_t mark, int64_t low, int64_t high) {
  if (mark < low) return s.Color2;
  if (mark < high) return s.Color3;
  if (mark < 2 * high - low) return s.Color4;
  return s.Color5;
}

// A processor text "N" + "x " at its 1st to 3rd character names N
// processors; more than one counts three quarters of the clock each.
int64_t EffectiveClock(int64_t clock, const std::string& cpuText) {
  const size_t x = Pos("x ", cpuText);
  if (x < 1 || x > 3) return clock;
  const int32_t count = StrToIntDef(cpuText.substr(0, x - 1), 1);
  if (count <= 1) return clock;
  return static_cast<int64_t>(std::trunc(static_cast<double>(clock) * count * 0.75));
}

// Sum of weighted marks and of weights over the components that are known.
struct TScoreSum {
  double sum = 0;
  double weights = 0;
};

std::string RateComponent(const TSettings& s, int64_t value, int bad, int good, int weight, TScoreSum& score) {
  if (value <= 0) return s.DefColor;
  const int64_t mark = RoundedMark(value, bad, good);
  score.sum += static_cast<double>(mark) * weight;
  score.weights += weight;
  return BandColor(s, mark, kMarkLow, kMarkHigh);
}

std::string ScoreImage(double truncatedAverage) {
  struct TBand {
    double upTo;
    const char* image;
  };
  static constexpr std::array<TBand, 7> kBands{{
      {0, "0"}, {25, "1"}, {29, "2"}, {35, "3"}, {39, "4"}, {45, "5"}, {54, "6"}}};
  for (const auto& band : kBands) {
    if (truncatedAverage <= band.upTo) return band.image;
  }
  return "7";
}

// printf of one number with the given precision; the decimal separator comes
// from the C library's numeric locale.
std::string PrintNumber(const char* format, int precision, double value) {
  const int size = std::snprintf(nullptr, 0, format, precision, value);
  if (size < 0) return {};
  std::string text(static_cast<size_t>(size) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, precision, value);
  text.resize(static_cast<size_t>(size));
  return text;
}

// General floating-point text with up to 15 significant digits. printf's %g
// writes numbers below 0.0001 with an exponent ("5e-05", whose first four
// characters "5e-0" would read as a score of five); these are written in
// full instead, with the same digits and no trailing zeros. Numbers of 10^15
// and more keep the exponent, as the general format has it.
std::string GeneralNumberText(double value) {
  constexpr int kDigits = 15;
  const std::string general = PrintNumber("%.*g", kDigits, value);
  const size_t e = general.find('e');
  if (e == std::string::npos || std::fabs(value) >= 1) return general;
  const int exponent = std::atoi(general.c_str() + e + 1);
  std::string fixed = PrintNumber("%.*f", kDigits - 1 - exponent, value);
  while (!fixed.empty() && fixed.back() == '0') fixed.pop_back();  // a digit other than 0 stays
  return fixed;
}

// The average / 10 as general floating-point text; only the first four
// characters are shown.
std::string ScoreText(double average) { return GeneralNumberText(average / 10.0).substr(0, 4); }

// Upper bounds of the memory classes: 128, 256, then steps of 256 below
// 1000, of 512 below 3000 and of 1024 after, while below 97000.
const std::vector<int>& MemoryClassBounds() {
  static const std::vector<int> bounds = [] {
    std::vector<int> b{128};
    int bound = 256;
    while (bound < 97000) {
      b.push_back(bound);
      bound += bound < 1000 ? 256 : bound < 3000 ? 512 : 1024;
    }
    return b;
  }();
  return bounds;
}

}  // namespace

int FirstNumber(const std::string& text) {
  const std::string trimmed = Trim(text);
  if (trimmed.empty()) return 0;
  return StrToIntDef(StrBefore(trimmed, ' '), 0);
}

int PerfMark(int value, int bad, int good) {
  const int64_t mark = RoundedMark(value, bad, good);
  if (mark > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (mark < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(mark);
}

std::string MarkColor(const TSettings& settings, int mark, int low, int high) {
  return BandColor(settings, mark, low, high);
}

TPerformanceMarks PerformanceMarks(const TSettings& settings, const std::string& clockText,
                                   const std::string& memoryText, const std::string& diskText,
                                   const std::string& cpuText) {
  TPerformanceMarks marks;
  TScoreSum score;
  const int64_t clock = EffectiveClock(FirstNumber(clockText), cpuText);
  marks.CPUcolor = RateComponent(settings, clock, settings.CPUbad, settings.CPUgood, settings.CPUm, score);
  marks.MEMcolor =
      RateComponent(settings, FirstNumber(memoryText), settings.RAMbad, settings.RAMgood, settings.RAMm, score);
  marks.HDDcolor =
      RateComponent(settings, FirstNumber(diskText), settings.HDDbad, settings.HDDgood, settings.HDDm, score);

  marks.ScoreImg = "0";
  if (score.weights <= 0) return marks;
  const double average = score.sum / score.weights;
  const double truncated = std::trunc(average);
  marks.ScoreTxt = truncated > 54 ? "5+" : ScoreText(average);
  marks.ScoreImg = ScoreImage(truncated);
  return marks;
}

std::string MemoryClass(const std::string& memoryText) {
  // Compared as texts of at least five characters, as the list pages sort
  // them; a value equal to a bound belongs to the next class.
  const std::string memory = PadLeft(memoryText, 5);
  const std::vector<int>& bounds = MemoryClassBounds();
  for (size_t n = 0; n < bounds.size(); ++n) {
    const std::string bound = std::to_string(bounds[n]);
    if (PadLeft(bound, 5) > memory) {
      return (n < 10 ? "0" : "") + std::to_string(n) + " " + bound + " Mb";
    }
  }
  return "9> 16 Mb";
}

TDottedGroups SplitAtDots(const std::string& text, size_t keptGroups) {
  TDottedGroups parts;
  std::string_view rest = text;
  for (;;) {
    const size_t dot = rest.find('.');
    if (dot == std::string_view::npos) break;
    if (parts.groups.size() < keptGroups) parts.groups.emplace_back(rest.substr(0, dot));
    rest = rest.substr(dot + 1, kRestLimit);
  }
  parts.tail = std::string(rest);
  return parts;
}

std::string DateKey(const std::string& dateText) {
  const TDottedGroups parts = SplitAtDots(dateText, 2);
  const auto group = [&](size_t i) { return i < parts.groups.size() ? PadLeft(parts.groups[i], 2) : std::string(); };
  return parts.tail + "." + group(1) + "." + group(0);
}

std::string OemFilter(const std::string& text) {
  static constexpr std::array<const char*, 4> kPlaceholders{
      "TO BE FILLED BY O.E.M.", "SYSTEM MANUFACTURER", "SYSTEM SERIAL NUMBER", "000000-000"};
  const std::string key = UpperCaseAscii(Trim(text));
  for (const char* placeholder : kPlaceholders) {
    if (StartsWith(key, placeholder)) return " ";
  }
  return text;
}

namespace {

// The digits at text[pos..] as a number (at most `most` of them); false
// without any.
bool DigitsAt(const std::string& text, size_t& pos, size_t most, int& value) {
  const size_t start = pos;
  value = 0;
  while (pos < text.size() && pos - start < most && text[pos] >= '0' && text[pos] <= '9')
    value = value * 10 + (text[pos++] - '0');
  return pos > start;
}

bool CharAt(const std::string& text, size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

bool ParseRecordDate(const std::string& text, TRecordDate& d) {
  d = TRecordDate();
  size_t pos = 0;
  if (!DigitsAt(text, pos, 2, d.Day) || !CharAt(text, pos, '.') || !DigitsAt(text, pos, 2, d.Month) ||
      !CharAt(text, pos, '.') || !DigitsAt(text, pos, 4, d.Year))
    return false;
  if (d.Year < 1900 || d.Month < 1 || d.Month > 12 || d.Day < 1 || d.Day > DaysInMonth(d.Year, d.Month)) return false;
  if (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') return false;  // a year of five digits
  d.Exact = pos == text.size();
  if (d.Exact || text[pos] != ' ') return true;
  size_t at = pos + 1;
  TRecordDate timed = d;
  if (DigitsAt(text, at, 2, timed.Hour) && CharAt(text, at, ':') && DigitsAt(text, at, 2, timed.Minute) &&
      (at == text.size() || (CharAt(text, at, ':') && DigitsAt(text, at, 2, timed.Second))) && at == text.size() &&
      timed.Hour < 24 && timed.Minute < 60 && timed.Second < 60) {
    timed.HasTime = timed.Exact = true;
    d = timed;
  }
  return true;
}

std::string IsoDate(const TRecordDate& d) {
  char text[32];
  if (d.HasTime)
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", d.Year, d.Month, d.Day, d.Hour, d.Minute,
                  d.Second);
  else
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.Year, d.Month, d.Day);
  return text;
}
