#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace server {

class PgConnection;

// The tables of the database store, in the schema "vantord": packages (one row per page
// address, bytes compared byte for byte), users, messages, accounts and their tokens, and
// schema_version. `prepare`
// creates them or brings an older version up to date at start-up, in one transaction under
// an advisory lock, so several servers starting together migrate once. A schema newer than
// this program knows is refused: an older server must not write into it, and so is a
// database whose encoding is not UTF8.
class PgSchema {
public:
    static constexpr int kVersion = 2;

    // Thrown with a message for the administrator.
    class Refused : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // Creates or migrates the schema. Throws Refused for a newer schema or another encoding
    // than UTF8, PgError when the database fails (no right to create the schema, say).
    static void prepare(PgConnection& connection);
    // Why memo text search cannot use trigram indexes in this database (its LC_CTYPE is not
    // UTF-8), for the administrator; nullopt when it can.
    static std::optional<std::string> text_search_warning(PgConnection& connection);
    // The version the database holds; 0 when it holds no store yet.
    static int version_in(PgConnection& connection);
};

}  // namespace server
