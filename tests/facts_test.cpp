// The rules of the one reading of a report that every output shares, and
// of what the exports and the history make of it.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "convert/Exports.h"
#include "convert/History.h"
#include "page/ComputerFacts.h"
#include "page/ReportLines.h"
#include "page/RunLists.h"
#include "page/Values.h"
#include "storage/TextEncoding.h"
#include "storage/kvIniFile.h"
#include "template/Smart.h"

namespace {

using Texts = std::vector<std::string>;

// Each case follows a fixed [Info] section, so ReadPrograms is shown to read [Windows_Soft] alone.
// The result is sorted, and titles that differ only in letter case count once, keeping the first
// spelling met.
TEST(FactsTest, ProgramsAreReadAsThePageListsThem) {
  struct TCase {
    const char* Name;
    std::string Section;
    Texts Programs;
  };
  // In the first case, gaps in the numbering (2, and 4 to 8) stop nothing: all four values come
  // back in sorted order, not key order. The third case also shows that the key match ignores
  // case, since "win_soft_2" is read while "Count" is not.
  const TCase cases[] = {
      {"a gap ends nothing", "Win_Soft_0=Beta\r\nWin_Soft_1=Alpha\r\nWin_Soft_3=Delta\r\nWin_Soft_9=Gamma\r\n",
       {"Alpha", "Beta", "Delta", "Gamma"}},
      {"letter case: one title, the spelling met first", "Win_Soft_0=Mozilla Firefox\r\nWin_Soft_1=MOZILLA firefox\r\n",
       {"Mozilla Firefox"}},
      {"blanks trimmed, empty values and other keys left out",
       "Win_Soft_0=  7-Zip 9.20 \r\nWin_Soft_1=\r\nCount=2\r\nwin_soft_2=Adobe Reader\r\n", {"7-Zip 9.20", "Adobe Reader"}},
      {"Cyrillic letters sort and fold as the lists do", "Win_Soft_0=\xDF\xED\xE4\xE5\xEA\xF1\r\nWin_Soft_1=\xE0\xE1\xE2\r\n"
       "Win_Soft_2=\xC0\xC1\xC2\r\n", {"\xE0\xE1\xE2", "\xDF\xED\xE4\xE5\xEA\xF1"}},
      {"no section", "", {}},
  };
  for (const TCase& c : cases) {
    // With an empty Section the header stands alone with no keys, and the list is empty.
    const auto report = TkvIniFile::FromText("[Info]\r\nComputer_Name=PC\r\n[Windows_Soft]\r\n" + c.Section);
    EXPECT_EQ(ReadPrograms(*report), c.Programs) << c.Name;
  }
}

TEST(FactsTest, AReportPastTheLimitBringsItsFirstProgramsAndIsCountedWhole) {
  const auto report = TkvIniFile::FromText(
      "[Windows_Soft]\r\nWin_Soft_0=Zeta\r\nWin_Soft_1=\r\nWin_Soft_2=Alpha\r\nWin_Soft_7=Mu\r\nWin_Soft_8=Beta\r\n");
  // With a limit of 3, the first three non-empty values in key order (Zeta, Alpha, Mu) are kept
  // and then sorted. Beta, under key 8, is dropped even though it would sort first, and a limit of
  // 0 gives nothing.
  EXPECT_EQ(ReadPrograms(*report, 3), (Texts{"Alpha", "Mu", "Zeta"}));
  EXPECT_EQ(ReadPrograms(*report, 0), Texts{});
  // The count ignores any limit and skips the empty Win_Soft_1, so five keys give 4.
  EXPECT_EQ(CountPrograms(*report), 4u);
}

TEST(FactsTest, AddressesAreEveryWordOfTheLine) {
  EXPECT_EQ(SplitAddresses("192.168.0.21 192.168.56.1"), (Texts{"192.168.0.21", "192.168.56.1"}));
  // Spaces, commas, semicolons and tabs all separate addresses, and separators at either end give
  // no empty words.
  EXPECT_EQ(SplitAddresses("  10.0.0.1,10.0.0.2;\t10.0.0.3  "), (Texts{"10.0.0.1", "10.0.0.2", "10.0.0.3"}));
  EXPECT_EQ(SplitAddresses(""), Texts{});
}

TEST(FactsTest, RecordDatesInIso8601) {
  struct TCase {
    const char* Text;
    bool Date;
    bool Exact;
    const char* Iso;
  };
  // Only day.month.four-digit-year is accepted. An impossible day (29.2.2003, 31.4.2010), a
  // two-digit year or an ISO input is rejected outright. A time given as hh:mm gains ":00"
  // seconds.
  const TCase cases[] = {
      {"5.3.2004", true, true, "2004-03-05"},
      {"15.11.2003 12:30", true, true, "2003-11-15T12:30:00"},
      {"29.2.2004 23:59:58", true, true, "2004-02-29T23:59:58"},
      {"29.2.2003", false, false, ""},
      {"31.4.2010", false, false, ""},
      {"5.3.04", false, false, ""},
      {"5.3.2004 yesterday", true, false, "2004-03-05"},
      {"5.3.2004 25:00", true, false, "2004-03-05"},
      {"2004-03-05", false, false, ""},
      {"", false, false, ""},
  };
  for (const TCase& c : cases) {
    TRecordDate d;
    // ASSERT stops at a wrong accept or reject, because the fields of d mean something only when a
    // date was read.
    ASSERT_EQ(ParseRecordDate(c.Text, d), c.Date) << c.Text;
    if (!c.Date) continue;
    EXPECT_EQ(d.Exact, c.Exact) << c.Text;
    EXPECT_EQ(IsoDate(d), c.Iso) << c.Text;
  }
}

TEST(FactsTest, AnAttributeAtOrBelowANonZeroThresholdIsFailing) {
  struct TCase {
    const char* Record;
    bool Failing;
  };
  const TCase cases[] = {
      {"<V>30 <W>30 <T>36 <R>0", true},  {"<V>36 <W>36 <T>36 <R>0", true},  {"<V>37 <W>30 <T>36 <R>5", false},
      {"<V>100 <W>100 <T>0 <R>0", false}, {"<V>0 <W>0 <T>0 <R>0", false},   {"<W>10 <T>36 <R>0", false},
      {"<V>1 <W>1", false},
  };
  for (const TCase& c : cases) EXPECT_EQ(SmartFailing(ParseSmartRecord(c.Record)), c.Failing) << c.Record;
  const TSmartRecord r = ParseSmartRecord("<V>98 <W>90 <T>36 <R>12 (min 10)");
  EXPECT_EQ(r.Value, 98);
  EXPECT_EQ(r.Threshold, 36);
  EXPECT_EQ(r.RawNumber, 12);
  // Raw keeps all the text after <R>, including "(min 10)", while RawNumber holds only its leading
  // 12.
  EXPECT_EQ(r.Raw, "12 (min 10)");
}

TEST(FactsTest, CsvFieldsAreQuotedAndNeverFormulas) {
  struct TCase {
    std::string Value;
    char Delimiter;
    std::string Field;
  };
  // A field is quoted only when it holds the chosen delimiter, a tab, a line end or a quote, so
  // "a,b" stays bare under ';'. Inner quotes are doubled. A leading =, +, - or @ gets a ' prefix
  // and forces quoting, while a '=' further in is left alone. Non-ASCII bytes are written as
  // UTF-8, so eight input bytes become sixteen.
  const TCase cases[] = {
      {"plain", ',', "plain"},
      {"a,b", ',', "\"a,b\""},
      {"a,b", ';', "a,b"},
      {"a;b", ';', "\"a;b\""},
      {"tab\there", ',', "\"tab\there\""},
      {"line\nend", ',', "\"line\nend\""},
      {"say \"hi\"", ',', "\"say \"\"hi\"\"\""},
      {"=1+1", ',', "\"'=1+1\""},
      {"+1+1", ';', "\"'+1+1\""},
      {"-5", ',', "\"'-5\""},
      {"@SUM(A1)", ',', "\"'@SUM(A1)\""},
      {"=HYPERLINK(\"x\")", ',', "\"'=HYPERLINK(\"\"x\"\")\""},
      {"a=b", ',', "a=b"},
      {"abcdefghij\"k", ',', "\"abcdefghij\"\"k\""},
      {"abcdefghijk;", ';', "\"abcdefghijk;\""},
      {"abcdefgh,ijklmnop", ';', "abcdefgh,ijklmnop"},
      {"", ',', ""},
      {"\xCF\xF0\xE8\xE5\xEC\xED\xE0\xFF", ',', "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB5\xD0\xBC\xD0\xBD\xD0\xB0\xD1\x8F"},
  };
  for (const TCase& c : cases) {
    std::string out;
    AppendCsvField(out, c.Value, c.Delimiter);
    EXPECT_EQ(out, c.Field) << c.Value;
  }
  // An empty or unknown name such as "|" falls back to ','. Names are trimmed and read without
  // regard to case, and "tab" gives a tab.
  EXPECT_EQ(ExportDelimiter(""), ',');
  EXPECT_EQ(ExportDelimiter(";"), ';');
  EXPECT_EQ(ExportDelimiter(" Semicolon "), ';');
  EXPECT_EQ(ExportDelimiter("tab"), '\t');
  EXPECT_EQ(ExportDelimiter("|"), ',');
}

// JSON strings and UTF-8 are written eight bytes at a time where they can
// be: every byte value, at every place of a word and in the tail, must come
// out as it does on its own.
TEST(Exports, EveryByteAtEveryPlaceOfAJsonStringAsOnItsOwn) {
  const auto alone = [](unsigned char c) -> std::string {
    if (c >= 0x80) return *Windows1251ToUtf8(std::string(1, static_cast<char>(c)));
    if (c == '"' || c == '\\') return std::string("\\") + static_cast<char>(c);
    if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", c);
      return escaped;
    }
    return std::string(1, static_cast<char>(c));
  };
  for (int byte = 0; byte < 256; ++byte) {
    // In the 17-byte text these places are the start, middle and end of the first eight-byte word,
    // the two ends of the second word, and the one-byte tail.
    for (size_t at : {0u, 5u, 7u, 8u, 15u, 16u}) {
      std::string text = "abcdefghijklmnopq";
      text[at] = static_cast<char>(byte);
      std::string expected = "\"", utf8;
      for (char c : text) {
        expected += alone(static_cast<unsigned char>(c));
        // The UTF-8 expectation converts only bytes that are negative as char and keeps the rest,
        // so control bytes, quotes and backslashes pass through unescaped.
        utf8 += c >= 0 ? std::string(1, c) : alone(static_cast<unsigned char>(c));
      }
      expected += "\"";
      // Starting from "[" checks that AppendJsonString adds to the string rather than replacing
      // it.
      std::string json = "[";
      AppendJsonString(json, text);
      ASSERT_EQ(json, "[" + expected) << byte << " at " << at;
      ASSERT_EQ(Windows1251ToUtf8(text), utf8) << byte << " at " << at;
    }
  }
}

