#include "convert/XlsxWriter.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <optional>

#include "convert/XlsxTheme.h"
#include "page/Values.h"
#include "storage/Errors.h"
#include "storage/TextEncoding.h"
#include "storage/ZipWriter.h"
#include "storage/kvFileUtils.h"

// The parts are those a spreadsheet program writes for such a book, byte for
// byte the ones the book's earlier writer (a C library) made: the same rows
// still give the same file's content.

namespace {

// A spreadsheet's rows, the header row included, and its columns.
constexpr size_t kRowsPerSheet = 1048576;
constexpr size_t kColumnsPerSheet = 16384;
// The longest text a cell holds, in bytes of UTF-8 (the spreadsheet's limit
// of 32,767 characters, counted in bytes as the earlier writer did).
constexpr size_t kCellBytes = 32767;
// A sheet's name holds at most 31 characters.
constexpr size_t kSheetNameSize = 31;

constexpr std::string_view kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// ---- Cell formats ------------------------------------------------------

// The formats cells and columns use. A format gets its number (its place in
// styles.xml) when a cell or column first uses it, so a book's styles list
// only the formats its cells use, in the order they first appear.
enum TFormat { kHeader, kTextFormat, kDateFormat, kDateTimeFormat, kFormats };
const char* const kNumberFormats[kFormats] = {"@", "@", "yyyy-mm-dd", "yyyy-mm-dd hh:mm:ss"};

class TStyles {
 public:
  int Index(TFormat format) {
    if (!index_[format]) {
      order_.push_back(format);
      index_[format] = static_cast<int>(order_.size());
    }
    return index_[format];
  }
  bool Has(TFormat format) const { return index_[format] != 0; }
  std::string Xml() const;

 private:
  std::array<int, kFormats> index_{};
  std::vector<TFormat> order_;
};

std::string TStyles::Xml() const {
  // Number formats of our own are numbered from 164 in the order the cell
  // formats first use them.
  std::vector<std::string_view> numberFormats;
  std::array<int, kFormats> numberFormatId{};
  for (TFormat format : order_) {
    const std::string_view code = kNumberFormats[format];
    auto at = std::find(numberFormats.begin(), numberFormats.end(), code);
    if (at == numberFormats.end()) at = numberFormats.insert(at, code);
    numberFormatId[format] = 164 + static_cast<int>(at - numberFormats.begin());
  }
  const bool bold = Has(kHeader);
  const std::string font = "<sz val=\"11\"/><color theme=\"1\"/><name val=\"Calibri\"/><family val=\"2\"/><scheme val=\"minor\"/>";
  std::string xml(kXmlDeclaration);
  xml += "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
  if (!numberFormats.empty()) {
    xml += "<numFmts count=\"" + std::to_string(numberFormats.size()) + "\">";
    for (size_t i = 0; i < numberFormats.size(); ++i)
      xml += "<numFmt numFmtId=\"" + std::to_string(164 + i) + "\" formatCode=\"" + std::string(numberFormats[i]) + "\"/>";
    xml += "</numFmts>";
  }
  xml += "<fonts count=\"" + std::string(bold ? "2" : "1") + "\"><font>" + font + "</font>";
  if (bold) xml += "<font><b/>" + font + "</font>";
  xml +=
      "</fonts><fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
      "patternType=\"gray125\"/></fill></fills><borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/>"
      "</border></borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
      "</cellStyleXfs>";
  xml += "<cellXfs count=\"" + std::to_string(order_.size() + 1) +
         "\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>";
  for (TFormat format : order_) {
    const bool header = format == kHeader;
    xml += "<xf numFmtId=\"" + std::to_string(numberFormatId[format]) + "\" fontId=\"" + (header ? "1" : "0") +
           "\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"" + (header ? " applyFont=\"1\"" : "") +
           "/>";
  }
  xml +=
      "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles><dxfs "
      "count=\"0\"/><tableStyles count=\"0\" defaultTableStyle=\"TableStyleMedium9\" "
      "defaultPivotStyle=\"PivotStyleLight16\"/></styleSheet>";
  return xml;
}

// ---- Text ----------------------------------------------------------------

