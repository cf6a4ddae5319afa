#pragma once
// Spreadsheet files (.xlsx) written with libxlsxwriter, row by row, for the
// exports: every cell has the type its column says, so that a spreadsheet
// keeps an address or an inventory number as written instead of reading it
// as a number or a date, and nothing is ever a formula. Each sheet has a
// header row with a filter and frozen below it.
//
// The library writes the file by name, so it writes into a scratch folder
// of this process's own; Commit then puts the bytes in place atomically
// (and leaves a file that comes out the same alone). The book's dates
// (its properties, the zip's entries) are fixed, so the same rows give the
// same bytes.
#include <memory>
#include <string>

#include "platform/Disk.h"
#include <string_view>
#include <vector>

struct TRecordDate;

// How a column's cells are written.
enum class TCellType {
  Text,        // as a string
  Identifier,  // as a string, in a column formatted as text
  Number,      // a whole number as a number; anything else as a string
  Date,        // a record date as a date; anything else as a string
};

struct TSheetColumn {
  const char* Title;
  TCellType Type;
  double Width;  // in characters
};

class TXlsxBook {
 public:
  // A new book for path; throws EFCreateError when no scratch folder can be
  // made.
  TXlsxBook(IDisk& disk, std::string path);
  ~TXlsxBook();
  TXlsxBook(const TXlsxBook&) = delete;
  TXlsxBook& operator=(const TXlsxBook&) = delete;

  // Starts a sheet with its header row. A sheet holds at most a spreadsheet's
  // rows; the rows beyond go on to sheets of the same columns named
  // "NAME 2", "NAME 3" ...
  void StartSheet(const std::string& name, std::vector<TSheetColumn> columns);
  // The next cell of the current row, in its column's type; the texts are
  // windows-1251.
  void Cell(std::string_view windows1251);
  void EndRow();

  // Writes the book; keepSame leaves a file that comes out the same alone.
  // True when the file was written. Throws EFCreateError.
  bool Commit(bool keepSame);

 private:
  struct TState;
  void NextSheet();
  void FinishSheet();
  IDisk& disk_;
  std::string path_;
  std::unique_ptr<TState> state_;
};
