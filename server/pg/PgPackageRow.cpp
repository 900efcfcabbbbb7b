/*
 * Builds the parameters and SQL text for writing one row of vantord.packages. `params` packs a
 * package into seven values in the order of kColumns, and `upsert`, `insert_new` and `update` all
 * bind those same $1 to $7, so the column list, the statements and `params` must change together.
 * `search_key` folds an address and spells each byte as one character, and `like_literal` escapes
 * text for a LIKE pattern.
 */
#include "server/pg/PgPackageRow.h"

#include <algorithm>

#include "memo/PackageCache.h"
#include "memo/search/PackageText.h"
#include "server/PackageSearch.h"

namespace server {

namespace {

constexpr const char* kColumns = "address, search_key, time, object_count, data, body, authors";
constexpr const char* kValues = "$1, $2, $3, $4, $5, $6, $7";

// Bytes below 0x80 stay as they are. Each other byte becomes the two-byte UTF-8 form of U+0080 to
// U+00FF, so the result is valid UTF-8 whatever the input. For example, 0xE9 becomes 0xC3 0xA9
// (0xC0|3, 0x80|0x29).
std::string one_character_per_byte(std::string_view bytes) {
    std::string out;
    // Each byte yields at most two, so one reservation suffices.
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

// PostgreSQL text holds no NUL: one in a memo line becomes a line break, which no query
// holds (see memo::query_text), so nothing is found across it, as in the file store.
std::string storable(std::string text) {
    std::replace(text.begin(), text.end(), '\0', '\n');
    return text;
}

}  // namespace

// The order of the chained calls is the order of kColumns; object_count is narrowed to int32 to
// fit its column.
PgParams PgPackageRow::params(const memo::MemoPackage& package) {
    const memo::PackageText text = memo::PackageText::of(package);
    PgParams params;
    params.bytes(package.address)
        .text(search_key(package.address))
        .int64(package.time)
        .int32(static_cast<std::int32_t>(package.object_count()))
        .bytes(memo::PackageCache::bytes_of(package))
        .text(storable(text.body))
        .text(storable(text.authors));
    return params;
}

// `condition` is pasted into the SQL text unescaped, so any value it compares must be a parameter
// after $7. `xmax = 0` is true for a freshly inserted row and false for one updated over an
// existing row.
std::string PgPackageRow::upsert(std::string_view condition) {
    return std::string("INSERT INTO vantord.packages AS p (") + kColumns + ", version) VALUES (" + kValues +
           ", 1) ON CONFLICT (address) DO UPDATE SET time = EXCLUDED.time, object_count = "
           "EXCLUDED.object_count, "
           "data = EXCLUDED.data, version = p.version + 1 WHERE " +
           std::string(condition) + " RETURNING id, (xmax = 0)";
}

// On a conflict, DO NOTHING returns no row, which tells the caller another writer inserted first.
std::string PgPackageRow::insert_new() {
    return std::string("INSERT INTO vantord.packages (") + kColumns + ", version) VALUES (" + kValues +
           ", 1) ON CONFLICT (address) DO NOTHING RETURNING id";
}

// $1 appears only in WHERE; `stored` takes a fresh sequence value on each update.
std::string PgPackageRow::update() {
    return "UPDATE vantord.packages SET search_key = $2, time = $3, object_count = $4, data = $5, "
           "body = $6, authors = $7, version = version + 1, stored = nextval('vantord.package_changes') "
           "WHERE address = $1 RETURNING id";
}

// Backslash is PostgreSQL's default LIKE escape, so "50%_x" becomes "50\%\_x".
std::string PgPackageRow::like_literal(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\\' || c == '%' || c == '_') out += '\\';
        out += c;
    }
    return out;
}

// A search text sent through this same function (as PgPackageStore does after like_literal)
// matches wherever its bytes occur in the address.
std::string PgPackageRow::search_key(std::string_view address) {
    return one_character_per_byte(PackageSearch::fold(std::string(address)));
}

}  // namespace server