// A growing buffer written through a pointer: a cell's text goes in with one
// check for room, without the zero fill of std::string::resize.
class TByteBuffer {
 public:
  // Room for at least n more bytes (and 8 to spare, for whole-word copies).
  char* Room(size_t n) {
    if (size_ + n + 8 > capacity_) Grow(size_ + n + 8);
    return data_.get() + size_;
  }
  void Advance(char* end) { size_ = static_cast<size_t>(end - data_.get()); }
  void Append(std::string_view bytes) {
    if (bytes.empty()) return;  // (whose data may be null, which memcpy may not take)
    char* out = Room(bytes.size());
    std::memcpy(out, bytes.data(), bytes.size());
    size_ += bytes.size();
  }
  std::string_view View() const { return {data_.get(), size_}; }
  size_t Size() const { return size_; }
  void Clear() { size_ = 0; }

 private:
  void Grow(size_t wanted) {
    const size_t capacity = std::max(wanted, capacity_ * 2);
    std::unique_ptr<char[]> data(new char[capacity]);
    if (size_) std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    capacity_ = capacity;
  }
  std::unique_ptr<char[]> data_;
  size_t size_ = 0, capacity_ = 0;
};

// How a windows-1251 byte goes into a cell's XML: its UTF-8 form, escaped.
// A control character (but tab and line feed) becomes "_xHHHH_", as a
// spreadsheet writes it; "&", "<" and ">" become entities.
struct TCellCode {
  char text[8];
  uint8_t size;   // bytes of text
  uint8_t utf8;   // bytes of UTF-8 before escaping; 0 for NUL, which ends a text
  bool plain;     // written as it is
};
using TCellCodes = std::array<TCellCode, 256>;
// The most bytes of XML one text byte becomes.
constexpr size_t kCodeSize = 7;

TCellCodes MakeCellCodes() {
  TCellCodes codes{};
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    std::string text(1, c);
    if (byte >= 0x80) {
      std::optional<std::string> utf8 = Windows1251ToUtf8(text);
      if (!utf8) throw EInOutError("Cannot convert a text to UTF-8: the C library has no converter");
      text = *utf8;
    }
    const size_t utf8Size = byte == 0 ? 0 : text.size();
    if (byte > 0 && byte < 0x20 && c != '\t' && c != '\n') {
      char escaped[16];
      std::snprintf(escaped, sizeof escaped, "_x%04X_", byte);
      text = escaped;
    } else if (c == '&') {
      text = "&amp;";
    } else if (c == '<') {
      text = "&lt;";
    } else if (c == '>') {
      text = "&gt;";
    }
    TCellCode& code = codes[static_cast<size_t>(byte)];
    std::memcpy(code.text, text.data(), text.size());
    code.size = static_cast<uint8_t>(text.size());
    code.utf8 = static_cast<uint8_t>(utf8Size);
    code.plain = byte != 0 && text.size() == 1 && text[0] == c;
  }
  return codes;
}

const TCellCodes& CellCodes() {
  static const TCellCodes codes = MakeCellCodes();
  return codes;
}

// What a cell's text comes to: up to its first NUL, cut between two
// characters at kCellBytes of UTF-8.
std::string_view CellTextOf(std::string_view windows1251, const TCellCodes& codes) {
  const size_t nul = windows1251.find('\0');
  if (nul != std::string_view::npos) windows1251 = windows1251.substr(0, nul);
  // A windows-1251 byte is at most 3 bytes of UTF-8: a shorter text is whole.
  if (windows1251.size() <= kCellBytes / 3) return windows1251;
  size_t utf8 = 0, i = 0;
  for (; i < windows1251.size(); ++i) {
    const size_t next = utf8 + codes[static_cast<unsigned char>(windows1251[i])].utf8;
    if (next > kCellBytes) break;
    utf8 = next;
  }
  return windows1251.substr(0, i);
}

// Whether a word of eight bytes holds one that is not plain ASCII (0x80 and
// above, below 0x20, "&", "<", ">"), tested on all eight at once.
bool HasSpecialByte(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
  auto zeroByte = [](uint64_t v) { return (v - kOnes) & ~v & kHighs; };
  return ((word & kHighs) | ((word - 0x20 * kOnes) & ~word & kHighs) | zeroByte(word ^ ('&' * kOnes)) |
          zeroByte(word ^ ('<' * kOnes)) | zeroByte(word ^ ('>' * kOnes))) != 0;
}

