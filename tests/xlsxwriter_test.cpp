// TXlsxBook: each column's type decides how a cell is written (text escaped
// and cut, numbers, dates as serial numbers), formats are numbered as cells
// first use them, a sheet's rows beyond a spreadsheet's go on to sheets of
// their own, and a book that was not given the rows it was told is not
// written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/XlsxWriter.h"
#include "platform/MemoryDisk.h"
#include "storage/Errors.h"
#include "tests/ZipReader.h"

namespace {

const char* const kPath = "/site/book.xlsx";

using TRows = std::vector<std::vector<std::string>>;

// The parts of a book of one sheet with these columns and rows.
std::vector<TZipEntryRead> Book(const std::vector<TSheetColumn>& columns, const TRows& rows, const std::string& name = "List") {
  TMemoryDisk disk;
  disk.AddFolder("/site");
  TXlsxBook book(disk, kPath, false);
  book.StartSheet(name, columns, rows.size());
  for (const std::vector<std::string>& row : rows) {
    for (const std::string& cell : row) book.Cell(cell);
    book.EndRow();
  }
  EXPECT_TRUE(book.Commit());
  return ReadZip(disk.FileContent(kPath));
}

// What lies between two marks of a text ("" when a mark is missing).
std::string Between(const std::string& text, const std::string& from, const std::string& to) {
  const size_t start = text.find(from);
  if (start == std::string::npos) return "";
  const size_t end = text.find(to, start + from.size());
  return end == std::string::npos ? "" : text.substr(start + from.size(), end - start - from.size());
}

std::string Sheet(const std::vector<TZipEntryRead>& parts, int number = 1) {
  return ZipPart(parts, "xl/worksheets/sheet" + std::to_string(number) + ".xml");
}

TEST(XlsxBookTest, EachColumnTypeWritesItsCells) {
  struct TCase {
    TCellType type;
    std::string text;      // windows-1251
    std::string expected;  // row 2 of the sheet ("" when the row has no cell)
  };
  const std::string inline0 = "<c r=\"A2\" t=\"inlineStr\"><is><t>";
  const std::string end = "</t></is></c>";
  const TCase cases[] = {
      {TCellType::Text, "plain", inline0 + "plain" + end},
      {TCellType::Text, "a & b <c> \"q\" 'a'", inline0 + "a &amp; b &lt;c&gt; \"q\" 'a'" + end},
      // Control characters but tab and line feed become _xHHHH_.
      {TCellType::Text, "a\x01\x08\x0B\x0C\x0D\x1F\x7Fz", inline0 + "a_x0001__x0008__x000B__x000C__x000D__x001F_\x7Fz" + end},
      {TCellType::Text, "tab\tand\nline", inline0 + "tab\tand\nline" + end},
      // Spaces, tabs and line feeds at either end are kept by saying so.
      {TCellType::Text, " lead", "<c r=\"A2\" t=\"inlineStr\"><is><t xml:space=\"preserve\"> lead" + end},
      {TCellType::Text, "trail\n", "<c r=\"A2\" t=\"inlineStr\"><is><t xml:space=\"preserve\">trail\n" + end},
      {TCellType::Text, "\x0Dstart", inline0 + "_x000D_start" + end},
      // windows-1251 to UTF-8: "\xC0\xE1\xE2 \xA8\xB8 \xB9"; the byte without a character becomes "?".
      {TCellType::Text, "\xC0\xE1\xE2 \xA8\xB8 \xB9 \x98",
       inline0 + "\xD0\x90\xD0\xB1\xD0\xB2 \xD0\x81\xD1\x91 \xE2\x84\x96 ?" + end},
      // Long runs of ASCII between other bytes, at every alignment.
      {TCellType::Text, "x\xC0\xE1" "abcdefghijklmnop&0123456789\xE2<tail>0123456\xB9",
       inline0 + "x\xD0\x90\xD0\xB1" "abcdefghijklmnop&amp;0123456789\xD0\xB2&lt;tail&gt;0123456\xE2\x84\x96" + end},
      // A text ends at its first NUL; one that begins with it is no cell.
      {TCellType::Text, std::string("cut\0here", 8), inline0 + "cut" + end},
      {TCellType::Text, std::string("\0x", 2), ""},
      {TCellType::Text, "", ""},
      // Identifiers keep their zeros, in the text format (after the header's).
      {TCellType::Identifier, "000123", "<c r=\"A2\" s=\"2\" t=\"inlineStr\"><is><t>000123" + end},
      {TCellType::Identifier, std::string("\0x", 2), "<c r=\"A2\" s=\"2\"/>"},
      {TCellType::Identifier, "", ""},
      // Whole numbers of up to 15 digits are numbers; anything else text.
      {TCellType::Number, "000123", "<c r=\"A2\"><v>123</v></c>"},
      {TCellType::Number, "0000", "<c r=\"A2\"><v>0</v></c>"},
      {TCellType::Number, "999999999999999", "<c r=\"A2\"><v>999999999999999</v></c>"},
      {TCellType::Number, "1234567890123456", inline0 + "1234567890123456" + end},
      {TCellType::Number, "12a", inline0 + "12a" + end},
      {TCellType::Number, "-5", inline0 + "-5" + end},
      {TCellType::Number, "1.5", inline0 + "1.5" + end},
      // Record dates are days since 1900 (with the 29 February 1900 that
      // spreadsheets count), the time a fraction of a day.
      {TCellType::Date, "05.03.2004", "<c r=\"A2\" s=\"2\"><v>38051</v></c>"},
      {TCellType::Date, "05.03.2004 12:00", "<c r=\"A2\" s=\"2\"><v>38051.5</v></c>"},
      {TCellType::Date, "01.01.1900", "<c r=\"A2\" s=\"2\"><v>1</v></c>"},
      {TCellType::Date, "28.02.1900", "<c r=\"A2\" s=\"2\"><v>59</v></c>"},
      {TCellType::Date, "01.03.1900", "<c r=\"A2\" s=\"2\"><v>61</v></c>"},
      {TCellType::Date, "31.12.9999 23:59:59", "<c r=\"A2\" s=\"2\"><v>2958465.999988426</v></c>"},
      {TCellType::Date, "05.03.2004x", inline0 + "05.03.2004x" + end},
      {TCellType::Date, "5.3.2004", "<c r=\"A2\" s=\"2\"><v>38051</v></c>"},
      {TCellType::Date, "31.02.2004", inline0 + "31.02.2004" + end},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string sheet = Sheet(Book({{"Value", c.type, 10}}, {{c.text, "beyond the columns"}}));
    EXPECT_EQ(Between(sheet, "<row r=\"2\">", "</row>"), c.expected);
    EXPECT_EQ(sheet.find("beyond"), std::string::npos);
  }
}

// A cell holds at most 32,767 bytes of UTF-8, cut between two characters.
TEST(XlsxBookTest, ALongTextIsCutBetweenTwoCharacters) {
  struct TCase {
    std::string text;
    std::string kept;  // UTF-8
  };
  std::string cyrillic;  // "\xE0" is 2 bytes of UTF-8
  for (int i = 0; i < 16384; ++i) cyrillic += "\xD0\xB0";
  const TCase cases[] = {
      {std::string(32767, 'a'), std::string(32767, 'a')},
      {std::string(40000, 'a'), std::string(32767, 'a')},
      {std::string(20000, '\xE0'), cyrillic.substr(0, 32766)},
      // The cut counts a character before it is escaped.
      {std::string(32766, 'a') + "&&", std::string(32766, 'a') + "&amp;"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text.size());
    const std::string sheet = Sheet(Book({{"Value", TCellType::Text, 10}}, {{c.text}}));
    EXPECT_TRUE(Between(sheet, "<c r=\"A2\" t=\"inlineStr\"><is><t>", "</t>") == c.kept);
  }
}

// A recurring text's cell is the one Cell writes, in every column type and
// however often its key comes again.
TEST(XlsxBookTest, ARecurringTextWritesTheCellsOfCell) {
  const std::vector<TSheetColumn> columns = {
      {"Title", TCellType::Text, 10}, {"Id", TCellType::Identifier, 10}, {"Size", TCellType::Number, 10}};
  const TRows rows = {{"\xCF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xE0 <1> & co", "007", "42"},
                      {"", "", ""},
                      {" padded ", "x", "4x"},
                      {std::string(40000, '\xE0'), "007", "42"}};
  const std::vector<int> keys = {0, 1, 2, 3, 0, 2, 0, 3};
  TMemoryDisk disk;
  disk.AddFolder("/site");
  TXlsxBook book(disk, kPath, false);
  book.StartSheet("List", columns, keys.size());
  for (const int k : keys) {
    for (size_t c = 0; c < columns.size(); ++c) book.RecurringCell(rows[k][c], 10 * c + k);
    book.EndRow();
  }
  ASSERT_TRUE(book.Commit());
  TRows plain;
  for (const int k : keys) plain.push_back(rows[k]);
  EXPECT_EQ(Sheet(ReadZip(disk.FileContent(kPath))), Sheet(Book(columns, plain)));
}

// The sheet's frame: its extent, the frozen header, the columns' widths and
// formats, and a filter over every row, which the workbook names.
TEST(XlsxBookTest, TheHeaderIsFrozenAndFilteredOverEveryRow) {
  const std::vector<TSheetColumn> columns = {{"Name", TCellType::Text, 18}, {"Inventory & No", TCellType::Identifier, 0.5}};
  struct TCase {
    size_t rows;
    std::string lastRow;  // of the extent and the filter: at least the row below the header
  };
  for (const TCase& c : {TCase{0, "2"}, TCase{1, "2"}, TCase{3, "4"}}) {
    SCOPED_TRACE(c.rows);
    const std::vector<TZipEntryRead> parts = Book(columns, TRows(c.rows, {"pc", "1"}), "PCs here");
    const std::string sheet = Sheet(parts);
    EXPECT_NE(sheet.find("<dimension ref=\"A1:B" + c.lastRow + "\"/><sheetViews><sheetView tabSelected=\"1\" "
                         "workbookViewId=\"0\"><pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" "
                         "state=\"frozen\"/><selection pane=\"bottomLeft\"/></sheetView></sheetViews>"),
              std::string::npos);
    EXPECT_NE(sheet.find("<cols><col min=\"1\" max=\"1\" width=\"18.7109375\" customWidth=\"1\"/><col min=\"2\" max=\"2\" "
                         "width=\"0.85546875\" style=\"2\" customWidth=\"1\"/></cols>"),
              std::string::npos);
    EXPECT_NE(sheet.find("<row r=\"1\"><c r=\"A1\" s=\"1\" t=\"inlineStr\"><is><t>Name</t></is></c><c r=\"B1\" s=\"1\" "
                         "t=\"inlineStr\"><is><t>Inventory &amp; No</t></is></c></row>"),
              std::string::npos);
    EXPECT_NE(sheet.find("<autoFilter ref=\"A1:B" + c.lastRow + "\"/>"), std::string::npos);
    EXPECT_NE(ZipPart(parts, "xl/workbook.xml")
                  .find("<sheets><sheet name=\"PCs here\" sheetId=\"1\" r:id=\"rId1\"/></sheets><definedNames><definedName "
                        "name=\"_xlnm._FilterDatabase\" localSheetId=\"0\" hidden=\"1\">'PCs here'!$A$1:$B$" +
                        c.lastRow + "</definedName></definedNames>"),
              std::string::npos);
  }
}

// Formats are numbered in the order cells first use them; the text format
// of identifier columns, when no cell uses it, after all the others.
TEST(XlsxBookTest, FormatsAreNumberedAsCellsFirstUseThem) {
  const std::vector<TSheetColumn> columns = {{"When", TCellType::Date, 12}, {"Id", TCellType::Identifier, 10}};
  struct TCase {
    TRows rows;
    std::string idStyle;      // of the identifier column
    std::string numberFormats;  // 164 on, as styles.xml lists them
    std::string cellFormats;    // their number formats, the header's (bold) first
  };
  const TCase cases[] = {
      {{{"", "7"}, {"01.02.2003", ""}, {"01.02.2003 10:00", "8"}}, "2", "@ yyyy-mm-dd yyyy-mm-dd hh:mm:ss",
       "164b 164 165 166"},
      {{{"01.02.2003 10:00", ""}, {"", "8"}, {"01.02.2003", "9"}}, "3", "@ yyyy-mm-dd hh:mm:ss yyyy-mm-dd",
       "164b 165 164 166"},
      {{{"01.02.2003", ""}}, "3", "@ yyyy-mm-dd", "164b 165 164"},
      {{{"x", ""}}, "2", "@", "164b 164"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.numberFormats);
    const std::vector<TZipEntryRead> parts = Book(columns, c.rows);
    EXPECT_EQ(Between(Sheet(parts), "<col min=\"2\" max=\"2\" width=\"10.7109375\" style=\"", "\""), c.idStyle);
    const std::string styles = ZipPart(parts, "xl/styles.xml");
    std::string numberFormats, cellFormats;
    for (size_t at = styles.find("formatCode=\""); at != std::string::npos; at = styles.find("formatCode=\"", at + 1))
      numberFormats += (numberFormats.empty() ? "" : " ") + Between(styles.substr(at), "formatCode=\"", "\"");
    const std::string xfs = Between(styles, "<cellXfs", "</cellXfs>");
    for (size_t at = xfs.find("/><xf "); at != std::string::npos; at = xfs.find("/><xf ", at + 1)) {
      const std::string xf = xfs.substr(at);
      cellFormats += (cellFormats.empty() ? "" : " ") + Between(xf, "numFmtId=\"", "\"") +
                     (Between(xf, "fontId=\"", "\"") == "1" ? "b" : "");
    }
    EXPECT_EQ(numberFormats, c.numberFormats);
    EXPECT_EQ(cellFormats, c.cellFormats);
  }
}

// Rows beyond a spreadsheet's 1,048,576 (the header's included) go on to a
// sheet of the same columns named "NAME 2"; rows without cells cost nothing.
TEST(XlsxBookTest, RowsBeyondASheetGoOnToTheNext) {
  TMemoryDisk disk;
  disk.AddFolder("/site");
  TXlsxBook book(disk, kPath, false);
  const size_t perSheet = 1048575, rows = perSheet + 2;
  book.StartSheet("Software", {{"Computer", TCellType::Text, 18}, {"Title", TCellType::Text, 60}}, rows);
  for (size_t row = 1; row <= rows; ++row) {
    if (row >= perSheet) {
      book.Cell("pc" + std::to_string(row));
      book.Cell("title");
    }
    book.EndRow();
  }
  ASSERT_TRUE(book.Commit());
  const std::vector<TZipEntryRead> parts = ReadZip(disk.FileContent(kPath));
  const std::string first = Sheet(parts, 1), second = Sheet(parts, 2);
  EXPECT_NE(first.find("<dimension ref=\"A1:B1048576\"/>"), std::string::npos);
  EXPECT_NE(first.find("<row r=\"1048576\"><c r=\"A1048576\" t=\"inlineStr\"><is><t>pc1048575</t>"), std::string::npos);
  EXPECT_NE(first.find("<autoFilter ref=\"A1:B1048576\"/>"), std::string::npos);
  EXPECT_NE(second.find("<dimension ref=\"A1:B3\"/><sheetViews><sheetView workbookViewId=\"0\"><pane"), std::string::npos);
  EXPECT_NE(second.find("<row r=\"1\"><c r=\"A1\" s=\"1\" t=\"inlineStr\"><is><t>Computer</t>"), std::string::npos);
  EXPECT_NE(second.find("<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>pc1048576</t>"), std::string::npos);
  EXPECT_NE(second.find("<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>pc1048577</t>"), std::string::npos);
  EXPECT_EQ(Between(ZipPart(parts, "xl/workbook.xml"), "<definedNames>", "</definedNames>"),
            "<definedName name=\"_xlnm._FilterDatabase\" localSheetId=\"1\" hidden=\"1\">'Software 2'!$A$1:$B$3</definedName>"
            "<definedName name=\"_xlnm._FilterDatabase\" localSheetId=\"0\" hidden=\"1\">Software!$A$1:$B$1048576"
            "</definedName>");
  EXPECT_NE(ZipPart(parts, "docProps/app.xml").find("<vt:lpstr>Software</vt:lpstr><vt:lpstr>Software 2</vt:lpstr>"),
            std::string::npos);
  EXPECT_NE(ZipPart(parts, "[Content_Types].xml").find("/xl/worksheets/sheet2.xml"), std::string::npos);
  EXPECT_NE(ZipPart(parts, "xl/_rels/workbook.xml.rels").find("Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet2.xml\""),
            std::string::npos);
}

// A book given other rows than it was told of fails and leaves nothing.
TEST(XlsxBookTest, ABookGivenOtherRowsThanItWasToldIsNotWritten) {
  for (const size_t given : {1, 3}) {
    SCOPED_TRACE(given);
    TMemoryDisk disk;
    disk.AddFolder("/site");
    try {
      TXlsxBook book(disk, kPath, false);
      book.StartSheet("List", {{"Name", TCellType::Text, 10}}, 2);
      for (size_t row = 0; row < given; ++row) {
        book.Cell("pc");
        book.EndRow();
      }
      book.Commit();
      ADD_FAILURE() << "no error";
    } catch (const EVarnoError& e) {
      EXPECT_EQ(e.ClassName(), "EFCreateError");
      EXPECT_EQ(std::string(e.what()).rfind("Cannot create file /site/book.xlsx: the book was given ", 0), 0u) << e.what();
    }
    EXPECT_TRUE(disk.Names("/site").empty());
  }
}

// The same rows make the same bytes, so a file that comes out the same is
// left alone when asked.
TEST(XlsxBookTest, TheSameRowsLeaveTheFileAloneWhenAsked) {
  TMemoryDisk disk;
  disk.AddFolder("/site");
  auto write = [&](const std::string& cell, bool keepSame) {
    TXlsxBook book(disk, kPath, keepSame);
    book.StartSheet("List", {{"Name", TCellType::Text, 10}, {"Date", TCellType::Date, 12}}, 1);
    book.Cell(cell);
    book.Cell("05.03.2004 10:00");
    book.EndRow();
    return book.Commit();
  };
  EXPECT_TRUE(write("pc", false));
  const std::string first = disk.FileContent(kPath);
  EXPECT_FALSE(write("pc", true));
  EXPECT_TRUE(write("pc", false));
  EXPECT_TRUE(disk.FileContent(kPath) == first);
  EXPECT_TRUE(write("other", true));
  EXPECT_FALSE(disk.FileContent(kPath) == first);
}

}  // namespace
