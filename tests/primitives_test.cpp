#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "app/Version.h"
#include "template/Primitives.h"

namespace {

std::string Chars(size_t n, char c) { return std::string(n, c); }

// "dd.mm.yyyy hh:mm:ss"
bool IsDateTime(const std::string& s) {
  const std::string shape = "99.99.9999 99:99:99";
  if (s.size() != shape.size()) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    const bool digit = std::isdigit(static_cast<unsigned char>(s[i])) != 0;
    if (shape[i] == '9' ? !digit : s[i] != shape[i]) return false;
  }
  return true;
}

}  // namespace

TEST(Replace, EveryOccurrenceCaseSensitiveNoRescanOfValue) {
  EXPECT_EQ(Replace("a{<sNumber>}b{<sNumber>}c", "{<sNumber>}", "7"), "a7b7c");
  EXPECT_EQ(Replace("a{<SNUMBER>}b", "{<sNumber>}", "7"), "a{<SNUMBER>}b");
  // A value holding the tag is inserted once; the search goes on behind it.
  EXPECT_EQ(Replace("x{<T>}y", "{<T>}", "[{<T>}]"), "x[{<T>}]y");
  EXPECT_EQ(Replace("x{<T>}y", "", "v"), "x{<T>}y");
  EXPECT_EQ(Replace("{<T>}", "{<T>}", ""), "");
}

TEST(Replace, KeepsEverythingBehindEachTag) {
  const std::string before = Chars(1000, 'b');
  const std::string value = Chars(700, 'v');
  EXPECT_EQ(Replace(before + "{<T>}" + Chars(600, 'r'), "{<T>}", value), before + value + Chars(600, 'r'));
  const std::string line = "{<T>}" + Chars(560, 'a') + "{<T>}" + Chars(100, 'c');
  EXPECT_EQ(Replace(line, "{<T>}", "V"), "V" + Chars(560, 'a') + "V" + Chars(100, 'c'));
}

// A line is filled tag after tag: a long value filled in first must not cut
// the markup behind a tag filled later.
TEST(Replace, ValuesFilledEarlierDoNotCutTheLine) {
  const std::string row = "<tr{<LineAttr>}><td>{<F1>}</td><td>{<F2>}</td></tr>";
  std::string filled = Replace(row, "{<F1>}", Chars(800, 'x'));
  filled = Replace(filled, "{<F2>}", "y");
  filled = Replace(filled, "{<LineAttr>}", " bgcolor=#F0FFFF");
  EXPECT_EQ(filled, "<tr bgcolor=#F0FFFF><td>" + Chars(800, 'x') + "</td><td>y</td></tr>");
}