// Where the first byte that is not written as it is lies in [from, end).
const char* PlainRun(const char* from, const char* end, const TCellCodes& codes) {
  for (; end - from >= 8; from += 8) {
    uint64_t word;
    std::memcpy(&word, from, 8);
    if (HasSpecialByte(word)) break;
  }
  while (from < end && codes[static_cast<unsigned char>(*from)].plain) ++from;
  return from;
}

// A cell's text as its XML holds it, in UTF-8 and escaped: the text itself
// when it needs neither (plain ASCII), else written into scratch. Eight bytes
// of plain ASCII are copied at once; a word with any other byte goes byte by
// byte through the table, as Cyrillic text does all the way.
std::string_view EscapedText(std::string_view text, TByteBuffer& scratch, const TCellCodes& codes) {
  const char* from = text.data();
  const char* const end = from + text.size();
  const char* run = PlainRun(from, end, codes);
  if (run == end) return text;
  scratch.Clear();
  char* to = scratch.Room(text.size() * kCodeSize);
  std::memcpy(to, from, static_cast<size_t>(run - from));
  to += run - from;
  to = WriteByWords(to, text.substr(static_cast<size_t>(run - from)), HasSpecialByte, [&codes](char* at, char byte) {
    const TCellCode& code = codes[static_cast<unsigned char>(byte)];
    std::memcpy(at, code.text, sizeof code.text);
    return at + code.size;
  });
  scratch.Advance(to);
  return scratch.View();
}

// Spaces at either end of a text are kept only when the cell says so.
bool NeedsPreserve(std::string_view text) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
  return space(text.front()) || space(text.back());
}

// A whole number of at most 15 digits (a double holds it exactly), as the
// digits a spreadsheet shows: without leading zeros.
std::optional<std::string_view> WholeNumber(std::string_view text) {
  if (text.empty() || text.size() > 15) return std::nullopt;
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  const size_t first = text.find_first_not_of('0');
  return first == std::string_view::npos ? std::string_view("0") : text.substr(first);
}

// A number as C's "%.16G" writes it, without a locale's decimal comma, in
// text (which holds any double's).
struct TNumberText {
  char text[32];
};

std::string_view NumberText(double value, TNumberText& number) {
  const std::to_chars_result result =
      std::to_chars(number.text, number.text + sizeof number.text, value, std::chars_format::general, 16);
  std::replace(number.text, result.ptr, 'e', 'E');
  return std::string_view(number.text, static_cast<size_t>(result.ptr - number.text));
}

// A record date as a spreadsheet's serial number: days since 31 December
// 1899 (with the day 29 February 1900 that spreadsheets count), the time
// of day as a fraction.
double SerialDate(const TRecordDate& d) {
  const double seconds = (d.Hour * 60 * 60 + d.Minute * 60 + static_cast<double>(d.Second)) / (24 * 60 * 60.0);
  static const int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int range = d.Year - 1900;
  const int leap = d.Year % 4 == 0 && (d.Year % 100 > 0 || d.Year % 400 == 0) ? 1 : 0;
  int days = 0;
  for (int i = 0; i < d.Month - 1; ++i) days += kMonthDays[i] + (i == 1 ? leap : 0);
  days += d.Day;
  days += range * 365 + range / 4 - range / 100 + (range + 300) / 400 - leap;
  if (days > 59) ++days;
  return days + seconds;
}

// ---- Names and places ----------------------------------------------------

// A column's letters: A ... Z, AA ...
std::string ColumnLetters(size_t column) {
  std::string letters;
  for (size_t n = column + 1; n > 0; n = (n - 1) / 26) letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
  return letters;
}

// Text in an XML element; in an attribute also quotes and line feeds.
std::string EscapedXml(std::string_view text, bool attribute) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += attribute ? "&quot;" : "\""; break;
      case '\n': out += attribute ? "&#xA;" : "\n"; break;
      default: out += c;
    }
  }
  return out;
}

