#pragma once
// The computer page builder: one report file becomes one computer page (when
// it changed) and adds its lines to every run-wide list.
#include <string>

#include "page/RunInputs.h"
#include "page/RunLists.h"
#include "storage/kvIniFile.h"
#include "template/PageContext.h"

// The part of a computer page left to a page worker: the header lines and the
// drive lines, with the step the page builder was at.
struct TPendingPage {
  std::string File;
  TStringList Header;  // the page's first lines, from sh_start.txt
  TStringList Drives;  // the drive lines of the drives block
  TStringList Changes;  // what the {<Changes>} tag becomes
  std::string StepText;     // the step text when the page was handed over
  long long StepCounter = 0;  // the trace's counter then
};

// Reads the report, builds its page when `changed` and adds its lines to the
// run's lists. With `pending` given, a changed report's page is built only up
// to its header and the rest is left in *pending (File set) for a page
// worker; without, the page file is written here. changes, when given, are
// the lines the page's {<Changes>} tag becomes (the computer's recent
// history).
// facts, when given, are the report's facts already read
// (ReadComputerFacts), taken into the lists instead of read again.
void ProcessFlie(const TRunInputs& in, TRunLists& lists, TPageContext& page, const std::string& file,
                 TkvIniFile& report, bool changed, TPendingPage* pending = nullptr,
                 const TStringList* changes = nullptr, TComputerFacts* facts = nullptr);

// The steps the rest of a page takes (BuildPageBody), which a page builder
// that hands a page over counts without taking them.
constexpr int kPageBodySteps = 3;

// The rest of a computer page once its header lines are in page.OutHTML: the
// drives block from the drive lines (used up), the report's sections and the
// footer. It needs nothing of the run but its inputs. A footer line that
// holds the {<Changes>} tag becomes the changes lines (the tag's line is
// left out when there are none).
void BuildPageBody(const TRunInputs& in, TPageContext& page, const std::string& file, TkvIniFile& report,
                   TStringList& drives, const TStringList& changes = TStringList());
// The page name of a report file, without ".htm": the file's own name,
// unless that is the name of one of the run's own pages (letter case
// ignored) or ends in "~"; then the name and a "~". Different report names
// always get different page names, and no report takes a list page's name.
std::string ComputerPageBase(const std::string& file);
// False when the page name would be too long for a file name.
bool PageNameUsable(const std::string& file);
// The page file of a report file.
std::string ComputerPagePath(const TSettings& settings, const std::string& file);
// Writes the page's lines to its file (atomically; synced with the run's
// other pages at the end). Throws EFCreateError when it cannot be written.
void OutHTML_SaveToFile(IDisk& disk, const TPageContext& page, const std::string& path);
