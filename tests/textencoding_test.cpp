/*
 * Checks how DetectTextEncoding and ToWindows1251 turn a file's bytes into windows-1251 text
 * according to where the text comes from. A report is converted after a UTF-8 or UTF-16 mark, or
 * when it holds well-formed multi-byte UTF-8; settings are converted only after a UTF-8 mark;
 * plain bytes are never converted. ReadAs runs the two calls in order, and the detected mark size
 * tells the converter where the text starts. One table of report cases drives all three sources.
 * TkvIniFile is then checked to apply the same rule when it loads a document, to report it through
 * SourceEncoding and to write converted settings back as windows-1251 without a mark, and
 * Windows1251ToUtf8 is checked going the other way.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <string>

#include "platform/MemoryDisk.h"
#include "storage/TextEncoding.h"
#include "storage/kvIniFile.h"

namespace {

// Windows-1251 forms of the Cyrillic the cases use.
const std::string kPrivet1251 = "\xCF\xF0\xE8\xE2\xE5\xF2";  // "Privet" in Cyrillic
const std::string kYo1251 = "\xB8\xA8";                      // small and capital yo
const std::string kNumero1251 = "\xB9";                      // the numero sign

// The same words in UTF-8 and UTF-16.
const std::string kPrivetUtf8 = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";
const std::string kYoUtf8 = "\xD1\x91\xD0\x81";
const std::string kNumeroUtf8 = "\xE2\x84\x96";
const std::string kPrivetUtf16LE = std::string("\x1F\x04\x40\x04\x38\x04\x32\x04\x35\x04\x42\x04", 12);
const std::string kPrivetUtf16BE = std::string("\x04\x1F\x04\x40\x04\x38\x04\x32\x04\x35\x04\x42", 12);

const std::string kUtf8Mark = "\xEF\xBB\xBF";
const std::string kUtf16LEMark = "\xFF\xFE";
const std::string kUtf16BEMark = "\xFE\xFF";

// ASCII in UTF-16: each letter followed (LE) or preceded (BE) by a zero byte.
std::string Utf16LE(const std::string& ascii) {
  std::string out;
  // Bytes are appended one at a time because a '\0' inside a string literal would end the literal;
  // "k=" becomes k, zero, =, zero.
  for (char c : ascii) out.append(1, c).append(1, '\0');
  return out;
}

std::string Utf16BE(const std::string& ascii) {
  std::string out;
  for (char c : ascii) out.append(1, '\0').append(1, c);
  return out;
}

// What a report's text reads as: the detected encoding and the windows-1251 text.
struct TRead {
  std::string encoding;
  std::string text;
};

// substr(detected.markSize) drops the mark before conversion, so a converted text never starts
// with it. An empty optional from ToWindows1251 reads as "<no converter>", which matches no
// expected text, so that case fails visibly.
TRead ReadAs(const std::string& bytes, TTextSource source) {
  const TDetectedEncoding detected = DetectTextEncoding(bytes, source);
  const std::optional<std::string> text = ToWindows1251(std::string_view(bytes).substr(detected.markSize),
                                                        detected.encoding);
  return {TextEncodingName(detected.encoding), text.value_or("<no converter>")};
}

struct TCase {
  const char* name;
  std::string bytes;
  std::string encoding;  // as a report
  std::string text;
};

// Every case with an empty encoding name expects its bytes back unchanged. That is what lets the
// settings and bytes tests reuse this table: for them, an unconverted case's text is simply
// c.bytes.
const TCase kReportCases[] = {
    {"empty", "", "", ""},
    {"ASCII", "[S]\r\nk=v\r\n", "", "[S]\r\nk=v\r\n"},
    {"windows-1251 Cyrillic stays bytes", "k=" + kPrivet1251 + kYo1251 + kNumero1251,
     "", "k=" + kPrivet1251 + kYo1251 + kNumero1251},
    {"ill-formed UTF-8 stays bytes", "k=" + kPrivetUtf8 + "\xFF", "", "k=" + kPrivetUtf8 + "\xFF"},
    {"cut-off UTF-8 stays bytes", "k=" + kPrivetUtf8.substr(0, 3), "", "k=" + kPrivetUtf8.substr(0, 3)},
    {"UTF-8 encoded surrogate stays bytes", "k=\xED\xA0\x80", "", "k=\xED\xA0\x80"},
    {"UTF-8 with mark", kUtf8Mark + "k=" + kPrivetUtf8, "UTF-8", "k=" + kPrivet1251},
    {"UTF-8 with mark, ASCII only", kUtf8Mark + "[S]", "UTF-8", "[S]"},
    {"UTF-8 without mark", "[S]\r\nk=" + kPrivetUtf8 + " " + kYoUtf8 + kNumeroUtf8 + "\r\n", "UTF-8",
     "[S]\r\nk=" + kPrivet1251 + " " + kYo1251 + kNumero1251 + "\r\n"},
    {"UTF-16LE with mark", kUtf16LEMark + Utf16LE("k=") + kPrivetUtf16LE, "UTF-16LE", "k=" + kPrivet1251},
    {"UTF-16BE with mark", kUtf16BEMark + Utf16BE("k=") + kPrivetUtf16BE, "UTF-16BE", "k=" + kPrivet1251},
    // No windows-1251 form: a check mark, a-umlaut, and a character beyond
    // 16 bits (a surrogate pair in UTF-16) each become one "?".
    {"UTF-8 without a windows-1251 form", "a\xE2\x9C\x93" "b\xC3\xA4" "c\xF0\x9F\x98\x80" "d" + kPrivetUtf8,
     "UTF-8", "a?b?c?d" + kPrivet1251},
    {"UTF-16LE without a windows-1251 form",
     kUtf16LEMark + Utf16LE("a") + std::string("\x13\x27", 2) + Utf16LE("b") + std::string("\x3D\xD8\x00\xDE", 4),
     "UTF-16LE", "a?b?"},
    // After a mark the text is taken as UTF-8 even where it is ill-formed:
    // each ill-formed sequence becomes one "?".
    {"ill-formed UTF-8 after a mark", kUtf8Mark + "a\xFF" "b\xE2\x9C" "c\xD0", "UTF-8", "a?b?c?"},
    {"lone surrogate and odd byte in UTF-16", kUtf16LEMark + Utf16LE("a") + std::string("\x00\xD8", 2) +
     Utf16LE("b") + "c", "UTF-16LE", "a?b?"},
};

TEST(TextEncoding, ReportsAreReadAsWindows1251) {
  for (const auto& c : kReportCases) {
    const TRead read = ReadAs(c.bytes, TTextSource::Report);
    EXPECT_EQ(read.encoding, c.encoding) << c.name;
    EXPECT_EQ(read.text, c.text) << c.name;
  }
}

TEST(TextEncoding, SettingsAreConvertedOnlyAfterAUtf8Mark) {
  for (const auto& c : kReportCases) {
    // rfind with start position 0 can only match at the very beginning, so this is a starts-with
    // test; UTF-16 marks and unmarked UTF-8 leave utf8Mark false.
    const bool utf8Mark = c.bytes.rfind(kUtf8Mark, 0) == 0;
    const TRead read = ReadAs(c.bytes, TTextSource::Settings);
    EXPECT_EQ(read.encoding, utf8Mark ? c.encoding : "") << c.name;
    // Without a UTF-8 mark the settings text is the input untouched, so a UTF-16LE case keeps its
    // own mark bytes at the front.
    EXPECT_EQ(read.text, utf8Mark ? c.text : c.bytes) << c.name;
  }
}

// Even a marked case expects its full bytes back, mark included, so with Bytes the detected mark
// size must be zero.
TEST(TextEncoding, BytesAreNeverConverted) {
  for (const auto& c : kReportCases) {
    const TRead read = ReadAs(c.bytes, TTextSource::Bytes);
    EXPECT_EQ(read.encoding, "") << c.name;
    EXPECT_EQ(read.text, c.bytes) << c.name;
  }
}

// The conversion asks iconv for no transliteration, which would follow the
// locale: under a UTF-8 locale a-umlaut must still become "?", not "a".
TEST(TextEncoding, NoLocaleChangesTheConversion) {
  // The name returned by setlocale is copied at once because a later setlocale call may overwrite
  // the buffer it points to.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  // A failed setlocale leaves the locale as it was, so skipping here needs no restore.
  if (!std::setlocale(LC_ALL, "C.UTF-8")) GTEST_SKIP() << "no UTF-8 locale";
  const TRead read = ReadAs("k=\xC3\xA4" + kPrivetUtf8, TTextSource::Report);
  // The locale is restored before the checks, so the rest of the suite runs in it whether or not
  // they pass.
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(read.encoding, "UTF-8");
  EXPECT_EQ(read.text, "k=?" + kPrivet1251);
}

// ---- Documents ----------------------------------------------------------------

std::string LoadedValue(TMemoryDisk& disk, TTextSource source, std::string* encoding = nullptr) {
  TkvIniFile ini(disk, "/in/r.ini", true, source);
  if (encoding) *encoding = ini.SourceEncoding();
  return ini.ReadString("Info", "User", "<none>");
}

TEST(TextEncoding, DocumentsTakeTheirSourcesEncodings) {
  struct Case {
    const char* name;
    std::string file;
    TTextSource source;
    std::string encoding;
    std::string user;
  };
  const std::string utf8Report = "[Info]\r\nUser=" + kPrivetUtf8 + "\r\n";
  const std::string utf16Report =
      kUtf16LEMark + Utf16LE("[Info]\r\nUser=") + kPrivetUtf16LE + Utf16LE("\r\n");
  const std::string ansiReport = "[Info]\r\nUser=" + kPrivet1251 + "\r\n";
  const Case cases[] = {
      // Today's reading: a mark hides the first section head.
      {"UTF-8 with mark as bytes", kUtf8Mark + utf8Report, TTextSource::Bytes, "", "<none>"},
      {"UTF-8 as bytes", utf8Report, TTextSource::Bytes, "", kPrivetUtf8},
      {"UTF-8 with mark as settings", kUtf8Mark + utf8Report, TTextSource::Settings, "UTF-8", kPrivet1251},
      {"UTF-8 without mark as settings", utf8Report, TTextSource::Settings, "", kPrivetUtf8},
      {"windows-1251 as settings", ansiReport, TTextSource::Settings, "", kPrivet1251},
      {"UTF-8 with mark as a report", kUtf8Mark + utf8Report, TTextSource::Report, "UTF-8", kPrivet1251},
      {"UTF-8 as a report", utf8Report, TTextSource::Report, "UTF-8", kPrivet1251},
      {"UTF-16LE as a report", utf16Report, TTextSource::Report, "UTF-16LE", kPrivet1251},
      {"windows-1251 as a report", ansiReport, TTextSource::Report, "", kPrivet1251},
  };
  // A new disk for each case keeps one case's file from being read by the next.
  for (const auto& c : cases) {
    TMemoryDisk disk;
    disk.AddFile("/in/r.ini", c.file);
    std::string encoding;
    EXPECT_EQ(LoadedValue(disk, c.source, &encoding), c.user) << c.name;
    EXPECT_EQ(encoding, c.encoding) << c.name;
  }
}

TEST(TextEncoding, ConvertedSettingsAreWrittenBackAsWindows1251) {
  TMemoryDisk disk;
  disk.AddFile("/p/varno_w.ini", kUtf8Mark + "[MAIN]\r\nName=" + kPrivetUtf8 + "\r\n");
  {
    TkvIniFile ini(disk, "/p/varno_w.ini", false, TTextSource::Settings);
    EXPECT_EQ(ini.SourceEncoding(), "UTF-8");
    EXPECT_TRUE(ini.UpdateFile());  // nothing changed: the file stays as it was
    // The first three bytes are still the UTF-8 mark, so the unchanged document was not written
    // out in converted form.
    EXPECT_EQ(disk.FileContent("/p/varno_w.ini").substr(0, 3), kUtf8Mark);
    // Adding a key gives UpdateFile something to write, and the whole file then goes out in
    // windows-1251.
    ini.WriteString("MAIN", "Other", "1");
    EXPECT_TRUE(ini.UpdateFile());
  }
  // Checked once ini has gone out of scope: the mark is dropped, the name is in windows-1251 and
  // the section ends with an empty line.
  EXPECT_EQ(disk.FileContent("/p/varno_w.ini"), "[MAIN]\r\nName=" + kPrivet1251 + "\r\nOther=1\r\n\r\n");
  // With the mark gone the reopened file is not converted: SourceEncoding is empty and the name
  // comes back as the windows-1251 bytes that were written.
  TkvIniFile again(disk, "/p/varno_w.ini", true, TTextSource::Settings);
  EXPECT_EQ(again.SourceEncoding(), "");
  EXPECT_EQ(again.ReadString("MAIN", "Name", ""), kPrivet1251);
}

TEST(TextEncoding, Windows1251ToUtf8) {
  const struct {
    std::string from, to;
  } cases[] = {
      {"plain ASCII, \t and \r\n", "plain ASCII, \t and \r\n"},
      {kPrivet1251, kPrivetUtf8},
      {"\xA8\xB8 \xB9", "\xD0\x81\xD1\x91 \xE2\x84\x96"},  // Ё ё №
      {"a\x98" "b", "a?b"},                                      // the one byte without a character
      {std::string("\0x", 2), std::string("\0x", 2)},
  };
  // The last case is built with an explicit length so its NUL is kept, which shows the conversion
  // goes on past a NUL instead of stopping there.
  for (const auto& c : cases) EXPECT_EQ(Windows1251ToUtf8(c.from), c.to) << c.from;
}

}  // namespace