// A sheet's name: at most 31 characters, none of those a name may not hold.
std::string SheetName(const std::string& base, int number) {
  std::string name;
  for (char c : base)
    if (std::string_view("[]:*?/\\").find(c) == std::string_view::npos) name += c;
  const std::string suffix = number > 1 ? " " + std::to_string(number) : "";
  return name.substr(0, kSheetNameSize - suffix.size()) + suffix;
}

// A sheet's name as a formula refers to it: in quotes (an inner quote
// doubled) unless it holds only letters, digits, "_" and ".".
std::string QuotedSheetName(const std::string& name) {
  const bool plain = std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
  });
  if (plain) return name;
  std::string quoted = "'";
  for (char c : name) {
    quoted += c;
    if (c == '\'') quoted += '\'';
  }
  return quoted + "'";
}

std::string AsciiLower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// A column's width as the file holds it: the characters' width in pixels of
// the default font (7 a digit, 5 of padding), back in characters to 1/256.
double ColumnWidth(double width) {
  constexpr double kDigit = 7, kPadding = 5;
  if (width <= 0) return width;
  const auto pixels = width < 1 ? static_cast<uint16_t>(width * (kDigit + kPadding) + 0.5)
                                : static_cast<uint16_t>(static_cast<uint16_t>(width * kDigit + 0.5) + kPadding);
  return static_cast<uint16_t>(pixels / kDigit * 256.0) / 256.0;
}

// ---- The book's own parts ----------------------------------------------

struct TSheetInfo {
  std::string name;
  size_t columns = 0;
  size_t lastRow = 0;  // of the filter, from 0
  bool frozen = true;
};

std::string ContentTypesXml(size_t sheets) {
  std::string xml(kXmlDeclaration);
  xml +=
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
      "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
      "ContentType=\"application/xml\"/><Override PartName=\"/docProps/app.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/><Override "
      "PartName=\"/docProps/core.xml\" ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
      "<Override PartName=\"/xl/styles.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/><Override "
      "PartName=\"/xl/theme/theme1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.theme+xml\"/>"
      "<Override PartName=\"/xl/workbook.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>";
  for (size_t i = 1; i <= sheets; ++i)
    xml += "<Override PartName=\"/xl/worksheets/sheet" + std::to_string(i) +
           ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
  return xml + "</Types>";
}

std::string RootRelsXml() {
  std::string xml(kXmlDeclaration);
  return xml +
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
         "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
         "Target=\"xl/workbook.xml\"/><Relationship Id=\"rId2\" "
         "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" "
         "Target=\"docProps/core.xml\"/><Relationship Id=\"rId3\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties\" "
         "Target=\"docProps/app.xml\"/></Relationships>";
}

std::string WorkbookRelsXml(size_t sheets) {
  const std::string kind = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  auto relationship = [&](size_t id, const std::string& type, const std::string& target) {
    return "<Relationship Id=\"rId" + std::to_string(id) + "\" Type=\"" + kind + type + "\" Target=\"" + target + "\"/>";
  };
  std::string xml(kXmlDeclaration);
  xml += "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (size_t i = 1; i <= sheets; ++i) xml += relationship(i, "worksheet", "worksheets/sheet" + std::to_string(i) + ".xml");
  xml += relationship(sheets + 1, "theme", "theme/theme1.xml");
  xml += relationship(sheets + 2, "styles", "styles.xml");
  return xml + "</Relationships>";
}

