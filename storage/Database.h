#pragma once
// A thin owner of an SQLite database file and its prepared statements. SQL
// text is always the program's own constant; every value goes in through a
// bound parameter, never into the text. Values are bytes (BLOB): report names
// and texts are windows-1251, which SQLite's text type would take for UTF-8.
#include <cstdint>
#include <memory>
#include <string>

#include "storage/Errors.h"
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

// Every failure here is an EVarnoError of a database kind (EDatabaseError,
// storage/Errors.h): a file that is not a database, or a damaged one, is of
// kind DatabaseDamaged; one out of reach of kind Database.

class TDatabase;

// One prepared statement; parameters are numbered from 1, columns from 0.
class TStatement {
 public:
  TStatement(TDatabase& db, const char* sql);
  ~TStatement();
  TStatement(const TStatement&) = delete;
  TStatement& operator=(const TStatement&) = delete;

  // The bytes must stay where they are until the statement is reset (Run
  // and Reset do); a temporary bound here would be read after its end.
  TStatement& Bind(int index, std::string_view bytes);
  TStatement& Bind(int index, int64_t value);
  // The next row: true while there is one. Throws a database error.
  bool Step();
  // Runs a statement that gives no rows, then makes it ready to run again.
  void Run();
  // Ready to run again with new parameters.
  void Reset();

  std::string Bytes(int column) const;
  std::string_view View(int column) const;  // valid until the next Step
  int64_t Int(int column) const;

 private:
  TDatabase& db_;
  sqlite3_stmt* stmt_ = nullptr;
};

class TDatabase {
 public:
  // Opens the database file at path for reading and writing, creating it
  // when missing. The path itself must not be a symbolic link: a link
  // planted there is refused, so nothing is written where it would lead.
  // Throws a database error.
  explicit TDatabase(const std::string& path);
  ~TDatabase();
  TDatabase(const TDatabase&) = delete;
  TDatabase& operator=(const TDatabase&) = delete;

  // Runs statements without parameters (schema, pragmas).
  void Exec(const char* sql);
  // The schema version kept in the file's header (PRAGMA user_version).
  int64_t UserVersion();
  void SetUserVersion(int64_t version);

  // One transaction; a transaction not committed is rolled back when the
  // database is closed.
  void Begin();
  void Commit();
  void Rollback() noexcept;
  bool InTransaction() const { return inTransaction_; }

  // The error of the last failed call, thrown.
  [[noreturn]] void Fail(const std::string& doing, int code);
  sqlite3* Handle() { return db_; }

 private:
  sqlite3* db_ = nullptr;
  std::string path_;
  bool inTransaction_ = false;
};
