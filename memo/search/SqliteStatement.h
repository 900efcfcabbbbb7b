#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3_stmt;

namespace memo {

class SqliteDatabase;

// One prepared statement (RAII over sqlite3_stmt*). Every value from outside goes in
// through `bind`, never into the SQL text. Calls throw SqliteError. Used by the thread
// that uses its database.
class SqliteStatement {
public:
    SqliteStatement(SqliteDatabase& db, const char* sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Parameters count from 1. Text and blobs are copied by SQLite.
    SqliteStatement& bind(int index, std::int64_t value);
    SqliteStatement& bind_text(int index, std::string_view text);
    SqliteStatement& bind_blob(int index, std::string_view bytes);
    // True while there is a row; false once the statement is done.
    bool step();
    // Steps a statement that returns no row.
    void run();
    // Makes the statement ready for new parameters.
    void reset();

    std::int64_t integer(int column) const;
    // Text or blob bytes of a column (NULL gives an empty string).
    std::string bytes(int column) const;

private:
    SqliteDatabase& db_;
    sqlite3_stmt* statement_ = nullptr;
};

}  // namespace memo
