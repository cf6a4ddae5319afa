#pragma once
// Spreadsheet files (.xlsx) for the exports, written row by row: every cell
// has the type its column says, so that a spreadsheet keeps an address or an
// inventory number as written instead of reading it as a number or a date,
// and nothing is ever a formula. Each sheet has a header row with a filter
// and frozen below it.
//
// The book is a zip archive of XML parts (storage/ZipWriter) streamed into
// the file's TAtomicFileWriter as the rows come: a sheet's XML goes out in
// pieces and is never held whole, so the software export's millions of rows
// cost the same memory as ten. Commit puts the file in place atomically (and
// leaves a file that comes out the same alone). The book's dates (its
// properties, the zip's entries) are fixed, so the same rows give the same
// bytes.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Disk.h"

// How a column's cells are written.
enum class TCellType {
  Text,        // as a string
  Identifier,  // as a string, in a column formatted as text
  Number,      // a whole number as a number; anything else as a string
  Date,        // a record date as a date; anything else as a string
};

struct TSheetColumn {
  const char* Title;  // UTF-8
  TCellType Type;
  double Width;  // in characters
};

class TXlsxBook {
 public:
  // A new book for path; keepSame leaves a file that comes out the same
  // alone. Throws EFCreateError when the file cannot be started.
  TXlsxBook(IDisk& disk, const std::string& path, bool keepSame);
  ~TXlsxBook();
  TXlsxBook(const TXlsxBook&) = delete;
  TXlsxBook& operator=(const TXlsxBook&) = delete;

  // Starts a sheet with its header row; rows is the number of rows that
  // follow (a sheet's XML names its extent before its rows). A sheet holds
  // at most a spreadsheet's rows; the rows beyond go on to sheets of the
  // same columns named "NAME 2", "NAME 3" ... Throws EFCreateError when a
  // sheet of the name is there already.
  void StartSheet(const std::string& name, std::vector<TSheetColumn> columns, size_t rows);
  // The next cell of the current row, in its column's type; the texts are
  // windows-1251. Cells beyond the columns are left out.
  void Cell(std::string_view windows1251);
  // The same, for a text that recurs under the number key (a program's
  // title on every computer that has it): its cell's XML is made once and
  // kept. A key stands for the one text in every call.
  void RecurringCell(std::string_view windows1251, size_t key);
  void EndRow();

  // Finishes the book and puts it in place. True when the file was written
  // (not left alone). Throws EFCreateError, also when the rows written
  // differ from those the sheets were started with.
  bool Commit();

 private:
  struct TState;
  std::unique_ptr<TState> state_;
};
