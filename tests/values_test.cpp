/*
 * Checks the value helpers of the pages: FirstNumber, the performance marks, MemoryClass, DateKey
 * and OemFilter. PerfMark scores one value against a bad and a good threshold. It gives 25 * value
 * / bad up to the bad threshold and 40 * value / good above it, rounded half to even.
 * PerformanceMarks applies it to clock, memory and disk and picks a color per mark. It then turns
 * the weighted average of the marks into a score image number and a text of that average over ten.
 * A zero threshold that is actually divided by raises an EVarnoError.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "page/Values.h"
#include "storage/Errors.h"

TEST(FirstNumber, FirstWordAsWholeNumber) {
  struct Case {
    const char* text;
    int number;
  };
  const Case cases[] = {{"  1700 MHz", 1700}, {"256", 256}, {"", 0},       {"   ", 0},
                        {"12abc", 0},         {"abc 12", 0}, {"-5 x", -5}, {"99999999999", 0}};
  // Only a whole first word counts: "12abc" gives 0, and so does 99999999999, which is too large
  // for an int.
  for (const auto& c : cases) EXPECT_EQ(FirstNumber(c.text), c.number) << c.text;
}

TEST(PerfMark, LinearWithKinkRoundedHalfToEven) {
  EXPECT_EQ(PerfMark(0, 300, 700), 0);
  EXPECT_EQ(PerfMark(300, 300, 700), 25);
  EXPECT_EQ(PerfMark(299, 300, 700), 25);  // 24.92
  // 25 * 294 / 300 is exactly 24.5, and half to even rounds it down.
  EXPECT_EQ(PerfMark(294, 300, 700), 24);  // 24.5 goes to the even 24
  EXPECT_EQ(PerfMark(1, 2, 700), 12);      // 12.5 -> 12
  EXPECT_EQ(PerfMark(27, 50, 700), 14);    // 13.5 -> 14
  EXPECT_EQ(PerfMark(700, 300, 700), 40);
  // Above the bad threshold the good one divides: 40 * 1050 / 700 = 60.
  EXPECT_EQ(PerfMark(1050, 300, 700), 60);
}

TEST(PerfMark, ZeroThresholdThatIsUsedThrows) {
  try {
    // 5 is above the bad threshold 1, so 40 * 5 / 0 is attempted and raises EZeroDivide.
    PerfMark(5, 1, 0);
    FAIL() << "no error";
  } catch (const EVarnoError& e) {
    EXPECT_EQ(e.ClassName(), "EZeroDivide");
  }
  EXPECT_EQ(PerfMark(5, 10, 0), 12);  // the good threshold is not used
}

TEST(PerformanceMarks, WorkedExample) {
  const TSettings s;
  const TPerformanceMarks m = PerformanceMarks(s, "1700", "256", "40000", "Intel Pentium 4");
  EXPECT_EQ(m.CPUcolor, s.Color3);  // 28
  EXPECT_EQ(m.MEMcolor, s.Color2);  // 21
  EXPECT_EQ(m.HDDcolor, s.Color2);  // 23
  EXPECT_EQ(m.ScoreImg, "1");       // 457 / 19 = 24.05
  EXPECT_EQ(m.ScoreTxt, "2.40");
}

TEST(PerformanceMarks, MemoryAtAndNearTheBadThreshold) {
  const TSettings s;
  // The memory color follows the rounded mark: 299 gives 24.92, rounded to 25 like 300, while 294
  // gives 24.5, rounded to 24 and one color lower.
  EXPECT_EQ(PerformanceMarks(s, "0", "300", "0", "").MEMcolor, s.Color3);
  EXPECT_EQ(PerformanceMarks(s, "0", "299", "0", "").MEMcolor, s.Color3);
  EXPECT_EQ(PerformanceMarks(s, "0", "294", "0", "").MEMcolor, s.Color2);
}

TEST(PerformanceMarks, ProcessorCountInFrontOfTheText) {
  TSettings s;
  s.CPUbad = 100;
  s.CPUgood = 400;
  // Clock 100 alone: mark 25, score "2.5". Two processors count 150 MHz:
  // 40 * 150 / 400 = 15; twelve count 100 * 12 * 0.75 = 900: mark 90.
  EXPECT_EQ(PerformanceMarks(s, "100", "0", "0", "2x Xeon").ScoreTxt, "1.5");
  // Twelve processors give 100 * 12 * 0.75 = 900 MHz and 40 * 900 / 400 = 90, past the top band,
  // so the text is "5+".
  EXPECT_EQ(PerformanceMarks(s, "100", "0", "0", "12x Xeon").ScoreTxt, "5+");
  // A count of one, three digits, no digits or a non-digit in front leaves the clock as it is.
  for (const char* unchanged : {"1x Xeon", "123x Xeon", "x Xeon", "Dual Xeon", "ax Xeon"}) {
    EXPECT_EQ(PerformanceMarks(s, "100", "0", "0", unchanged).ScoreTxt, "2.5") << unchanged;
  }
}

TEST(PerformanceMarks, AllUnknown) {
  const TSettings s;
  const TPerformanceMarks m = PerformanceMarks(s, "0", "", "none", "");
  EXPECT_EQ(m.CPUcolor, s.DefColor);
  EXPECT_EQ(m.MEMcolor, s.DefColor);
  EXPECT_EQ(m.HDDcolor, s.DefColor);
  EXPECT_EQ(m.ScoreImg, "0");
  EXPECT_EQ(m.ScoreTxt, "");
}

TEST(PerformanceMarks, ScoreAtTheTopBands) {
  TSettings s;
  // Memory alone: 40 * 963 / 700 = 55.03 -> mark 55, average 55.
  TPerformanceMarks m = PerformanceMarks(s, "0", "963", "0", "");
  EXPECT_EQ(m.MEMcolor, s.Color5);
  EXPECT_EQ(m.ScoreTxt, "5+");
  // An average of 55 or more gives image 7 and text "5+"; 54.9 just below it stays at image 6 with
  // "5.49".
  EXPECT_EQ(m.ScoreImg, "7");
  // Processor mark 55 (3300 MHz) weighing 9, memory mark 54 (945 MB)
  // weighing 1: average 54.9.
  s.CPUm = 9;
  s.RAMm = 1;
  m = PerformanceMarks(s, "3300", "945", "0", "");
  EXPECT_EQ(m.ScoreImg, "6");
  EXPECT_EQ(m.ScoreTxt, "5.49");
}

TEST(PerformanceMarks, ScoreImageBands) {
  TSettings s;
  s.RAMbad = 25;
  s.RAMgood = 40;  // memory alone: the mark is the memory value
  struct Case {
    const char* memory;
    const char* image;
  };
  // With RAMbad 25 and RAMgood 40 the mark equals the memory value, so the cases sit on band
  // edges. 25 and below is 1, 26 to 29 is 2, 30 to 35 is 3, 36 to 39 is 4, 40 to 45 is 5 and 46 to
  // 54 is 6.
  const Case cases[] = {{"1", "1"},  {"25", "1"}, {"26", "2"}, {"29", "2"}, {"30", "3"}, {"35", "3"},
                        {"36", "4"}, {"39", "4"}, {"40", "5"}, {"45", "5"}, {"46", "6"}, {"54", "6"}};
  for (const auto& c : cases) EXPECT_EQ(PerformanceMarks(s, "0", c.memory, "0", "").ScoreImg, c.image) << c.memory;
  // Mark 40 over ten is 4, written without decimals.
  EXPECT_EQ(PerformanceMarks(s, "0", "40", "0", "").ScoreTxt, "4");
}

TEST(PerformanceMarks, ScoreTextIsTheAverageOverTenInItsFirstFourCharacters) {
  // Memory marks its own value; a disk of 1 MB marks 0 but adds its weight,
  // which pulls the average down to small numbers.
  struct Case {
    const char* memory;
    int memoryWeight;
    int diskWeight;
    const char* text;
  };
  const Case cases[] = {
      {"33", 1, 2, "1.1"},        // 11
      {"1", 1, 1, "0.05"},        // 0.5
      {"1", 1, 2, "0.03"},        // 0.333...
      {"1", 1, 199, "0.00"},      // 0.005
      {"1", 1, 1999, "0.00"},     // 0.0005: no exponent ("5e-05")
      {"7", 1, 99999, "0.00"},    // 0.00007
      {"1", 1, 199999, "0.00"},   // 0.000005
      {"1", -1, 2, "-0.1"},       // -1
      {"1", -1, 2001, "-0.0"},    // -0.0005
  };
  for (const auto& c : cases) {
    TSettings s;
    s.RAMbad = 25;
    s.RAMgood = 40;
    s.RAMm = c.memoryWeight;
    s.HDDm = c.diskWeight;
    // The unknown clock adds nothing, and the disk's 0 mark adds only its weight. For example, 33
    // * 1 / (1 + 2) = 11, which over ten is "1.1".
    EXPECT_EQ(PerformanceMarks(s, "0", c.memory, "1", "").ScoreTxt, c.text)
        << c.memory << " x " << c.memoryWeight << ", 0 x " << c.diskWeight;
  }
}

TEST(PerformanceMarks, ZeroGoodThresholdEndsTheRun) {
  TSettings s;
  s.HDDgood = 0;
  // 30000 lies above the disk's bad threshold, where HDDgood is the divisor; 10000 is marked
  // against the bad threshold alone.
  EXPECT_THROW(PerformanceMarks(s, "0", "0", "30000", ""), EVarnoError);
  EXPECT_NO_THROW(PerformanceMarks(s, "0", "0", "10000", ""));
}

TEST(PerformanceMarks, DecimalSeparatorOfTheNumericLocale) {
  // The name is copied at once because a later setlocale call may overwrite the buffer it points
  // to.
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  // Either locale name is accepted, and the test is skipped if neither exists.
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE")) {
    GTEST_SKIP() << "no locale with a decimal comma";
  }
  const std::string txt = PerformanceMarks(TSettings(), "1700", "256", "40000", "").ScoreTxt;
  TSettings tiny;  // memory mark 1 against 1999 weights of a 0 mark: 0.0005
  tiny.HDDm = 1999;
  tiny.RAMm = 1;
  const std::string tinyTxt = PerformanceMarks(tiny, "0", "12", "1", "").ScoreTxt;
  // The locale is restored before the checks, so the rest of the suite runs in it whether or not
  // they pass.
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(txt, "2,40");
  // Even the tiny average keeps the comma and two zeros rather than an exponent.
  EXPECT_EQ(tinyTxt, "0,00");
}

TEST(MemoryClass, ClassNumberAndBound) {
  struct Case {
    const char* memory;
    const char* cls;
  };
  const Case cases[] = {
      {"64", "00 128 Mb"},      {"127", "00 128 Mb"},    {"128", "01 256 Mb"},   {"512", "03 768 Mb"},
      {"768", "04 1024 Mb"},    {"1000", "04 1024 Mb"},  {"1024", "05 1536 Mb"}, {"2560", "08 3072 Mb"},
      {"3072", "09 4096 Mb"},   {"4096", "10 5120 Mb"},  {"96255", "99 96256 Mb"}, {"96256", "9> 16 Mb"},
      {"99999", "9> 16 Mb"},    {"100000", "15 10240 Mb"}, {"0", "00 128 Mb"},   {"", "00 128 Mb"},
  };
  // Empty and 0 fall in the lowest class, "00 128 Mb", like every value under 128.
  for (const auto& c : cases) EXPECT_EQ(MemoryClass(c.memory), c.cls) << c.memory;
}

TEST(DateKey, YearMonthDay) {
  struct Case {
    const char* date;
    const char* key;
  };
  const Case cases[] = {
      {"5.3.2004", "2004.03.05"},
      {"15.11.2003", "2003.11.15"},
      {"15.11.2003 10:20:30", "2003 10:20:30.11.15"},
      {"20040305", "20040305.."},
      {"", ".."},
      {"3.2004", "2004..03"},
      {"1.2.3.2004", "2004.02.01"},  // groups after the second are dropped
      {"&nbsp;", "&nbsp;.."},
  };
  // The first group becomes the day and the last the year, and the second is the month only when
  // there are three or more. Day and month are padded to two digits, missing parts stay empty
  // between the dots, and a time stays attached to the year.
  for (const auto& c : cases) EXPECT_EQ(DateKey(c.date), c.key) << c.date;
}

TEST(OemFilter, PlaceholdersBecomeOneBlank) {
  struct Case {
    const char* text;
    const char* result;
  };
  const Case cases[] = {
      {"To Be Filled By O.E.M.", " "},
      {"  to be filled by o.e.m. xyz ", " "},
      {"System manufacturer", " "},
      {"SYSTEM SERIAL NUMBER", " "},
      {"000000-0000", " "},
      {" ASUSTeK Computer ", " ASUSTeK Computer "},  // kept as it is, untrimmed
      {"", ""},
  };
  // A placeholder is found whatever its letter case and surrounding text, and the whole value
  // becomes one blank; anything else comes back unchanged.
  for (const auto& c : cases) EXPECT_EQ(OemFilter(c.text), c.result) << c.text;
}