TEST(FactsTest, ADiskIsItsModelAndSerialNumber) {
  struct TCase {
    const char* Info;
    const char* Key;
    const char* Size;
    const char* Firmware;
  };
  // The key is the model plus "S/N" and the serial, with runs of spaces made single. The size is a
  // separate "N Gb" part, so "250GB" stays inside the SSD's model. Firmware follows "FW" and is
  // empty when that is absent. The last case finds size and firmware even after the serial, in the
  // single-spaced form.
  const TCase cases[] = {
      {"ST380011A  80 Gb  S/N 5JVABC12  FW 3.06", "ST380011A S/N 5JVABC12", "80 Gb", "3.06"},
      {"Maxtor 6Y120L0  120 Gb  S/N Y3AB1234", "Maxtor 6Y120L0 S/N Y3AB1234", "120 Gb", ""},
      {"Samsung SSD 850 EVO 250GB  S/N S21PNXAG123456", "Samsung SSD 850 EVO 250GB S/N S21PNXAG123456", "", ""},
      {"WDC WD800JB-00JJC0", "WDC WD800JB-00JJC0", "", ""},
      // A description the history kept before, without its size.
      {"ST380011A S/N 5JVABC12 FW 3.06 80 Gb", "ST380011A S/N 5JVABC12", "80 Gb", "3.06"},
  };
  for (const TCase& c : cases) {
    const TDiskIdentity d = DiskIdentity(c.Info);
    EXPECT_EQ(d.Key, c.Key) << c.Info;
    EXPECT_EQ(d.Size, c.Size) << c.Info;
    EXPECT_EQ(d.Firmware, c.Firmware) << c.Info;
  }
}