// The filter of each sheet is a hidden name of the workbook; the names go
// in the order of their sheets' quoted names, in lower case.
std::string WorkbookXml(const std::vector<TSheetInfo>& sheets) {
  std::string xml(kXmlDeclaration);
  xml +=
      "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><fileVersion appName=\"xl\" "
      "lastEdited=\"4\" lowestEdited=\"4\" rupBuild=\"4505\"/><workbookPr defaultThemeVersion=\"124226\"/><bookViews>"
      "<workbookView xWindow=\"240\" yWindow=\"15\" windowWidth=\"16095\" windowHeight=\"9660\"/></bookViews><sheets>";
  struct TFilterName {
    std::string key, xml;
  };
  std::vector<TFilterName> names;
  for (size_t i = 0; i < sheets.size(); ++i) {
    const TSheetInfo& sheet = sheets[i];
    xml += "<sheet name=\"" + EscapedXml(sheet.name, true) + "\" sheetId=\"" + std::to_string(i + 1) + "\" r:id=\"rId" +
           std::to_string(i + 1) + "\"/>";
    if (sheet.columns == 0) continue;
    const std::string quoted = QuotedSheetName(sheet.name);
    const std::string range = quoted + "!$A$1:$" + ColumnLetters(sheet.columns - 1) + "$" + std::to_string(sheet.lastRow + 1);
    names.push_back({AsciiLower(quoted + "!_FilterDatabase"),
                     "<definedName name=\"_xlnm._FilterDatabase\" localSheetId=\"" + std::to_string(i) + "\" hidden=\"1\">" +
                         EscapedXml(range, false) + "</definedName>"});
  }
  xml += "</sheets>";
  if (!names.empty()) {
    std::stable_sort(names.begin(), names.end(), [](const TFilterName& a, const TFilterName& b) { return a.key < b.key; });
    xml += "<definedNames>";
    for (const TFilterName& name : names) xml += name.xml;
    xml += "</definedNames>";
  }
  return xml + "<calcPr calcId=\"124519\" fullCalcOnLoad=\"1\"/></workbook>";
}

// The book's properties, with a fixed date (1 January 2000) so that the same
// rows make the same file.
std::string CoreXml() {
  std::string xml(kXmlDeclaration);
  return xml +
         "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
         "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
         "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
         "<dc:creator></dc:creator><cp:lastModifiedBy></cp:lastModifiedBy><dcterms:created "
         "xsi:type=\"dcterms:W3CDTF\">2000-01-01T00:00:00Z</dcterms:created><dcterms:modified "
         "xsi:type=\"dcterms:W3CDTF\">2000-01-01T00:00:00Z</dcterms:modified></cp:coreProperties>";
}

std::string AppXml(const std::vector<TSheetInfo>& sheets) {
  std::string xml(kXmlDeclaration);
  xml +=
      "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
      "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\"><Application>Microsoft "
      "Excel</Application><DocSecurity>0</DocSecurity><ScaleCrop>false</ScaleCrop><HeadingPairs><vt:vector "
      "size=\"2\" baseType=\"variant\"><vt:variant><vt:lpstr>Worksheets</vt:lpstr></vt:variant><vt:variant><vt:i4>";
  xml += std::to_string(sheets.size()) + "</vt:i4></vt:variant></vt:vector></HeadingPairs><TitlesOfParts><vt:vector size=\"" +
         std::to_string(sheets.size()) + "\" baseType=\"lpstr\">";
  for (const TSheetInfo& sheet : sheets) xml += "<vt:lpstr>" + EscapedXml(sheet.name, false) + "</vt:lpstr>";
  return xml +
         "</vt:vector></TitlesOfParts><Company></Company><LinksUpToDate>false</LinksUpToDate><SharedDoc>false"
         "</SharedDoc><HyperlinksChanged>false</HyperlinksChanged><AppVersion>12.0000</AppVersion></Properties>";
}

}  // namespace

// ---- The book ----------------------------------------------------------

struct TXlsxBook::TState {
  TState(IDisk& disk, const std::string& path, bool keepSame)
      : file(keepSame ? TAtomicFileWriter::KeepingSame(disk, path) : TAtomicFileWriter(disk, path, false)),
        zip(file),
        codes(CellCodes()) {}

  TAtomicFileWriter file;
  TZipWriter zip;
  const TCellCodes& codes;
  TStyles styles;
  std::array<std::string, kFormats + 1> styleAttributes;  // " s=\"N" by number
  std::vector<TSheetInfo> sheets;

