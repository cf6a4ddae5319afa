#include "convert/ReportCache.h"

#include <algorithm>
#include <cstdio>

#include "platform/Disk.h"
#include "storage/SettingsFile.h"
#include "storage/kvFileUtils.h"

namespace {

// The schema's version, kept in the file's header. A database of another
// version is made anew, unless it is one that kUpgrades brings up to date.
constexpr int64_t kSchemaVersion = 3;

// A new file gets pages of 16 KB, which take a report's row whole. The
// run's transaction gets a page cache of 4 MB: past that its pages go to the
// log before the commit, which costs nothing more (rows are added in name
// order, each page written once: a full run of ten thousand reports writes
// the same 80 MB with a cache of 4 MB as of 16), where holding the pages of
// ten thousand reports would take a third of the run's memory. The page
// size of an existing file stays as it is.
const char* const kPragmas =
    "PRAGMA page_size = 16384; PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA cache_size = -4096";
const char* const kWritingCache = "PRAGMA cache_size = -4096";
const char* const kReadingCache = "PRAGMA cache_size = -2048";

const char* const kSchema =
    "CREATE TABLE meta(key TEXT PRIMARY KEY, value BLOB NOT NULL);"
    "CREATE TABLE reports(name BLOB PRIMARY KEY, size INTEGER NOT NULL, date BLOB NOT NULL,"
    " skip BLOB NOT NULL, lines BLOB NOT NULL, snapshot BLOB NOT NULL);"
    "CREATE TABLE titles(id INTEGER PRIMARY KEY, title BLOB NOT NULL);"
    "CREATE TABLE events(id INTEGER PRIMARY KEY, computer BLOB NOT NULL, old_date BLOB NOT NULL,"
    " new_date BLOB NOT NULL, kind BLOB NOT NULL, subject BLOB NOT NULL, old_value BLOB NOT NULL,"
    " new_value BLOB NOT NULL, seen INTEGER NOT NULL);"
    "CREATE INDEX events_of_computer ON events(computer, seen);"
    "CREATE INDEX events_by_time ON events(seen);";

// What each later version adds to the schema above (version 2's): the
// database of version From becomes one of version From + 1 with this, its
// content kept. A new database gets them all.
struct TUpgrade {
  int64_t From;
  const char* Sql;
};
const TUpgrade kUpgrades[] = {
    // The fleet's counts by day, for the overview's trends.
    {2, "CREATE TABLE day_counts(day BLOB NOT NULL, key BLOB NOT NULL, value INTEGER NOT NULL,"
        " PRIMARY KEY(day, key)) WITHOUT ROWID;"},
};

THistoryEvent EventAt(TStatement& row) {
  THistoryEvent e;
  e.Computer = row.Bytes(0);
  e.OldDate = row.Bytes(1);
  e.NewDate = row.Bytes(2);
  e.Kind = row.Bytes(3);
  e.Subject = row.Bytes(4);
  e.OldValue = row.Bytes(5);
  e.NewValue = row.Bytes(6);
  e.Seen = row.Int(7);
  return e;
}

// A count of rows as SQL takes it: "no limit" is the largest number.
int64_t Limit(size_t rows) { return rows > static_cast<size_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(rows); }

const char* const kEventColumns =
    "SELECT computer, old_date, new_date, kind, subject, old_value, new_value, seen FROM events ";

}  // namespace

std::vector<std::string> TReportCache::Files(const std::string& path) { return {path, path + "-wal", path + "-shm"}; }

// The database and its side files are the program's account's alone: its
// lines are the site's pages to come, and a reader's lock on them would
// stall the runs. SQLite gives the side files the database's own mode, so
// the database is made private before SQLite opens it (and creates it
// empty when missing, which SQLite takes as a new database).
void TReportCache::KeepPrivate(IDisk& disk, const std::string& path) {
  for (const std::string& file : Files(path)) {
    if (file != path && disk.Stat(file).kind == TFileKind::Missing) continue;
    if (!disk.MakePrivate(file)) throw EDatabaseError(WithCause("cannot open " + file, disk.FailureReason()), false);
  }
}

