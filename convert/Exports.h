#pragma once
// The inventory for spreadsheets and scripts, written beside the list pages
// whenever they are made: computers.csv (a row per computer), software.csv (a
// row per computer and title), both RFC 4180 in UTF-8 with a byte-order mark,
// and computers.json (UTF-8: the same fields, the software titles and the
// health findings of each computer). Values are the reports' own texts,
// converted from windows-1251 and quoted for their format.
#include <string>
#include <string_view>
#include <vector>

#include "convert/HealthPage.h"
#include "convert/ListPage.h"
#include "page/RunLists.h"

// Which of the exports to write: those of the computers (computers.csv,
// computers.json) and that of their software (software.csv).
struct TExportParts {
  bool Computers = true;
  bool Software = true;
};
// Writes the files into folder; throws EFCreateError when one cannot be
// written. The number of files written. keepSame: a file that comes out as
// it was is left alone.
int WriteExports(IDisk& disk, TProducedFiles& produced, const std::string& folder, const TRunLists& lists,
                 const THealthFindings& health, bool keepSame, TExportParts parts = {});

// Appends one CSV field, converted from windows-1251 to UTF-8: quoted (quotes
// doubled) when it holds a comma, a quote, a line end, or blanks at an end.
void AppendCsvField(std::string& out, std::string_view windows1251);
// Appends one JSON string, quotes included, converted from windows-1251 to
// UTF-8: quote, backslash and control characters escaped.
void AppendJsonString(std::string& out, std::string_view windows1251);
