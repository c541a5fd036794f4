// A thin hold on SQLite's C interface for the desk: one connection, prepared statements with
// their values bound by position, and every failure thrown as an SqliteError that keeps
// SQLite's own code, so that the desk can tell a damaged file from a locked or unwritable one.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace varnel {

class SqliteError : public std::runtime_error {
  public:
    SqliteError(int code, const std::string& what) : std::runtime_error(what), m_code(code) {}
    // SQLite's primary result code (SQLITE_BUSY, SQLITE_NOTADB, ...).
    int code() const { return m_code; }

  private:
    int m_code;
};

class SqliteDatabase {
  public:
    // Opens (and, when create is set, makes) the database file at path for reading and writing.
    SqliteDatabase(const std::string& path, bool create);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // How long a statement waits for another connection's lock before it fails with BUSY.
    void setBusyTimeout(int milliseconds);
    // Runs statements that return no rows (or whose rows do not matter).
    void execute(std::string_view sql);
    std::int64_t lastInsertRowId() const;
    // Rows the last statement changed.
    int changes() const;

    sqlite3* handle() const { return m_db; }
    // Throws the failure of the last call on this connection, which returned code.
    [[noreturn]] void fail(int code, std::string_view what) const;

  private:
    sqlite3* m_db = nullptr;
};

class SqliteStatement {
  public:
    SqliteStatement(SqliteDatabase& db, std::string_view sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Binds the value of parameter index (counted from 1).
    SqliteStatement& bind(int index, std::int64_t value);
    SqliteStatement& bind(int index, std::string_view text);
    SqliteStatement& bind(int index, std::optional<std::int64_t> value);
    SqliteStatement& bindNull(int index);

    // The next row: true while there is one; false once the statement is done.
    bool step();
    // Runs a statement that returns no rows.
    void run();
    void reset();

    bool isNull(int column) const;
    std::int64_t integer(int column) const;
    std::string text(int column) const;
    std::optional<std::int64_t> optionalInteger(int column) const;

  private:
    SqliteDatabase& m_db;
    sqlite3_stmt* m_statement = nullptr;
};

// A write transaction: BEGIN IMMEDIATE takes the write lock at once (waiting the busy timeout
// for it), so that two programs never both read and then both try to write. It is rolled back
// unless commit is called.
class SqliteTransaction {
  public:
    explicit SqliteTransaction(SqliteDatabase& db);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;

    void commit();

  private:
    SqliteDatabase& m_db;
    bool m_open = true;
};

}  // namespace varnel