TReportCache::TReportCache(IDisk& disk, const std::string& path) {
  const bool existed = disk.Stat(path).kind != TFileKind::Missing;
  KeepPrivate(disk, path);
  try {
    db_ = std::make_unique<TDatabase>(path);
    db_->Exec(kPragmas);
    const int64_t version = db_->UserVersion();
    if (version == kSchemaVersion || Upgrade(version)) return;
    if (version == 0 && !existed) {
      remade_ = "no database yet";
      MakeSchema();
      return;
    }
    remade_ = "the database is of another schema version (" + std::to_string(version) + ")";
  } catch (const EVarnoError& e) {
    if (e.Kind() != TErrorKind::DatabaseDamaged) throw;
    remade_ = std::string("the database was damaged or not a database (") + e.what() + ")";
    damaged_ = true;
  }
  // Made anew: the old file is this program's own, under the program's name.
  db_.reset();
  for (const std::string& file : Files(path)) disk.Delete(file);
  KeepPrivate(disk, path);
  db_ = std::make_unique<TDatabase>(path);
  db_->Exec(kPragmas);
  MakeSchema();
}

void TReportCache::MakeSchema() {
  db_->Begin();
  db_->Exec(kSchema);
  for (const TUpgrade& u : kUpgrades) db_->Exec(u.Sql);
  db_->SetUserVersion(kSchemaVersion);
  db_->Commit();
}

bool TReportCache::Upgrade(int64_t version) {
  const auto first = std::find_if(std::begin(kUpgrades), std::end(kUpgrades),
                                  [version](const TUpgrade& u) { return u.From == version; });
  if (first == std::end(kUpgrades)) return false;
  db_->Begin();
  for (auto u = first; u != std::end(kUpgrades); ++u) db_->Exec(u->Sql);
  db_->SetUserVersion(kSchemaVersion);
  db_->Commit();
  return true;
}

std::string TReportCache::Meta(const char* key) {
  TStatement get(*db_, "SELECT value FROM meta WHERE key = ?1");
  get.Bind(1, std::string_view(key));
  return get.Step() ? get.Bytes(0) : std::string();
}

void TReportCache::SetMeta(const char* key, const std::string& value) {
  TStatement set(*db_, "INSERT INTO meta(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = ?2");
  set.Bind(1, std::string_view(key)).Bind(2, value).Run();
}

std::string TReportCache::Outdated(const std::string& lineDigest) {
  if (!remade_.empty()) return remade_;
  if (Meta("lines") != lineDigest) return kOtherLines;
  return "";
}

void TReportCache::SetLineDigest(const std::string& lineDigest) { SetMeta("lines", lineDigest); }

TStatement& TReportCache::Prepared(std::unique_ptr<TStatement>& slot, const char* sql) {
  if (!slot) slot = std::make_unique<TStatement>(*db_, sql);
  return *slot;
}

void TReportCache::LoadReports(bool withLines) {
  titles_ = std::make_unique<TTitleCodes>(*db_);
  titles_->Load();
  reports_.clear();
  // Read once, the table's pages need no cache: kept, they would hold as
  // much memory as the file is large until the run ends.
  db_->Exec(kReadingCache);
  {
    TStatement rows(*db_, withLines ? "SELECT name, size, date, skip, lines FROM reports"
                                    : "SELECT name, size, date, skip FROM reports");
    while (rows.Step()) {
      TCachedReport r;
      r.Size = rows.Int(1);
      r.Date = rows.Bytes(2);
      r.Skip = rows.Bytes(3);
      if (withLines) r.Lines = rows.Bytes(4);
      reports_.emplace(rows.Bytes(0), std::move(r));
    }
  }
  db_->Exec(kWritingCache);
}

const TCachedReport* TReportCache::Stored(const std::string& name) const {
  const auto found = reports_.find(name);
  return found == reports_.end() ? nullptr : &found->second;
}

void TReportCache::DropLines(const std::string& name) {
  const auto found = reports_.find(name);
  if (found != reports_.end()) std::string().swap(found->second.Lines);
}

const TCachedReport* TReportCache::Unchanged(const std::string& name, int64_t size, const std::string& date) const {
  const auto found = reports_.find(name);
  if (found == reports_.end() || found->second.Size != size || found->second.Date != date) return nullptr;
  return &found->second;
}