  // The sheet being written (with rowsLeft, the rows of the sheets it goes
  // on to).
  bool inSheet = false;
  std::string sheetBase;
  int sheetNumber = 0;
  std::vector<TSheetColumn> columns;
  std::vector<std::string> cellStarts;  // "<c r=\"B" for each column
  bool identifiers = false;             // a column is formatted as text
  size_t sheetRows = 0;                 // rows of this sheet, the header's not counted
  size_t rowsLeft = 0;                  // rows announced and not yet written, this sheet's included
  size_t row = 0;                       // the row being written, from 0 (the header's)
  size_t column = 0;
  char rowDigits[24];
  size_t rowDigitsSize = 0;
  bool rowOpen = false;
  // The sheet's XML goes to the zip as pieces: the markup and row numbers
  // between two texts as one, each text as one (TPieceDeflater finds the
  // repeats where they begin). Until the sheet's start is written, they
  // wait in held.
  bool started = false;
  TByteBuffer markup;
  TByteBuffer scratch;
  std::string dateText;  // a date cell's text, for ParseRecordDate
  std::vector<std::optional<std::string>> recurring;  // RecurringCell's XML by key
  TByteBuffer held;
  std::vector<std::pair<size_t, TPieceKind>> heldPieces;  // end in held, kind

  void NextSheet(bool frozen = true);
  void StartWhenKnown();
  void WriteSheetStart();
  void FinishSheet();
  void StartRow(size_t index);
  void OpenRow();
  void EndRow();
  void Piece(std::string_view bytes, TPieceKind kind);
  void Text(std::string_view text);
  void CellStart(int style);
  void TextCell(std::string_view text, int style);
  void BlankCell(int style);
  void NumberCell(std::string_view number, int style);
  [[noreturn]] void Fail(const std::string& why) { throw EFCreateError(file.Path(), why); }
};

void TXlsxBook::TState::NextSheet(bool frozen) {
  const std::string name = SheetName(sheetBase, ++sheetNumber);
  if (name.empty()) Fail("a sheet needs a name");
  if (name.front() == '\'' || name.back() == '\'') Fail("a sheet's name may not begin or end with an apostrophe");
  for (const TSheetInfo& sheet : sheets)
    if (AsciiLower(sheet.name) == AsciiLower(name)) Fail("the book has a sheet named " + name + " already");
  sheets.push_back({name, columns.size(), 0, frozen});
  sheetRows = std::min(rowsLeft, kRowsPerSheet - 1);
  // The filter covers the header and at least one row below it.
  sheets.back().lastRow = std::max<size_t>(sheetRows, 1);
  inSheet = true;
  started = false;
  StartRow(0);
  for (column = 0; column < columns.size(); ++column) {
    const std::string_view title = columns[column].Title;
    OpenRow();
    // The titles are UTF-8 already: escaped, never cut. An empty one is an
    // empty cell in the header's format.
    if (title.empty())
      BlankCell(styles.Index(kHeader));
    else
      TextCell(EscapedText(title, scratch, codes), styles.Index(kHeader));
  }
  EndRow();
}

// The sheet's columns name the text format's number, which the first
// identifier among the rows decides; until then the rows wait in memory (a
// sheet without identifiers waits to its end).
void TXlsxBook::TState::StartWhenKnown() {
  if (!started && (!identifiers || styles.Has(kTextFormat))) WriteSheetStart();
}

// The sheet's XML up to its rows, then the rows that waited for it.
void TXlsxBook::TState::WriteSheetStart() {
  const TSheetInfo& sheet = sheets.back();
  std::string head(kXmlDeclaration);
  head +=
      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><dimension ref=\"A1";
  if (!columns.empty()) head += ":" + ColumnLetters(columns.size() - 1) + std::to_string(sheet.lastRow + 1);
  head += "\"/><sheetViews><sheetView ";
  if (sheets.size() == 1) head += "tabSelected=\"1\" ";
  head += "workbookViewId=\"0\"";
  if (sheet.frozen)
    head +=
        "><pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/><selection "
        "pane=\"bottomLeft\"/></sheetView>";
  else
    head += "/>";
  head += "</sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>";
  if (!columns.empty()) {
    head += "<cols>";
    for (size_t c = 0; c < columns.size(); ++c) {
      const std::string number = std::to_string(c + 1);
      TNumberText width;
      head += "<col min=\"" + number + "\" max=\"" + number + "\" width=\"" +
              std::string(NumberText(ColumnWidth(columns[c].Width), width)) + "\"";
      if (columns[c].Type == TCellType::Identifier) head += " style=\"" + std::to_string(styles.Index(kTextFormat)) + "\"";
      if (columns[c].Width != 8.43) head += " customWidth=\"1\"";
      head += "/>";
    }
    head += "</cols><sheetData>";
  }
  zip.StartEntry("xl/worksheets/sheet" + std::to_string(sheets.size()) + ".xml");
  zip.Write(head);
  started = true;
  size_t from = 0;
  for (const auto& [end, kind] : heldPieces) {
    zip.Write(held.View().substr(from, end - from), kind);
    from = end;
  }
  held.Clear();
  heldPieces.clear();
}

