#pragma once
// What the run reads before its per-file pass and only reads from then on:
// the settings, the computer page's templates, the pictures, the report
// sections to show and the look-ups (board, S.M.A.R.T., MAC makers). Page
// workers share one TRunInputs; nothing in it changes during the pass.
#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Disk.h"
#include "storage/Settings.h"
#include "storage/StringList.h"
#include "template/Motherboard.h"
#include "template/Sections.h"

struct TRunInputs {
  TRunInputs(const TSettings& settings, IDisk& disk, const IClock& clock)
      : Settings(settings), Disk(disk), Clock(clock) {}

  const TSettings& Settings;
  // Where the run reads and writes, and its time (page workers share both:
  // each may be used from any thread).
  IDisk& Disk;
  const IClock& Clock;
  std::string Credit;  // the converter as the credit line names it

  TStringList StartTemplate;  // sh_start.txt
  TStringList EndTemplate;    // sh_end.txt
  TSectionInputs Sections;
  TStringList MacVendors;     // the MAClist reference list
  std::unique_ptr<const TBoardLookup> Board;
  // The first characters of every user sort pattern: a value that begins
  // with none of them cannot match any.
  std::string UserSortFirstChars;
  // S.M.A.R.T. attributes the health page looks at: the watched ones (raw
  // value must stay 0) and all of those with the critical ones.
  std::vector<int> WatchedAttributes, HealthAttributes;
};

// Fills the inputs the pages need: the templates, the pictures' names, the
// section names given, the look-ups. Throws EFOpenError when a template
// cannot be read; missing reference lists give empty look-ups.
void LoadPageInputs(TRunInputs& in, TStringList sectionNames);
