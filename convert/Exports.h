#pragma once
// The inventory for spreadsheets and scripts, written beside the list pages
// whenever they are made, from the computers' facts (the reading every
// output shares):
//   computers.xlsx, software.xlsx  for spreadsheets: typed cells (addresses,
//     inventory and serial numbers as text, sizes as numbers, record dates
//     as dates), never a formula, a header row with a filter;
//   computers.csv, software.csv  for scripts: RFC 4180 in UTF-8 with a
//     byte-order mark, fields separated by [EXPORTS] Delimiter;
//   computers.json  UTF-8, described by docs/computers.schema.json, with
//     each computer's addresses, programs and health findings.
// Values are trimmed, an empty one stays empty, dates are ISO 8601, every
// adapter and address of a computer is there. A CSV field a spreadsheet
// would take for a formula gets a "'" in front (OWASP's advice against
// CSV injection).
#include <functional>
#include <string>
#include <string_view>

#include "convert/HealthPage.h"
#include "convert/ListPage.h"
#include "page/RunLists.h"
#include "storage/Settings.h"

// Which of the exports to write: those of the computers (computers.csv,
// computers.json, computers.xlsx) and those of their software (software.csv,
// software.xlsx).
struct TExportParts {
  bool Computers = true;
  bool Software = true;
};
// What earlier runs made the software's exports from. They show no dates,
// so a report collected again with the same programs leaves them as they
// were: an export whose stamp (MadeFromStamp) is the one it would be given
// now is left alone without being made.
struct TExportMemory {
  // The digest of the program and settings the exports are made with; ""
  // trusts no earlier stamp.
  std::string MadeWith;
  // The stamp an earlier run gave the file (a full path); "" when none.
  std::function<std::string(const std::string&)> MadeBefore;
};

// Writes the files into the configs folder (a file that comes out as it was
// is left alone, unless ALLFILES); throws EFCreateError when one cannot be
// written. Each file there afterwards goes into produced, the software's
// exports with their stamps. The number of files written.
int WriteExports(IDisk& disk, TProducedFiles& produced, const TSettings& settings, const TRunLists& lists,
                 const THealthFindings& health, TExportParts parts = {}, const TExportMemory& memory = {});

// The field separator [EXPORTS] Delimiter names: ";" or "semicolon", a tab
// or "tab", otherwise ",".
char ExportDelimiter(const std::string& setting);
// Appends one CSV field, converted from windows-1251 to UTF-8: with a "'"
// in front when it begins like a formula (=, +, -, @, tab, CR), and quoted
// (quotes doubled) when it holds the delimiter, a quote, a tab, a line end,
// blanks at an end or got that "'".
void AppendCsvField(std::string& out, std::string_view windows1251, char delimiter = ',');
// Appends one JSON string, quotes included, converted from windows-1251 to
// UTF-8: quote, backslash and control characters escaped.
void AppendJsonString(std::string& out, std::string_view windows1251);
