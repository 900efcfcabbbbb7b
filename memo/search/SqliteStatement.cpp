/*
 * Wraps one prepared statement on a SqliteDatabase. Values are bound by index, starting at 1, and
 * the statement is stepped row by row, with columns read while a row is current. Every failing
 * call throws through the database's `fail`, which carries the connection's last message.
 */
#include "memo/search/SqliteStatement.h"

#include <sqlite3.h>

#include "memo/search/SqliteDatabase.h"

namespace memo {

SqliteStatement::SqliteStatement(SqliteDatabase& db, const char* sql) : db_(db) {
    const int code = sqlite3_prepare_v2(db_.handle(), sql, -1, &statement_, nullptr);
    if (code != SQLITE_OK) db_.fail(code, "prepare");
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement_); }

SqliteStatement& SqliteStatement::bind(int index, std::int64_t value) {
    const int code = sqlite3_bind_int64(statement_, index, value);
    if (code != SQLITE_OK) db_.fail(code, "bind");
    return *this;
}

SqliteStatement& SqliteStatement::bind_text(int index, std::string_view text) {
    const int code =
        sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (code != SQLITE_OK) db_.fail(code, "bind");
    return *this;
}

SqliteStatement& SqliteStatement::bind_blob(int index, std::string_view bytes) {
    const int code = sqlite3_bind_blob64(statement_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
    if (code != SQLITE_OK) db_.fail(code, "bind");
    return *this;
}

bool SqliteStatement::step() {
    const int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW) return true;
    if (code == SQLITE_DONE) return false;
    // The statement is reset before the throw, so a caller that catches the error can reuse it.
    sqlite3_reset(statement_);
    db_.fail(code, "step");
}

void SqliteStatement::run() {
    while (step()) {
    }
    // Bindings are cleared along with the reset, so a value left from this run never leaks into
    // the next one.
    reset();
}

void SqliteStatement::reset() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

std::int64_t SqliteStatement::integer(int column) const { return sqlite3_column_int64(statement_, column); }

std::string SqliteStatement::bytes(int column) const {
    const void* data = sqlite3_column_blob(statement_, column);
    // The blob pointer is taken before the size, so the size is that of the bytes just returned.
    const int size = sqlite3_column_bytes(statement_, column);
    // A NULL column and an empty blob both give a null pointer, so both answer an empty string.
    return data != nullptr ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size))
                           : std::string();
}

}  // namespace memo