// Numbers for titles, in memory.
class TMemoryCodes : public TTextCodes {
 public:
  long long Code(std::string_view text) override {
    // A text gets the next number, its count plus one, only on first sight, so codes run densely
    // from 1. For example "a" gets 1 and "b" gets 2, and "a" then gets 1 again.
    const auto [at, added] = codes_.emplace(std::string(text), static_cast<long long>(texts_.size()) + 1);
    if (added) texts_.emplace_back(text);
    return at->second;
  }
  const std::string* Text(long long code) const override {
    // Codes from 1 to Count give the text at index code-1, while 0, negative codes and codes past
    // the end give null.
    return code >= 1 && code <= static_cast<long long>(texts_.size()) ? &texts_[static_cast<size_t>(code - 1)]
                                                                       : nullptr;
  }
  long long Count() const override { return static_cast<long long>(texts_.size()); }

 private:
  // Text to code; texts_ holds each text at index code-1, and the two grow together.
  std::map<std::string, long long> codes_;
  std::vector<std::string> texts_;
};

// "kind|subject|old|new" of each event.
Texts Events(const std::vector<THistoryEvent>& events) {
  Texts lines;
  // Flattening each event to one string lets a whole list be compared in a single EXPECT_EQ.
  for (const THistoryEvent& e : events) lines.push_back(e.Kind + "|" + e.Subject + "|" + e.OldValue + "|" + e.NewValue);
  return lines;
}

TComputerFacts Computer(Texts programs, std::string disk) {
  TComputerFacts f;
  f.Name = "PC";
  f.RecordDate = "1.2.2010";
  f.Programs = std::move(programs);
  // Name, date and the disk's second member are fixed, so two snapshots can differ only in
  // programs and disk text.
  f.HardDisks.push_back({std::move(disk), {{5, "0"}}});
  return f;
}

// A report's stored lines name its titles by number: numbers of one, two
// and three bytes come back, and a number the titles never gave makes the
// lines unusable rather than a wrong title.
TEST(FactsTest, StoredLinesComeBackWithTheNumbersOfTheirTitles) {
  TRunLists lists;
  // The mark is taken before anything is added, so EncodeLinesSince writes only this test's titles
  // and owner.
  const TListsMark mark = MarkLists(lists);
  const int computer = lists.SoftOwners.AddComputer("PC|PC.htm|inv|user|1.2.2010|");
  constexpr int kTitles = 9000;  // the last ones past two bytes
  TMemoryCodes codes;
  std::vector<long long> expected;
  for (int i = 0; i < kTitles; ++i) {
    const std::string title = "Program " + std::to_string(i);
    lists.SoftOwners.Add(lists.AddSoftTitle(title), computer);
    // Every title is new, so the expected codes are 1 to 9000 in the order added.
    expected.push_back(codes.Code(title));
  }
  const std::string bytes = EncodeLinesSince(lists, mark, codes);
  TReportLines lines;
  ASSERT_TRUE(DecodeLines(bytes, lines, codes));
  EXPECT_EQ(lines.SoftTitleCodes, expected);
  EXPECT_EQ(lines.SoftOwner, "PC|PC.htm|inv|user|1.2.2010|");

  TMemoryCodes fewer;
  // This list gives codes only up to 8999, so the last stored code has no title, and decoding must
  // fail.
  for (int i = 0; i + 1 < kTitles; ++i) fewer.Code("Program " + std::to_string(i));
  EXPECT_FALSE(DecodeLines(bytes, lines, fewer));
  // Dropping the final byte cuts the last entry short, which must also fail.
  EXPECT_FALSE(DecodeLines(bytes.substr(0, bytes.size() - 1), lines, codes));
}

