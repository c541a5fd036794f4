/*
 * Wraps a SQLite connection, its statements and its transactions in objects that release them when
 * they go out of scope. Calls go through the function table that sqliteLibrary() returns, and
 * failures to open, prepare, bind, step or execute are thrown as SqliteError. A statement is
 * bound, stepped and then read column by column, and must be reset before it is bound afresh.
 * Statements and transactions hold a reference to their database, which must outlive them.
 */
#include "sqlitedatabase.h"

#include "sqlitelibrary.h"

namespace varnel {

SqliteDatabase::SqliteDatabase(const std::string& path, bool create) {
    // NOMUTEX leaves out SQLite's own locking of the connection, so two threads must not use it at
    // once.
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) |
                      SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
    const int code = sqliteLibrary().open_v2(path.c_str(), &m_db, flags, nullptr);
    if (code != SQLITE_OK) {
        // A handle is made even when opening fails, and holds the message.
        const std::string message =
            m_db != nullptr ? sqliteLibrary().errmsg(m_db) : sqliteLibrary().errstr(code);
        // The destructor does not run when a constructor throws, so the handle is closed here,
        // after its message has been copied.
        sqliteLibrary().close_v2(m_db);
        m_db = nullptr;
        throw SqliteError(code & 0xff, message);
    }
}

SqliteDatabase::~SqliteDatabase() {
    // Statements are finalised by their owners first; close_v2 waits for none left behind.
    sqliteLibrary().close_v2(m_db);
}

void SqliteDatabase::fail(int code, std::string_view what) const {
    // The low byte of an extended code is the primary one: 517 (SQLITE_BUSY_SNAPSHOT) becomes 5
    // (SQLITE_BUSY).
    throw SqliteError(code & 0xff, std::string(what) + ": " + sqliteLibrary().errmsg(m_db));
}

void SqliteDatabase::setBusyTimeout(int milliseconds) {
    sqliteLibrary().busy_timeout(m_db, milliseconds);
}

void SqliteDatabase::execute(std::string_view sql) {
    char* message = nullptr;
    // A string_view need not end in a zero byte, which exec requires; hence the copy.
    const int code =
        sqliteLibrary().exec(m_db, std::string(sql).c_str(), nullptr, nullptr, &message);
    if (code != SQLITE_OK) {
        const std::string text = message != nullptr ? message : sqliteLibrary().errstr(code);
        // SQLite allocated the message, so SQLite's own free releases it, once the text is copied.
        sqliteLibrary().free(message);
        throw SqliteError(code & 0xff, text);
    }
}

std::int64_t SqliteDatabase::lastInsertRowId() const {
    return sqliteLibrary().last_insert_rowid(m_db);
}

int SqliteDatabase::changes() const {
    return sqliteLibrary().changes(m_db);
}

SqliteStatement::SqliteStatement(SqliteDatabase& db, std::string_view sql) : m_db(db) {
    const int code = sqliteLibrary().prepare_v2(
        db.handle(), sql.data(), static_cast<int>(sql.size()), &m_statement, nullptr);
    if (code != SQLITE_OK) {
        db.fail(code, "prepare");
    }
}

SqliteStatement::~SqliteStatement() {
    sqliteLibrary().finalize(m_statement);
}

SqliteStatement& SqliteStatement::bind(int index, std::int64_t value) {
    if (const int code = sqliteLibrary().bind_int64(m_statement, index, value); code != SQLITE_OK) {
        m_db.fail(code, "bind");
    }
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text at once, so the caller's string may go before
    // the statement runs.
    const int code = sqliteLibrary().bind_text64(m_statement, index, text.data(), text.size(),
                                                 SQLITE_TRANSIENT, SQLITE_UTF8);
    if (code != SQLITE_OK) {
        m_db.fail(code, "bind");
    }
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::optional<std::int64_t> value) {
    return value ? bind(index, *value) : bindNull(index);
}

SqliteStatement& SqliteStatement::bindNull(int index) {
    if (const int code = sqliteLibrary().bind_null(m_statement, index); code != SQLITE_OK) {
        m_db.fail(code, "bind");
    }
    return *this;
}

bool SqliteStatement::step() {
    const int code = sqliteLibrary().step(m_statement);
    if (code == SQLITE_ROW) {
        return true;
    }
    if (code == SQLITE_DONE) {
        return false;
    }
    m_db.fail(code, "step");
}

void SqliteStatement::run() {
    while (step()) {
    }
}

void SqliteStatement::reset() {
    // The code reset returns is that of the last step, which step() has already thrown, so it is
    // not looked at. Reset alone would keep the old values; once cleared, a parameter not bound
    // again is NULL.
    sqliteLibrary().reset(m_statement);
    sqliteLibrary().clear_bindings(m_statement);
}

bool SqliteStatement::isNull(int column) const {
    return sqliteLibrary().column_type(m_statement, column) == SQLITE_NULL;
}

// A NULL reads as 0 here; optionalInteger tells the two apart.
std::int64_t SqliteStatement::integer(int column) const {
    return sqliteLibrary().column_int64(m_statement, column);
}

std::string SqliteStatement::text(int column) const {
    const auto* bytes = sqliteLibrary().column_text(m_statement, column);
    // Asked after column_text, which may convert the value and so change its length in bytes.
    const int size = sqliteLibrary().column_bytes(m_statement, column);
    if (bytes == nullptr) {
        return {};
    }
    return std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
}

std::optional<std::int64_t> SqliteStatement::optionalInteger(int column) const {
    if (isNull(column)) {
        return std::nullopt;
    }
    return integer(column);
}

SqliteTransaction::SqliteTransaction(SqliteDatabase& db) : m_db(db) {
    // If this throws, no transaction was begun and the destructor, rightly, does not run.
    m_db.execute("BEGIN IMMEDIATE");
}

SqliteTransaction::~SqliteTransaction() {
    if (m_open) {
        // An exception leaving a destructor would end the program.
        try {
            m_db.execute("ROLLBACK");
        } catch (const SqliteError&) {
            // SQLite has already rolled back a transaction that a failure ended.
        }
    }
}

void SqliteTransaction::commit() {
    m_db.execute("COMMIT");
    // Cleared only once COMMIT has succeeded; after a failed one the destructor still rolls back.
    m_open = false;
}

}  // namespace varnel
