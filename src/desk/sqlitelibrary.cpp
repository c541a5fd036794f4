/*
 * Loads SQLite while the program runs and hands out a table of its functions. The first call of
 * sqliteLibrary() opens the library and looks up each function; later calls return the same table.
 * A failure is kept as text and thrown at the caller, so a system without SQLite is noticed only
 * when the table is first asked for.
 */
#include "sqlitelibrary.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

#include "sqlitedatabase.h"

namespace varnel {

namespace {

constexpr const char* LibraryName = "libsqlite3.so.0";

struct Loaded {
    SqliteLibrary library{};
    std::string error;  // empty once loaded
};

// Function is deduced from the table's field, and the symbol is cast to that type unchecked: the
// compiler does not notice a name paired with the wrong field.
template <typename Function>
bool resolve(void* handle, const char* name, Function& function, std::string& error) {
    void* symbol = ::dlsym(handle, name);
    if (symbol == nullptr) {
        error = std::string(LibraryName) + " has no " + name;
        return false;
    }
    // POSIX gives a function's address through the object pointer dlsym returns.
    function = reinterpret_cast<Function>(symbol);
    return true;
}

Loaded load() {
    Loaded out;
    // RTLD_NOW binds the library's own symbols here, so that one it lacks fails the load and not a
    // later call. RTLD_LOCAL keeps its names from being used to resolve those of other modules.
    void* handle = ::dlopen(LibraryName, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = ::dlerror();
        out.error = std::string("Cannot load ") + LibraryName + ": " +
                    (why != nullptr ? why : "unknown reason");
        return out;
    }
    SqliteLibrary& l = out.library;
    // The chain below stops at the first function not found, so the error names that one. The
    // table is then only partly filled, and the error keeps it from being handed out.
    std::string& e = out.error;
    // Kept loaded for the rest of the run, as every module is.
    const bool all = resolve(handle, "sqlite3_open_v2", l.open_v2, e) &&
                     resolve(handle, "sqlite3_close_v2", l.close_v2, e) &&
                     resolve(handle, "sqlite3_errmsg", l.errmsg, e) &&
                     resolve(handle, "sqlite3_errstr", l.errstr, e) &&
                     resolve(handle, "sqlite3_busy_timeout", l.busy_timeout, e) &&
                     resolve(handle, "sqlite3_exec", l.exec, e) &&
                     resolve(handle, "sqlite3_free", l.free, e) &&
                     resolve(handle, "sqlite3_last_insert_rowid", l.last_insert_rowid, e) &&
                     resolve(handle, "sqlite3_changes", l.changes, e) &&
                     resolve(handle, "sqlite3_prepare_v2", l.prepare_v2, e) &&
                     resolve(handle, "sqlite3_finalize", l.finalize, e) &&
                     resolve(handle, "sqlite3_bind_int64", l.bind_int64, e) &&
                     resolve(handle, "sqlite3_bind_text64", l.bind_text64, e) &&
                     resolve(handle, "sqlite3_bind_null", l.bind_null, e) &&
                     resolve(handle, "sqlite3_step", l.step, e) &&
                     resolve(handle, "sqlite3_reset", l.reset, e) &&
                     resolve(handle, "sqlite3_clear_bindings", l.clear_bindings, e) &&
                     resolve(handle, "sqlite3_column_type", l.column_type, e) &&
                     resolve(handle, "sqlite3_column_int64", l.column_int64, e) &&
                     resolve(handle, "sqlite3_column_text", l.column_text, e) &&
                     resolve(handle, "sqlite3_column_bytes", l.column_bytes, e);
    if (!all) {
        ::dlclose(handle);
    }
    return out;
}

}  // namespace

const SqliteLibrary& sqliteLibrary() {
    static std::once_flag once;
    static Loaded loaded;
    // Threads that arrive together wait for the one that loads. load() returns its failure instead
    // of throwing, so the flag is set either way and a failed load is not tried again.
    std::call_once(once, [] { loaded = load(); });
    // Thrown on each call after a failed load. A database object exists only if its constructor
    // got past this, so its destructor can ask for the table without a throw.
    if (!loaded.error.empty()) {
        throw SqliteError(SQLITE_ERROR, loaded.error);
    }
    return loaded.library;
}

}  // namespace varnel
