/*
 * Wraps one SQLite connection. It opens the file, turns every failing result code into a thrown
 * SqliteError with SQLite's message, and runs statements that take no parameters. Prepared
 * statements with values go through SqliteStatement, which borrows this connection.
 */
#include "memo/search/SqliteDatabase.h"

#include <sqlite3.h>

#include "memo/search/SqliteError.h"
#include "memo/search/SqliteStatement.h"

namespace memo {

SqliteDatabase::SqliteDatabase(const std::string& path, bool create) {
    // The connection gets no mutex of its own, so every call must come from one thread at a time.
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
    const int code = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    if (code != SQLITE_OK) {
        // A failed open can still leave a handle. Its message is read before the handle is closed,
        // and the code's generic text is used only when no handle exists.
        const std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
        sqlite3_close(db_);
        db_ = nullptr;
        throw SqliteError(code, "open " + path + ": " + message);
    }
    // Extended codes are switched on here, so `SqliteError::corrupt` must mask them back to their
    // primary code.
    sqlite3_extended_result_codes(db_, 1);
}

// The `_v2` close defers the real close while statements are still unfinalised, rather than
// failing.
SqliteDatabase::~SqliteDatabase() { sqlite3_close_v2(db_); }

void SqliteDatabase::fail(int code, const char* what) const {
    throw SqliteError(code, std::string(what) + ": " + sqlite3_errmsg(db_));
}

void SqliteDatabase::execute(const char* sql) {
    char* message = nullptr;
    const int code = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
    if (code == SQLITE_OK) return;
    std::string text = message != nullptr ? message : sqlite3_errstr(code);
    sqlite3_free(message);
    throw SqliteError(code, text);
}

std::int64_t SqliteDatabase::last_insert_id() const { return sqlite3_last_insert_rowid(db_); }

long long SqliteDatabase::single_integer(const char* sql) {
    SqliteStatement statement(*this, sql);
    // A statement that yields no row answers 0.
    return statement.step() ? statement.integer(0) : 0;
}

}  // namespace memo