void TXlsxBook::TState::Piece(std::string_view bytes, TPieceKind kind) {
  if (started) {
    zip.Write(bytes, kind);
    return;
  }
  held.Append(bytes);
  heldPieces.emplace_back(held.Size(), kind);
}

// A text goes out as a piece of its own, after the markup before it.
void TXlsxBook::TState::Text(std::string_view text) {
  Piece(markup.View(), TPieceKind::Markup);
  markup.Clear();
  Piece(text, TPieceKind::Text);
}

void TXlsxBook::TState::FinishSheet() {
  if (!inSheet) return;
  inSheet = false;
  if (row != sheetRows + 1) Fail("the book was given fewer rows than it was told");
  if (!started) WriteSheetStart();
  const TSheetInfo& sheet = sheets.back();
  if (!columns.empty())
    markup.Append("</sheetData><autoFilter ref=\"A1:" + ColumnLetters(columns.size() - 1) + std::to_string(sheet.lastRow + 1) +
                  "\"/>");
  else
    markup.Append("<sheetData/>");
  markup.Append("<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/></worksheet>");
  zip.Write(markup.View());
  markup.Clear();
  zip.EndEntry();
}

void TXlsxBook::TState::StartRow(size_t index) {
  row = index;
  column = 0;
  rowOpen = false;
  const std::to_chars_result digits = std::to_chars(rowDigits, rowDigits + sizeof rowDigits, row + 1);
  rowDigitsSize = static_cast<size_t>(digits.ptr - rowDigits);
}

// A row is written only when it has a cell.
void TXlsxBook::TState::OpenRow() {
  if (rowOpen) return;
  rowOpen = true;
  markup.Append("<row r=\"");
  markup.Append({rowDigits, rowDigitsSize});
  markup.Append("\">");
}

void TXlsxBook::TState::EndRow() {
  if (rowOpen) markup.Append("</row>");
  StartRow(row + 1);
  StartWhenKnown();
}

// "<c r=\"B12\"" and the format's number, when it has one.
void TXlsxBook::TState::CellStart(int style) {
  markup.Append(cellStarts[column]);
  markup.Append({rowDigits, rowDigitsSize});
  if (style) {
    std::string& attribute = styleAttributes[static_cast<size_t>(style)];
    if (attribute.empty()) attribute = "\" s=\"" + std::to_string(style);
    markup.Append(attribute);
  }
}

void TXlsxBook::TState::TextCell(std::string_view text, int style) {
  CellStart(style);
  markup.Append(NeedsPreserve(text) ? "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" : "\" t=\"inlineStr\"><is><t>");
  Text(text);
  markup.Append("</t></is></c>");
}

void TXlsxBook::TState::BlankCell(int style) {
  CellStart(style);
  markup.Append("\"/>");
}

void TXlsxBook::TState::NumberCell(std::string_view number, int style) {
  CellStart(style);
  markup.Append("\"><v>");
  Text(number);
  markup.Append("</v></c>");
}

TXlsxBook::TXlsxBook(IDisk& disk, const std::string& path, bool keepSame)
    : state_(std::make_unique<TState>(disk, path, keepSame)) {
  // The parts that list the sheets or the formats go after the sheets; the
  // fixed ones go first, as tools that tell a file's type by its first
  // entries look for (the package's relationships, then parts in "docProps/"
  // and "xl/").
  TZipWriter& zip = state_->zip;
  zip.AddEntry("_rels/.rels", RootRelsXml());
  zip.AddEntry("docProps/core.xml", CoreXml());
  zip.AddEntry("xl/theme/theme1.xml", kXlsxTheme);
}

TXlsxBook::~TXlsxBook() = default;

