#pragma once

#include <string>
#include <string_view>

#include "memo/MemoPackage.h"
#include "server/pg/PgParams.h"

namespace server {

// One row of vantord.packages as the stores write it (see PgSchema): the package's bytes,
// as a package file holds them, and what queries need of it. Every statement that writes a
// row is made here, so all writers agree on its columns; each answers the row's id, which
// its notice needs (PgNotice). The row's parameters are $1 to $kParams; a statement's own
// follow.
class PgPackageRow {
public:
    static constexpr int kParams = 7;

    // $1 to $7 for a package: its bytes and its memo text (memo::PackageText) made here.
    static PgParams params(const memo::MemoPackage& package);

    // Inserts the row, or stores it over the one of its address when `condition` (on the
    // stored row `p` and the new one `EXCLUDED`) holds. One row when it stored: the id, and
    // whether no row of the address was there.
    static std::string upsert(std::string_view condition);
    // Inserts the row unless one of its address is there; one row (the id) when it did.
    static std::string insert_new();
    // Stores the row over the one of its address (which the transaction has locked); its id.
    static std::string update();

    // The address with ASCII capitals made small, one character per byte (bytes from 0x80
    // as U+0080 to U+00FF): a substring of the bytes is a substring of the key.
    static std::string search_key(std::string_view address);
    // A text that a LIKE pattern matches as it is (its %, _ and \ escaped).
    static std::string like_literal(std::string_view text);
};

}  // namespace server
