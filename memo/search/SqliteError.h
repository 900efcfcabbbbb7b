#pragma once

#include <stdexcept>
#include <string>

namespace memo {

// A failed SQLite call: its result code and SQLite's message. The search index catches it
// around every operation and falls back (a rebuild or a scan of the files).
class SqliteError : public std::runtime_error {
public:
    SqliteError(int code, const std::string& what) : std::runtime_error(what), code_(code) {}
    int code() const { return code_; }
    // The database file is damaged or is no database: only a rebuild helps.
    bool corrupt() const;

private:
    int code_;
};

}  // namespace memo
