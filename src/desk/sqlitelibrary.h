// Debian's SQLite library, loaded with dlopen on the desk's first use rather than linked, so that
// neither program maps it at start: varnel-cli's show or pgn never touch the desk, and the window
// needs it only once it opens the desk. Only SQLite's header is used at build time; the Debian
// package depends on libsqlite3-0 by name.
#pragma once

#include <sqlite3.h>

namespace varnel {

// The functions of SQLite the desk calls, as the loaded library holds them.
struct SqliteLibrary {
    decltype(&::sqlite3_open_v2) open_v2;
    decltype(&::sqlite3_close_v2) close_v2;
    decltype(&::sqlite3_errmsg) errmsg;
    decltype(&::sqlite3_errstr) errstr;
    decltype(&::sqlite3_busy_timeout) busy_timeout;
    decltype(&::sqlite3_exec) exec;
    decltype(&::sqlite3_free) free;
    decltype(&::sqlite3_last_insert_rowid) last_insert_rowid;
    decltype(&::sqlite3_changes) changes;
    decltype(&::sqlite3_prepare_v2) prepare_v2;
    decltype(&::sqlite3_finalize) finalize;
    decltype(&::sqlite3_bind_int64) bind_int64;
    decltype(&::sqlite3_bind_text64) bind_text64;
    decltype(&::sqlite3_bind_null) bind_null;
    decltype(&::sqlite3_step) step;
    decltype(&::sqlite3_reset) reset;
    decltype(&::sqlite3_clear_bindings) clear_bindings;
    decltype(&::sqlite3_column_type) column_type;
    decltype(&::sqlite3_column_int64) column_int64;
    decltype(&::sqlite3_column_text) column_text;
    decltype(&::sqlite3_column_bytes) column_bytes;
};

// The library, loaded once per run from any thread. Throws SqliteError (SQLITE_ERROR, with the
// loader's message) when it cannot be loaded or lacks a function.
const SqliteLibrary& sqliteLibrary();

}  // namespace varnel