TEST(PosN, FieldsClosedByBars) {
  struct Case {
    std::string record;
    int n;
    std::string field;
  };
  const Case cases[] = {
      {"one|two|three|", 2, "two"},
      {"one|two|three|", 3, "three"},
      {"one|two|three", 3, ""},  // unterminated last field
      {"one||three|", 2, ""},    // empty field
      {"one|two|", 0, ""},
      {"one|two|", -1, ""},
      {"one|two|", 3, ""},
      {"", 1, ""},
      {"|x|", 1, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PosN(c.record, c.n), c.field) << c.record << " n=" << c.n;
}

TEST(PosN, EachStepKeepsAtMost555CharactersOfTheRest) {
  // The first field is never cut.
  EXPECT_EQ(PosN(Chars(600, 'f') + "|x|", 1), Chars(600, 'f'));
  // A second field of 600 characters loses its closing bar to the cut.
  EXPECT_EQ(PosN("a|" + Chars(600, 'f') + "|x|", 2), "");
  EXPECT_EQ(PosN("a|" + Chars(554, 'f') + "|x|", 2), Chars(554, 'f'));
  EXPECT_EQ(PosN("a|" + Chars(555, 'f') + "|x|", 2), "");
}

TEST(ReplaceNum, EmptyFieldLeavesTheTag) {
  EXPECT_EQ(ReplaceNum("<td>{<F2>}</td>", "{<F2>}", "a||c|", 2), "<td>{<F2>}</td>");
  EXPECT_EQ(ReplaceNum("<td>{<F2>}</td>", "{<F2>}", "a|b|c|", 2), "<td>b</td>");
  EXPECT_EQ(ReplaceNum("<td>{<F9>}</td>", "{<F9>}", "a|b|c|", 9), "<td>{<F9>}</td>");
}

TEST(CheckNumber, DecimalFormOfTheCounter) {
  EXPECT_EQ(CheckNumber("id{<sNumber>} n{<sNumber>}", 1003), "id1003 n1003");
  EXPECT_EQ(CheckNumber("{<sNumber>}", -5), "-5");
  EXPECT_EQ(CheckNumber("{<Snumber>}", 1), "{<Snumber>}");
}

TEST(SpecSymbols, EscapesMarkupKeepsAmpersandAndIsLossless) {
  EXPECT_EQ(SpecSymbols("a<b>c|d&e\"f"), "a&lt;b&gt;c<br>&nbsp;d&e&quot;f");
  EXPECT_EQ(SpecSymbols(""), "");
  // No 555-character cut: a long value keeps every character.
  const std::string longValue = Chars(700, '<');
  std::string expected;
  for (int i = 0; i < 700; ++i) expected += "&lt;";
  EXPECT_EQ(SpecSymbols(longValue), expected);
}

TEST(EscapeRaw, EntitiesForEveryMarkupCharacter) {
  EXPECT_EQ(EscapeRaw("a&b<c>d\"e|f"), "a&amp;b&lt;c&gt;d&quot;e&#124;f");
  EXPECT_EQ(EscapeRaw("&amp;"), "&amp;amp;");
  EXPECT_EQ(EscapeRaw("\xCA\xEE\xEC"), "\xCA\xEE\xEC");
}

// Long values are looked over several bytes at a time: a markup byte must be
// found at every position, next to bytes with the high bit set, and only
// markup bytes change.
TEST(EscapeRaw, EveryPositionOfLongTextsAgreesWithByteByByteEscaping) {
  const auto byByte = [](const std::string& text, bool raw) {
    std::string r;
    for (char c : text) {
      switch (c) {
        case '&': r += raw ? "&amp;" : "&"; break;
        case '<': r += "&lt;"; break;
        case '>': r += "&gt;"; break;
        case '"': r += "&quot;"; break;
        case '|': r += raw ? "&#124;" : "<br>&nbsp;"; break;
        default: r += c;
      }
    }
    return r;
  };
  for (const char special : std::string("&<>\"|")) {
    for (size_t size : {15u, 16u, 17u, 23u, 33u, 40u, 48u}) {
      for (size_t at = 0; at < size; ++at) {
        std::string text(size, '\xFF');
        for (size_t i = 0; i < size; i += 3) text[i] = static_cast<char>('a' + i % 26);
        text[at] = special;
        if (at + 5 < size) text[at + 5] = special;
        EXPECT_EQ(EscapeRaw(text), byByte(text, true)) << special << " at " << at << " of " << size;
        EXPECT_EQ(SpecSymbols(text), byByte(text, false)) << special << " at " << at << " of " << size;
      }
    }
  }
}

TEST(TkvSign, LineWithoutTagUnchanged) {
  EXPECT_EQ(TkvSign(RealClock(), "<p>{<sign>} {<Sign >}</p>", CreditProgram), "<p>{<sign>} {<Sign >}</p>");
}

TEST(TkvSign, CreditLineShape) {
  EXPECT_EQ(CreditLine("01.02.2003 04:05:06", CreditProgram),
            std::string("Created 01.02.2003 04:05:06 by <a href=") + SignLinkUrl +
                " target=_new>Varno2HTML converter v.1.07 .0 </a> &nbsp;");
  // Both tags get the same line, built once with the date and time of now.
  const std::string line = TkvSign(RealClock(), "<p>{<Sign>}</p>{<Sign>}", CreditProgram);
  ASSERT_GT(line.size(), 30u);
  const std::string dateTime = line.substr(11, 19);
  EXPECT_TRUE(IsDateTime(dateTime)) << dateTime;
  EXPECT_EQ(line, "<p>" + CreditLine(dateTime, CreditProgram) + "</p>" + CreditLine(dateTime, CreditProgram));
}

TEST(CRC, ChecksumText) {
  EXPECT_EQ(CRC(""), "0.1");
  EXPECT_EQ(CRC("a"), "99.99");
  EXPECT_EQ(CRC("abc"), "599.301");
  EXPECT_EQ(CRC("\xFF"), "257.257");  // bytes count as unsigned
  // Long enough for both sums to wrap many times.
  std::string text;
  for (int i = 0; i < 100000; ++i) text += static_cast<char>((i * 7 + 3) % 256);
  EXPECT_EQ(CRC(text), "57297316.37057");
}
