#pragma once
// The run's database beside the program (varno_w.db, SQLite in WAL mode):
// for every report its size and last-write time, the run-wide lines it gave
// (or why it was skipped) and the snapshot of its facts, and every
// computer's history events. A report whose size and time match is not
// opened again: its lines come from here. Everything a run changes is one
// transaction, committed after the pages are on disk and before the state
// file is written.
//
// A database that cannot be used never stops a conversion: every failure is
// an EDatabaseError, which the run turns into a warning before going on
// without the database.
#include <cstdint>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "convert/FleetCounts.h"
#include "convert/HistoryEvent.h"
#include "page/ReportLines.h"
#include "storage/Database.h"
#include "storage/PositionIndex.h"
#include "storage/Settings.h"
#include "storage/StringList.h"

// One report as the database knows it.
struct TCachedReport {
  int64_t Size = -1;
  std::string Date;
  std::string Skip;   // why it was skipped; "" when it gave lines
  std::string Lines;  // EncodeLines, filled by LoadLines
};

class TReportCache {
 public:
  // Opens the database at path, creating it or its schema when missing. A
  // file that is not a database, or of another schema version, is made anew
  // (Remade() says why). Throws EDatabaseError when it cannot be used.
  TReportCache(IDisk& disk, const std::string& path);

  const std::string& Remade() const { return remade_; }
  bool RemadeDamaged() const { return damaged_; }
  // Why the stored lines cannot be used by a run whose lines are made from
  // lineDigest (the run's plan says what they depend on); "" when they can.
  std::string Outdated(const std::string& lineDigest);
  static constexpr const char* kOtherLines = "the lines were made from other settings, reference lists or program";

  // Reads every report's name, size, time and skip reason; with lines also
  // its lines. Also reads the numbers of the software titles.
  void LoadReports(bool withLines);
  // The report when the database knows it with this size and time.
  const TCachedReport* Unchanged(const std::string& name, int64_t size, const std::string& date) const;
  // The report as last stored, whatever its size and time.
  const TCachedReport* Stored(const std::string& name) const;
  // Lets go of the report's stored lines, once they are in the run's lists:
  // at ten thousand reports they would hold tens of megabytes to the end.
  void DropLines(const std::string& name);
  size_t ReportCount() const { return reports_.size(); }

  // The numbers of the software titles in stored lines and snapshots; new
  // titles are written within the run's transaction.
  TTextCodes& Titles() { return *titles_; }

  // Starts the run's transaction; everything below goes into it.
  void Begin();
  std::string Snapshot(const std::string& name);
  void Store(const std::string& name, int64_t size, const std::string& date, const std::string& skip,
             const std::string& lines, const std::string& snapshot);
  void Forget(const std::string& name);
  // Every stored report's lines are of no more use (their snapshots are).
  void OutdateReports();
  void AddEvents(const std::vector<THistoryEvent>& events);
  // Events seen at or after since, newest first: of one computer, or of
  // all; at most `rows` of each computer.
  std::vector<THistoryEvent> EventsOf(const std::string& computer, int64_t since, size_t rows = SIZE_MAX);
  std::vector<THistoryEvent> Events(int64_t since, size_t rows = SIZE_MAX);
  // How many events each computer (or one) has seen at or after since.
  std::map<std::string, size_t> EventCounts(int64_t since);
  size_t EventCountOf(const std::string& computer, int64_t since);
  void DropEventsBefore(int64_t before);
  void SetLineDigest(const std::string& lineDigest);
  // The fleet's counts by day, for the overview's trends: a day's counts
  // replace what the day had; days are given oldest first.
  void PutDayCounts(const TDayCounts& counts);
  std::vector<TDayCounts> DayCountsSince(const std::string& firstDay);
  void DropDayCountsBefore(const std::string& day);
  void Commit();

  // The files of a database at path (the database, its log and index).
  static std::vector<std::string> Files(const std::string& path);

 private:
  static void KeepPrivate(IDisk& disk, const std::string& path);
  void MakeSchema();
  // Brings a database of an earlier version that this one only adds to up
  // to date, keeping what it holds; false for one that must be made anew.
  bool Upgrade(int64_t version);
  std::string Meta(const char* key);
  void SetMeta(const char* key, const std::string& value);

  // The titles table, all of it in memory: a run looks up every title of
  // every report it reads.
  class TTitleCodes : public TTextCodes {
   public:
    explicit TTitleCodes(TDatabase& db) : db_(db) {}
    void Load();
    long long Code(std::string_view text) override;
    long long CodeOfRunTitle(int runTitle, std::string_view text) override;
    long long CodeOfRunProgram(int runProgram, std::string_view text) override;
    const std::string* Text(long long code) const override;
    long long Count() const override { return static_cast<long long>(byCode_.size()); }

   private:
    struct TTextAt {
      const std::deque<std::string>* texts;
      std::string_view operator()(int position) const { return (*texts)[static_cast<size_t>(position)]; }
    };
    void Remember(std::string_view text);

    TDatabase& db_;
    std::deque<std::string> texts_;  // the title of number n at n - 1; a deque keeps them in place
    std::vector<const std::string*> byCode_;  // into texts_, for lookups by number in one step
    TPositionIndex<TExactKeys> index_;  // title -> its position in texts_
    // The code of a run's number of a title, 0 when not asked yet.
    long long CodeOfRunNumber(std::vector<long long>& codes, int runNumber, std::string_view text);

    std::vector<long long> ofRunTitle_;    // by the run's number of a title; 0: not asked yet
    std::vector<long long> ofRunProgram_;  // by the run's number of a program title; the same
    std::unique_ptr<TStatement> add_;
  };
  TStatement& Prepared(std::unique_ptr<TStatement>& slot, const char* sql);

  std::unique_ptr<TDatabase> db_;
  // Statements a run uses once a report, prepared once; they go before db_.
  std::unique_ptr<TStatement> getSnapshot_, store_, addEvent_, eventsOf_, countOf_;
  std::unique_ptr<TTitleCodes> titles_;
  std::string remade_;
  bool damaged_ = false;
  std::unordered_map<std::string, TCachedReport> reports_;
};