void TReportCache::Begin() { db_->Begin(); }

void TReportCache::Commit() { db_->Commit(); }

std::string TReportCache::Snapshot(const std::string& name) {
  TStatement& get = Prepared(getSnapshot_, "SELECT snapshot FROM reports WHERE name = ?1");
  get.Bind(1, name);
  std::string snapshot = get.Step() ? get.Bytes(0) : std::string();
  get.Reset();
  return snapshot;
}

// A skipped report keeps the snapshot it had, so that its history goes on
// when it is read again.
void TReportCache::Store(const std::string& name, int64_t size, const std::string& date, const std::string& skip,
                         const std::string& lines, const std::string& snapshot) {
  TStatement& put =
      Prepared(store_,
               "INSERT INTO reports(name, size, date, skip, lines, snapshot) VALUES(?1, ?2, ?3, ?4, ?5, ?6) "
               "ON CONFLICT(name) DO UPDATE SET size = ?2, date = ?3, skip = ?4, lines = ?5, "
               "snapshot = CASE WHEN length(?6) > 0 THEN ?6 ELSE snapshot END");
  put.Bind(1, name).Bind(2, size).Bind(3, date).Bind(4, skip).Bind(5, lines).Bind(6, snapshot).Run();
}

void TReportCache::Forget(const std::string& name) {
  TStatement drop(*db_, "DELETE FROM reports WHERE name = ?1");
  drop.Bind(1, name).Run();
}

void TReportCache::OutdateReports() { db_->Exec("UPDATE reports SET size = -1"); }