TEST(FactsTest, HistoryKnowsAProgramAndADiskByTheirIdentity) {
  TMemoryCodes codes;
  TSnapshot before = TakeSnapshot(Computer({"Mozilla Firefox", "7-Zip"}, "ST380011A  80 Gb  S/N 5JVABC12  FW 3.06"));
  // The earlier state is encoded once, and every case compares against the same stored text.
  const std::string stored = EncodeSnapshot(before, codes);
  struct TCase {
    const char* Name;
    TComputerFacts After;
    Texts Events;
  };
  // Titles match without regard to case, and a firmware change alone keeps the key, giving
  // "diskfw". A size change gives "disk~". A new serial makes a different disk, which gives
  // "disk-" with the old size and "disk+" with the new. The events come in the order disk, then
  // software, with removals before additions.
  const TCase cases[] = {
      {"the same", Computer({"Mozilla Firefox", "7-Zip"}, "ST380011A  80 Gb  S/N 5JVABC12  FW 3.06"), {}},
      {"a title's letter case", Computer({"MOZILLA FIREFOX", "7-zip"}, "ST380011A  80 Gb  S/N 5JVABC12  FW 3.06"), {}},
      {"new firmware", Computer({"Mozilla Firefox", "7-Zip"}, "ST380011A  80 Gb  S/N 5JVABC12  FW 3.AAE"),
       {"diskfw|ST380011A S/N 5JVABC12|3.06|3.AAE"}},
      {"another size", Computer({"Mozilla Firefox", "7-Zip"}, "ST380011A  76 Gb  S/N 5JVABC12  FW 3.06"),
       {"disk~|ST380011A S/N 5JVABC12|80 Gb|76 Gb"}},
      {"another disk, a program gone and one new", Computer({"7-Zip", "Opera"}, "ST380011A  80 Gb  S/N 9XYZ  FW 3.06"),
       {"disk-|ST380011A S/N 5JVABC12|80 Gb|", "disk+|ST380011A S/N 9XYZ||80 Gb", "software-|Mozilla Firefox||",
        "software+|Opera||"}},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(Events(CompareSnapshots("PC-1", stored, TakeSnapshot(c.After), codes, true)), c.Events) << c.Name;

  // A computer without a snapshot is new, unless the database knew no
  // report at all (its first run); a report that is gone says so.
  const TSnapshot now = TakeSnapshot(Computer({}, "x y"));
  // An empty stored snapshot gives "new" with the name as its new value, but only when the last
  // argument is true. GoneEvents puts the name in the old value, and gives nothing when nothing
  // was stored.
  EXPECT_EQ(Events(CompareSnapshots("PC-2", "", now, codes, true)), Texts{"new|||PC"});
  EXPECT_EQ(Events(CompareSnapshots("PC-2", "", now, codes, false)), Texts{});
  EXPECT_EQ(Events(GoneEvents("PC-1", stored, codes)), Texts{"gone||PC|"});
  EXPECT_EQ(Events(GoneEvents("PC-3", "", codes)), Texts{});
}

}  // namespace
