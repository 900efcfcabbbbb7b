#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "memo/Clock.h"

namespace server {

class PgConnection;

// The notices every server of one database hears: once a package is stored (or emptied) or
// a message queued, the server that did it sends a notice on `kChannel` with `send`, on the
// same connection, and PgChangeFeed hands it to each server's subscribers. A payload is text
// of at most 8000 bytes:
//
//   "P <committer> <time> <address as hex>"   a package was stored (or emptied)
//   "Q <committer> <time> <row id>"           the same, for an address too long to carry
//   "M <user as hex>"                         a message was queued for a user
//   "N <message id>"                          the same, for a name too long to carry
//
// <committer> is the subscriber id a CLID named on the committing connection, 0 for none
// (ids are random and never 0, so they name one subscriber among all servers). Any role
// that may connect may also notify on the channel: a payload is parsed as outside input.
//
// Why after the change's transaction and not inside it: a transaction that notifies holds
// PostgreSQL's notify lock from its commit until the commit is on disk, so notices inside
// the storing transactions made every commit of every server wait for the disk write of
// the one before it (bench_store_commits: half the commits per second). The notice goes in
// a transaction of its own that does not wait for the disk. A server that dies between the
// two has not acknowledged the change: the browser sends it again, and that is announced.
// A feed that loses its connection tells its subscribers RSYN anyway.
class PgNotice {
public:
    static constexpr const char* kChannel = "vantord_changes";
    // An address or name of at most this many bytes travels in the payload.
    static constexpr std::size_t kMaxCarried = 3900;

    static std::string package_changed(std::string_view address, memo::Time time, std::int64_t row,
                                       std::optional<std::uint32_t> committer);
    static std::string message_queued(std::string_view user, std::int64_t row);
    // Notifies every listening server; throws PgError.
    static void send(PgConnection& db, const std::string& payload);

    struct Parsed {
        enum class Kind { Package, PackageRow, Message, MessageRow };
        Kind kind = Kind::Package;
        std::optional<std::uint32_t> committer;
        memo::Time time = 0;
        std::string name;      // the address or user (Package, Message)
        std::int64_t row = 0;  // the row id (PackageRow, MessageRow)
    };
    // nullopt for a payload of any other form.
    static std::optional<Parsed> parse(std::string_view payload);
};

}  // namespace server
