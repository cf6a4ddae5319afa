#include "storage/Database.h"

#include <sqlite3.h>

namespace {

bool IsCorruption(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// A statement does not wait for another connection's lock: another
// process that holds one (a reader such as the sqlite3 shell) makes this run
// go on without the database at once, rather than stall it.
constexpr int kBusyTimeoutMs = 0;

}  // namespace

TDatabase::TDatabase(const std::string& path) : path_(path) {
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX;
  const int code = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  if (code != SQLITE_OK) {
    const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
    sqlite3_close(db_);
    db_ = nullptr;
    throw EDatabaseError("cannot open " + path + ": " + message, IsCorruption(code));
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
}

TDatabase::~TDatabase() {
  Rollback();
  sqlite3_close_v2(db_);
}

void TDatabase::Fail(const std::string& doing, int code) {
  throw EDatabaseError(path_ + ": " + doing + ": " + sqlite3_errmsg(db_), IsCorruption(code));
}

void TDatabase::Exec(const char* sql) {
  const int code = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
  if (code != SQLITE_OK) Fail(sql, code);
}

int64_t TDatabase::UserVersion() {
  TStatement version(*this, "PRAGMA user_version");
  return version.Step() ? version.Int(0) : 0;
}

void TDatabase::SetUserVersion(int64_t version) {
  // A pragma takes no parameters; the number is the program's own.
  const std::string sql = "PRAGMA user_version = " + std::to_string(version);
  Exec(sql.c_str());
}

void TDatabase::Begin() {
  Exec("BEGIN IMMEDIATE");
  inTransaction_ = true;
}

void TDatabase::Commit() {
  Exec("COMMIT");
  inTransaction_ = false;
}

void TDatabase::Rollback() noexcept {
  if (!inTransaction_) return;
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  inTransaction_ = false;
}

TStatement::TStatement(TDatabase& db, const char* sql) : db_(db) {
  const int code = sqlite3_prepare_v2(db.Handle(), sql, -1, &stmt_, nullptr);
  if (code != SQLITE_OK) db_.Fail(sql, code);
}

TStatement::~TStatement() { sqlite3_finalize(stmt_); }

TStatement& TStatement::Bind(int index, std::string_view bytes) {
  // A zero-length blob is bound as such, never as NULL. The bytes are not
  // copied: SQLite reads them where they are until the statement is reset.
  const int code = sqlite3_bind_blob64(stmt_, index, bytes.empty() ? "" : bytes.data(), bytes.size(), SQLITE_STATIC);
  if (code != SQLITE_OK) db_.Fail("bind", code);
  return *this;
}

TStatement& TStatement::Bind(int index, int64_t value) {
  const int code = sqlite3_bind_int64(stmt_, index, value);
  if (code != SQLITE_OK) db_.Fail("bind", code);
  return *this;
}

bool TStatement::Step() {
  const int code = sqlite3_step(stmt_);
  if (code == SQLITE_ROW) return true;
  if (code == SQLITE_DONE) return false;
  db_.Fail(sqlite3_sql(stmt_), code);
}

void TStatement::Run() {
  while (Step()) {
  }
  Reset();
}

void TStatement::Reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

std::string_view TStatement::View(int column) const {
  const void* data = sqlite3_column_blob(stmt_, column);
  const int size = sqlite3_column_bytes(stmt_, column);
  return data ? std::string_view(static_cast<const char*>(data), static_cast<size_t>(size)) : std::string_view();
}

std::string TStatement::Bytes(int column) const { return std::string(View(column)); }

int64_t TStatement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }
