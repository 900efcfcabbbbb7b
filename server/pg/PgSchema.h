#pragma once

#include <stdexcept>
#include <string>

namespace server {

class PgConnection;

// The tables of the database store, in the schema "vantord": packages (one row per page
// address, bytes compared byte for byte), users, messages, and schema_version. `prepare`
// creates them or brings an older version up to date at start-up, in one transaction under
// an advisory lock, so several servers starting together migrate once. A schema newer than
// this program knows is refused: an older server must not write into it.
class PgSchema {
public:
    static constexpr int kVersion = 1;

    // Thrown with a message for the administrator.
    class Refused : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // Creates or migrates the schema. Throws Refused for a newer schema, PgError when the
    // database fails (no right to create the schema, say).
    static void prepare(PgConnection& connection);
    // The version the database holds; 0 when it holds no store yet.
    static int version_in(PgConnection& connection);
};

}  // namespace server