void TXlsxBook::StartSheet(const std::string& name, std::vector<TSheetColumn> columns, size_t rows) {
  TState& s = *state_;
  s.FinishSheet();
  if (columns.size() > kColumnsPerSheet) s.Fail("a sheet holds at most 16,384 columns");
  s.sheetBase = name;
  s.sheetNumber = 0;
  s.columns = std::move(columns);
  s.cellStarts.clear();
  s.identifiers = false;
  for (size_t c = 0; c < s.columns.size(); ++c) {
    s.cellStarts.push_back("<c r=\"" + ColumnLetters(c));
    if (s.columns[c].Type == TCellType::Identifier) s.identifiers = true;
  }
  s.rowsLeft = rows;
  s.NextSheet();
}

void TXlsxBook::Cell(std::string_view windows1251) {
  TState& s = *state_;
  if (!s.inSheet || s.column >= s.columns.size()) return;
  if (!windows1251.empty()) {
    const TCellType type = s.columns[s.column].Type;
    const std::string_view text = CellTextOf(windows1251, s.codes);
    if (type == TCellType::Number) {
      if (const std::optional<std::string_view> number = WholeNumber(windows1251)) {
        s.OpenRow();
        s.NumberCell(*number, 0);
        ++s.column;
        return;
      }
    } else if (type == TCellType::Date) {
      TRecordDate d;
      s.dateText.assign(windows1251);
      if (ParseRecordDate(s.dateText, d) && d.Exact) {
        s.OpenRow();
        TNumberText serial;
        s.NumberCell(NumberText(SerialDate(d), serial), s.styles.Index(d.HasTime ? kDateTimeFormat : kDateFormat));
        ++s.column;
        return;
      }
    }
    if (!text.empty()) {
      s.OpenRow();
      s.TextCell(EscapedText(text, s.scratch, s.codes), type == TCellType::Identifier ? s.styles.Index(kTextFormat) : 0);
    } else if (type == TCellType::Identifier) {
      // A text that begins with NUL is an empty cell, which keeps its
      // column's format.
      s.OpenRow();
      s.BlankCell(s.styles.Index(kTextFormat));
    }
  }
  ++s.column;
}

void TXlsxBook::RecurringCell(std::string_view windows1251, size_t key) {
  TState& s = *state_;
  if (!s.inSheet || s.column >= s.columns.size()) return;
  const TCellType type = s.columns[s.column].Type;
  // Numbers and dates have cells of their own kinds.
  if (type != TCellType::Text) return Cell(windows1251);
  if (key >= s.recurring.size()) s.recurring.resize(key + 1);
  std::optional<std::string>& xml = s.recurring[key];
  if (!xml) xml.emplace(EscapedText(CellTextOf(windows1251, s.codes), s.scratch, s.codes));
  if (!xml->empty()) {
    s.OpenRow();
    s.TextCell(*xml, 0);
  }
  ++s.column;
}

void TXlsxBook::EndRow() {
  TState& s = *state_;
  if (!s.inSheet) return;
  if (s.rowsLeft == 0) s.Fail("the book was given more rows than it was told");
  --s.rowsLeft;
  s.EndRow();
  if (s.row == s.sheetRows + 1 && s.rowsLeft > 0) {
    s.FinishSheet();
    s.NextSheet();
  }
}

bool TXlsxBook::Commit() {
  TState& s = *state_;
  s.FinishSheet();
  // A book of no sheet still has one: an empty sheet, as spreadsheet
  // programs make.
  if (s.sheets.empty()) {
    s.sheetBase = "Sheet1";
    s.sheetNumber = 0;
    s.columns.clear();
    s.cellStarts.clear();
    s.identifiers = false;
    s.rowsLeft = 0;
    s.NextSheet(false);
    s.FinishSheet();
  }
  s.zip.AddEntry("[Content_Types].xml", ContentTypesXml(s.sheets.size()));
  s.zip.AddEntry("xl/_rels/workbook.xml.rels", WorkbookRelsXml(s.sheets.size()));
  s.zip.AddEntry("xl/workbook.xml", WorkbookXml(s.sheets));
  s.zip.AddEntry("xl/styles.xml", s.styles.Xml());
  s.zip.AddEntry("docProps/app.xml", AppXml(s.sheets));
  s.zip.Finish();
  s.file.Commit();
  return !s.file.Kept();
}
