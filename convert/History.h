#pragma once
// Each computer's history: when a report is read, the facts it tells
// (identity, user, addresses, system, processor, memory, disks, board, BIOS,
// software titles, the raw values of the watched S.M.A.R.T. attributes) are
// kept as a snapshot in the run's database, and every difference from the
// snapshot kept before becomes an event. A computer is its report's file
// name: a report that keeps its name keeps its history.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "page/ComputerFacts.h"
#include "page/ReportLines.h"
#include "page/RunInputs.h"
#include "storage/StringList.h"
#include "storage/kvIniFile.h"

struct THistoryEvent {
  std::string Computer;  // the report's file name
  std::string OldDate, NewDate;  // the record dates of the two reports
  std::string Kind;      // a key of kEventKinds ("software+", "memory" ...)
  std::string Subject;   // the title, the disk, the disk and attribute; "" for the rest
  std::string OldValue, NewValue;
  int64_t Seen = 0;      // when the run found it, seconds since the epoch
};

// The snapshot of a report's facts, as bytes for the database; its
// software titles are kept as their numbers in codes.
std::string TakeSnapshot(const TRunInputs& in, TkvIniFile& report, TTextCodes& codes);
// The events between an earlier and a later snapshot of computer `name`,
// in a fixed order; none when either snapshot cannot be read.
std::vector<THistoryEvent> CompareSnapshots(const std::string& name, std::string_view before, std::string_view after,
                                            const TTextCodes& codes);
// The words a page shows for an event's kind.
std::string EventKindText(const std::string& kind);

// The line templates of the changes (sh_changes_l.txt): a computer's group
// on changes.htm (start, row, end), the line of a page without changes, and
// the block of a computer page (start, row, end).
struct TChangeTemplates {
  bool Loaded = false;
  TStringList Page;   // sh_changes.txt
  TStringList Lines;  // sh_changes_l.txt
};
// Loads both templates; Loaded false when either is missing or the line
// template is short.
TChangeTemplates LoadChangeTemplates(const std::string& pageTemplate);

// The lines the {<Changes>} tag of a computer page becomes: the computer's
// events (newest first) in the block of the line template; none without
// events or templates.
TStringList ComputerChangeLines(const TChangeTemplates& templates, const std::vector<THistoryEvent>& events, int days);

struct TListPagesRun;
// Writes changes.htm: the events of the last days, grouped by computer, the
// computer with the newest event first.
void WriteChangesPage(TListPagesRun& run, const TChangeTemplates& templates, const std::vector<THistoryEvent>& events,
                      int days);
