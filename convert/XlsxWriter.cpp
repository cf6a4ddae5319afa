#include "convert/XlsxWriter.h"

#include <xlsxwriter.h>

#include <optional>

#include "page/Values.h"
#include "platform/ScratchFolder.h"
#include "storage/Errors.h"
#include "storage/TextEncoding.h"
#include "storage/kvFileUtils.h"
#include "storage/kvStrUtils.h"

namespace {

const char* const kScratchName = "book.xlsx";
// A spreadsheet's rows, the header row included.
constexpr lxw_row_t kRowsPerSheet = LXW_ROW_MAX;
// The longest text a cell holds, in bytes of UTF-8 (the spreadsheet's limit
// of 32,767 characters, which the library counts in bytes).
constexpr size_t kCellBytes = 32767;
// The book's own dates (created, modified): fixed, so that the same rows
// make the same file. 1 January 2000, 00:00 UTC.
constexpr time_t kBookTime = 946684800;

// At most kCellBytes of a UTF-8 text, cut between two characters.
std::string CellText(std::string_view windows1251) {
  std::string utf8;
  if (!AppendWindows1251AsUtf8(utf8, windows1251))
    throw EInOutError("Cannot convert a text to UTF-8: the C library has no converter");
  if (utf8.size() > kCellBytes) {
    size_t cut = kCellBytes;
    while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80) --cut;
    utf8.resize(cut);
  }
  return utf8;
}

// A whole number of at most 15 digits (a double holds it exactly).
std::optional<double> WholeNumber(std::string_view text) {
  if (text.empty() || text.size() > 15) return std::nullopt;
  double value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// A sheet's name: at most 31 characters, none of those a name may not hold.
std::string SheetName(const std::string& base, int number) {
  std::string name;
  for (char c : base)
    if (std::string_view("[]:*?/\\").find(c) == std::string_view::npos) name += c;
  const std::string suffix = number > 1 ? " " + std::to_string(number) : "";
  return name.substr(0, LXW_SHEETNAME_MAX - suffix.size()) + suffix;
}

}  // namespace

struct TXlsxBook::TState {
  TScratchFolder scratch;
  lxw_workbook* book = nullptr;
  lxw_format* header = nullptr;
  lxw_format* text = nullptr;
  lxw_format* date = nullptr;
  lxw_format* dateTime = nullptr;
  lxw_doc_properties properties{};
  // The sheet being written.
  lxw_worksheet* sheet = nullptr;
  std::string sheetBase;
  int sheetNumber = 0;
  std::vector<TSheetColumn> columns;
  lxw_row_t row = 0;
  lxw_col_t column = 0;

  ~TState() {
    // A book never closed is dropped with its scratch files.
    if (book) workbook_close(book);
  }
};

TXlsxBook::TXlsxBook(IDisk& disk, std::string path) : disk_(disk), path_(std::move(path)), state_(std::make_unique<TState>()) {
  TState& s = *state_;
  if (!s.scratch.Valid()) throw EFCreateError(path_, s.scratch.Failure());
  const std::string file = s.scratch.FilePath(kScratchName);
  std::string tmpdir = s.scratch.FilePath("");
  lxw_workbook_options options{};
  // Rows go to the scratch folder as they are written rather than staying
  // in memory: the software export has millions.
  options.constant_memory = LXW_TRUE;
  options.tmpdir = tmpdir.data();
  s.book = workbook_new_opt(file.c_str(), &options);
  if (!s.book) throw EFCreateError(path_, "the spreadsheet library could not start a book");
  s.properties.created = kBookTime;
  workbook_set_properties(s.book, &s.properties);
  s.header = workbook_add_format(s.book);
  format_set_bold(s.header);
  format_set_num_format(s.header, "@");
  s.text = workbook_add_format(s.book);
  format_set_num_format(s.text, "@");
  s.date = workbook_add_format(s.book);
  format_set_num_format(s.date, "yyyy-mm-dd");
  s.dateTime = workbook_add_format(s.book);
  format_set_num_format(s.dateTime, "yyyy-mm-dd hh:mm:ss");
}