void TReportCache::AddEvents(const std::vector<THistoryEvent>& events) {
  if (events.empty()) return;
  TStatement& put =
      Prepared(addEvent_,
               "INSERT INTO events(computer, old_date, new_date, kind, subject, old_value, new_value, seen) "
               "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
  for (const THistoryEvent& e : events) {
    put.Bind(1, e.Computer).Bind(2, e.OldDate).Bind(3, e.NewDate).Bind(4, e.Kind).Bind(5, e.Subject);
    put.Bind(6, e.OldValue).Bind(7, e.NewValue).Bind(8, e.Seen).Run();
  }
}

std::vector<THistoryEvent> TReportCache::EventsOf(const std::string& computer, int64_t since, size_t rows) {
  static const std::string sql =
      std::string(kEventColumns) + "WHERE computer = ?1 AND seen >= ?2 ORDER BY seen DESC, id LIMIT ?3";
  TStatement& get = Prepared(eventsOf_, sql.c_str());
  get.Bind(1, computer).Bind(2, since).Bind(3, Limit(rows));
  std::vector<THistoryEvent> events;
  while (get.Step()) events.push_back(EventAt(get));
  get.Reset();
  return events;
}

std::vector<THistoryEvent> TReportCache::Events(int64_t since, size_t rows) {
  // Each computer's newest rows only: a run holds what it shows, not every
  // event of the days.
  const std::string sql =
      "SELECT computer, old_date, new_date, kind, subject, old_value, new_value, seen FROM "
      "(SELECT *, row_number() OVER (PARTITION BY computer ORDER BY seen DESC, id) AS n FROM events "
      "WHERE seen >= ?1) WHERE n <= ?2 ORDER BY seen DESC, id";
  TStatement get(*db_, sql.c_str());
  get.Bind(1, since).Bind(2, Limit(rows));
  std::vector<THistoryEvent> events;
  while (get.Step()) events.push_back(EventAt(get));
  return events;
}

std::map<std::string, size_t> TReportCache::EventCounts(int64_t since) {
  TStatement get(*db_, "SELECT computer, count(*) FROM events WHERE seen >= ?1 GROUP BY computer");
  get.Bind(1, since);
  std::map<std::string, size_t> counts;
  while (get.Step()) counts[get.Bytes(0)] = static_cast<size_t>(get.Int(1));
  return counts;
}

size_t TReportCache::EventCountOf(const std::string& computer, int64_t since) {
  TStatement& get = Prepared(countOf_, "SELECT count(*) FROM events WHERE computer = ?1 AND seen >= ?2");
  get.Bind(1, computer).Bind(2, since);
  const size_t count = get.Step() ? static_cast<size_t>(get.Int(0)) : 0;
  get.Reset();
  return count;
}

void TReportCache::DropEventsBefore(int64_t before) {
  TStatement drop(*db_, "DELETE FROM events WHERE seen < ?1");
  drop.Bind(1, before).Run();
}

// ---- the fleet's counts by day ---------------------------------------------------

void TReportCache::PutDayCounts(const TDayCounts& counts) {
  TStatement drop(*db_, "DELETE FROM day_counts WHERE day = ?1");
  drop.Bind(1, counts.Day).Run();
  TStatement put(*db_, "INSERT INTO day_counts(day, key, value) VALUES(?1, ?2, ?3)");
  for (const auto& [key, value] : counts.Values) put.Bind(1, counts.Day).Bind(2, key).Bind(3, int64_t{value}).Run();
}

std::vector<TDayCounts> TReportCache::DayCountsSince(const std::string& firstDay) {
  TStatement get(*db_, "SELECT day, key, value FROM day_counts WHERE day >= ?1 ORDER BY day, key");
  get.Bind(1, firstDay);
  std::vector<TDayCounts> days;
  while (get.Step()) {
    if (days.empty() || days.back().Day != get.View(0)) days.push_back({get.Bytes(0), {}});
    days.back().Values.emplace_hint(days.back().Values.end(), get.Bytes(1), get.Int(2));
  }
  return days;
}

void TReportCache::DropDayCountsBefore(const std::string& day) {
  TStatement drop(*db_, "DELETE FROM day_counts WHERE day < ?1");
  drop.Bind(1, day).Run();
}

// ---- software titles as numbers ---------------------------------------------

void TReportCache::TTitleCodes::Load() {
  texts_.clear();
  byCode_.clear();
  index_.Clear();
  TStatement rows(db_, "SELECT id, title FROM titles ORDER BY id");
  while (rows.Step()) {
    // Numbers are given one after another from 1; a gap is damage.
    if (rows.Int(0) != static_cast<int64_t>(texts_.size()) + 1)
      throw EDatabaseError("the software titles of the database are damaged", true);
    Remember(rows.View(1));
  }
}

void TReportCache::TTitleCodes::Remember(std::string_view text) {
  texts_.emplace_back(text);
  byCode_.push_back(&texts_.back());
  index_.Add(static_cast<int>(texts_.size() - 1), texts_.back(), TTextAt{&texts_});
}

long long TReportCache::TTitleCodes::Code(std::string_view text) {
  const int known = index_.Find(text, TTextAt{&texts_});
  if (known >= 0) return known + 1;
  const long long code = static_cast<long long>(texts_.size()) + 1;
  if (!add_) add_ = std::make_unique<TStatement>(db_, "INSERT INTO titles(id, title) VALUES(?1, ?2)");
  add_->Bind(1, int64_t{code}).Bind(2, text).Run();
  Remember(text);
  return code;
}

long long TReportCache::TTitleCodes::CodeOfRunNumber(std::vector<long long>& codes, int runNumber,
                                                     std::string_view text) {
  if (runNumber < 0) return Code(text);
  const size_t at = static_cast<size_t>(runNumber);
  if (at >= codes.size()) codes.resize(std::max(at + 1, codes.size() * 2), 0);
  if (codes[at] == 0) codes[at] = Code(text);
  return codes[at];
}

long long TReportCache::TTitleCodes::CodeOfRunTitle(int runTitle, std::string_view text) {
  return CodeOfRunNumber(ofRunTitle_, runTitle, text);
}

long long TReportCache::TTitleCodes::CodeOfRunProgram(int runProgram, std::string_view text) {
  return CodeOfRunNumber(ofRunProgram_, runProgram, text);
}

const std::string* TReportCache::TTitleCodes::Text(long long code) const {
  return code >= 1 && code <= static_cast<long long>(byCode_.size()) ? byCode_[static_cast<size_t>(code - 1)]
                                                                     : nullptr;
}
