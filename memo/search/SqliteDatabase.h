#pragma once

#include <cstdint>
#include <string>

struct sqlite3;

namespace memo {

// One open SQLite database (RAII over sqlite3*). Calls throw SqliteError. Not thread-safe:
// its owner serialises every use (the connection is opened without SQLite's own mutex).
class SqliteDatabase {
public:
    // Opens, or with `create` creates, the database file at `path` (UTF-8).
    SqliteDatabase(const std::string& path, bool create);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Runs statements without parameters (schema, pragmas, transactions). Never pass text
    // from outside: values go through SqliteStatement's bound parameters.
    void execute(const char* sql);
    // The first column of the first row of a statement without parameters, as an integer.
    long long single_integer(const char* sql);

    // The rowid of the last row this connection inserted.
    std::int64_t last_insert_id() const;

    sqlite3* handle() const { return db_; }
    // Raises the last error of this connection as SqliteError, prefixed with `what`.
    [[noreturn]] void fail(int code, const char* what) const;

private:
    sqlite3* db_ = nullptr;
};

}  // namespace memo