TXlsxBook::~TXlsxBook() = default;

void TXlsxBook::StartSheet(const std::string& name, std::vector<TSheetColumn> columns) {
  TState& s = *state_;
  FinishSheet();
  s.sheetBase = name;
  s.sheetNumber = 0;
  s.columns = std::move(columns);
  NextSheet();
}

void TXlsxBook::NextSheet() {
  TState& s = *state_;
  FinishSheet();
  s.sheet = workbook_add_worksheet(s.book, SheetName(s.sheetBase, ++s.sheetNumber).c_str());
  if (!s.sheet) throw EFCreateError(path_, "the spreadsheet library could not add a sheet");
  for (lxw_col_t c = 0; c < s.columns.size(); ++c) {
    const TSheetColumn& column = s.columns[c];
    worksheet_set_column(s.sheet, c, c, column.Width, column.Type == TCellType::Identifier ? s.text : nullptr);
    worksheet_write_string(s.sheet, 0, c, column.Title, s.header);
  }
  s.row = 1;
  s.column = 0;
}

// The header's filter covers every row written; the header stays in view.
void TXlsxBook::FinishSheet() {
  TState& s = *state_;
  if (!s.sheet) return;
  const lxw_row_t last = s.row > 1 ? s.row - 1 : 1;
  if (!s.columns.empty()) worksheet_autofilter(s.sheet, 0, 0, last, static_cast<lxw_col_t>(s.columns.size() - 1));
  worksheet_freeze_panes(s.sheet, 1, 0);
  s.sheet = nullptr;
}

void TXlsxBook::Cell(std::string_view windows1251) {
  TState& s = *state_;
  if (!s.sheet || s.column >= s.columns.size()) return;
  const lxw_col_t c = s.column++;
  if (windows1251.empty()) return;
  lxw_error error = LXW_NO_ERROR;
  switch (s.columns[c].Type) {
    case TCellType::Number:
      if (const std::optional<double> n = WholeNumber(windows1251)) {
        error = worksheet_write_number(s.sheet, s.row, c, *n, nullptr);
        break;
      }
      error = worksheet_write_string(s.sheet, s.row, c, CellText(windows1251).c_str(), nullptr);
      break;
    case TCellType::Date: {
      TRecordDate d;
      if (ParseRecordDate(std::string(windows1251), d) && d.Exact) {
        lxw_datetime when{d.Year, d.Month, d.Day, d.Hour, d.Minute, static_cast<double>(d.Second)};
        error = worksheet_write_datetime(s.sheet, s.row, c, &when, d.HasTime ? s.dateTime : s.date);
        break;
      }
      error = worksheet_write_string(s.sheet, s.row, c, CellText(windows1251).c_str(), nullptr);
      break;
    }
    case TCellType::Identifier:
      error = worksheet_write_string(s.sheet, s.row, c, CellText(windows1251).c_str(), s.text);
      break;
    case TCellType::Text:
      error = worksheet_write_string(s.sheet, s.row, c, CellText(windows1251).c_str(), nullptr);
      break;
  }
  if (error != LXW_NO_ERROR) throw EFCreateError(path_, lxw_strerror(error));
}

void TXlsxBook::EndRow() {
  TState& s = *state_;
  if (!s.sheet) return;
  ++s.row;
  s.column = 0;
  if (s.row == kRowsPerSheet) NextSheet();
}

bool TXlsxBook::Commit(bool keepSame) {
  TState& s = *state_;
  FinishSheet();
  const lxw_error closed = workbook_close(s.book);
  s.book = nullptr;
  if (closed != LXW_NO_ERROR) throw EFCreateError(path_, lxw_strerror(closed));
  TAtomicFileWriter out =
      keepSame ? TAtomicFileWriter::KeepingSame(disk_, path_) : TAtomicFileWriter(disk_, path_, false);
  if (!s.scratch.ReadFile(kScratchName, [&](std::string_view bytes) { out.AppendBytes(bytes); }))
    throw EFCreateError(path_, "the spreadsheet library's file could not be read back");
  out.Commit();
  return !out.Kept();
}
