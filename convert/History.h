#pragma once
// Each computer's history: when a report is read, the facts it tells
// (identity, user, addresses, system, processor, memory, disks, board, BIOS,
// software titles, the raw values of the watched S.M.A.R.T. attributes) are
// kept as a snapshot in the run's database, and every difference from the
// snapshot kept before becomes an event; so does a report that is new and
// one that is gone. A computer is its report's file name: a report that
// keeps its name keeps its history.
//
// Identities as the rest of the site has them: a program is its title with
// letter case ignored (as the catalog counts it), a disk its model and
// serial number, its size and firmware being facts of it that change.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "convert/HistoryEvent.h"
#include "page/ComputerFacts.h"
#include "page/ReportLines.h"
#include "page/RunInputs.h"
#include "storage/StringList.h"
#include "storage/kvIniFile.h"

// The facts history compares. Disks are their descriptions ("MODEL  80 Gb
// S/N X  FW Y"), S.M.A.R.T. values "description<TAB>attribute<TAB>raw".
// Software titles are the programs as the page lists them; the database
// keeps them as their numbers in its codes, sorted, each once.
struct TSnapshot {
  std::string RecordDate, Name, User, IP, MAC, OS, Processor, Memory, Board, BIOS;
  std::vector<std::string> Disks, Smart;
  std::vector<std::string> SoftwareTitles;  // as read from a report
  std::vector<long long> Software;          // as kept in the database
};

// The snapshot of a computer's facts.
TSnapshot TakeSnapshot(const TComputerFacts& facts);
// A computer's programs as the run's lists hold them: their numbers (Ids)
// in the lists' table of titles (Titles), when known.
struct TRunPrograms {
  const TTitleTable* Titles = nullptr;
  const std::vector<int>* Ids = nullptr;
};
// The snapshot as bytes for the database.
std::string EncodeSnapshot(TSnapshot& snapshot, TTextCodes& codes, const TRunPrograms& run = {});
// The events between the stored snapshot of computer `name` and the one
// just taken, in a fixed order; none when the stored one cannot be read.
// Without a stored snapshot the computer is new: one event, when the
// database knew reports before (a database made in this run knows none, and
// its first run would call every computer new).
std::vector<THistoryEvent> CompareSnapshots(const std::string& name, std::string_view before, const TSnapshot& after,
                                            const TTextCodes& codes, bool databaseKnewReports);
// The event of a computer whose report is gone, from its stored snapshot;
// none without one.
std::vector<THistoryEvent> GoneEvents(const std::string& name, std::string_view before, const TTextCodes& codes);
// A disk description cut into its identity (model and serial number), its
// size and its firmware.
struct TDiskIdentity {
  std::string Key, Size, Firmware;
};
TDiskIdentity DiskIdentity(const std::string& info);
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
TChangeTemplates LoadChangeTemplates(IDisk& disk, const std::string& pageTemplate);

// The lines the {<Changes>} tag of a computer page becomes: the computer's
// events (newest first) in the block of the line template; none without
// events or templates.
// total: how many events the computer has in the days, of which `events`
// are shown; the rest are counted in a last row.
TStringList ComputerChangeLines(const TChangeTemplates& templates, const std::vector<THistoryEvent>& events, int days,
                                size_t total = 0);

// How many of a computer's events its page and changes.htm show; the rest
// are counted in a last row.
constexpr size_t kChangeRowsPerComputer = 50;
// Past cap events of one computer in one run, the rest become one event
// that counts them ("312 more changes"), so that a report that swaps its
// software every run cannot flood the history.
void CapEvents(std::vector<THistoryEvent>& events, size_t cap);

struct TListPagesRun;
// Writes changes.htm: the events of the last days, grouped by computer, the
// computer with the newest event first. A group is headed by the computer's
// name (the report file's name too where two groups share a name), linked
// to its page while the page is there.
// events: each computer's newest, at most kChangeRowsPerComputer; totals:
// how many each computer has in the days.
void WriteChangesPage(TListPagesRun& run, const TChangeTemplates& templates, const std::vector<THistoryEvent>& events,
                      int days, const std::map<std::string, size_t>& totals = {});
