#pragma once

#include <cstddef>
#include <string>

namespace server {

class PgPool;

// Moves a team between the two stores: a file store (a Vantord data folder: the package
// folder its vantord.xml names, else Memo/, user.xml and account.xml) into the database
// store, or the database's packages, users and accounts into a data folder. Either way the newer package wins
// and an equal one is left alone, so running it again changes nothing; users keep their latest poll; an
// account the target has already keeps its password there. Messages wait in memory only in a file store: they
// are not moved; nor are logins (browsers log in again). Files are read without being moved (an unreadable
// one is counted and skipped) and written through a temporary file; an export into a folder without settings
// writes the default ones.
//
// Run by one thread while the server does not serve from the target; the source may serve.
class PgFileTransfer {
public:
    struct Counts {
        std::size_t added = 0;       // packages the target did not have
        std::size_t updated = 0;     // packages the target had older
        std::size_t unchanged = 0;   // packages the target had as new or newer
        std::size_t unreadable = 0;  // files that are no package (import) or rows that are none (export)
        std::size_t users = 0;       // names taken
        std::size_t accounts = 0;    // accounts the target did not have (their logins are not moved)
    };

    explicit PgFileTransfer(PgPool& pool) : pool_(pool) {}

    // Throw StoreUnavailable when the database fails, std::runtime_error when a folder
    // cannot be read or written.
    Counts import_folder(const std::string& data_folder);
    Counts export_folder(const std::string& data_folder);

    // One line for the administrator, e.g. "imported 12 packages (10 new, 1 updated, 1
    // unchanged), 0 unreadable files skipped, 3 users".
    static std::string report(bool imported, const Counts& counts);

private:
    PgPool& pool_;
};

}  // namespace server
