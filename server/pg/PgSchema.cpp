#include "server/pg/PgSchema.h"

#include <cctype>
#include <string>

#include "server/pg/PgConnection.h"

namespace server {

namespace {

// Taken by every server that prepares the schema; any number that other programs on the
// same database do not use.
constexpr std::int64_t kMigrationLock = 0x56616e746f7264;  // "Vantord"

// Version 1. `search_key` is the address with ASCII capitals made small, one character per
// byte (bytes from 0x80 as U+0080 to U+00FF): a substring of the bytes is a substring of
// the key, which a trigram index finds. `body` and `authors` are the memo text as every
// store searches it (memo::PackageText: text box lines, author names). Searches only look
// at packages with objects, and so do their partial indexes. `version` counts the changes
// of a row (see PackageVersion); `id` names it in a notice when the address is too long to
// carry (see PgNotice); `stored` orders rows by their last change (of two memo text
// matches of the same second, the one stored last comes first, as in the file store).
const char kVersion1[] = R"sql(
CREATE SEQUENCE vantord.package_changes;
CREATE TABLE vantord.packages (
    id bigint GENERATED ALWAYS AS IDENTITY UNIQUE,
    address bytea PRIMARY KEY,
    search_key text NOT NULL,
    time bigint NOT NULL,
    object_count integer NOT NULL,
    version bigint NOT NULL,
    data bytea NOT NULL,
    body text NOT NULL,
    authors text NOT NULL,
    stored bigint NOT NULL DEFAULT nextval('vantord.package_changes')
);
CREATE INDEX packages_time ON vantord.packages (time) WHERE object_count > 0;
CREATE TABLE vantord.users (
    name bytea PRIMARY KEY,
    last_seen bigint NOT NULL,
    first_seen bigint GENERATED ALWAYS AS IDENTITY
);
CREATE INDEX users_last_seen ON vantord.users (last_seen);
CREATE TABLE vantord.messages (
    id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    sender bytea NOT NULL,
    recipient bytea NOT NULL,
    body bytea NOT NULL,
    received bigint NOT NULL
);
CREATE INDEX messages_recipient ON vantord.messages (recipient);
CREATE INDEX messages_received ON vantord.messages (received);
)sql";

// Version 2: accounts (a name's Argon2id string) and the hashes of their logins' tokens,
// which go with their account.
const char kVersion2[] = R"sql(
CREATE TABLE vantord.accounts (
    name bytea PRIMARY KEY,
    password text NOT NULL,
    created bigint NOT NULL
);
CREATE TABLE vantord.tokens (
    hash text PRIMARY KEY,
    name bytea NOT NULL REFERENCES vantord.accounts (name) ON DELETE CASCADE,
    expires bigint NOT NULL,
    issued bigint NOT NULL
);
CREATE INDEX tokens_name ON vantord.tokens (name);
CREATE INDEX tokens_expires ON vantord.tokens (expires);
)sql";

// "en_US.UTF-8", "C.utf8", "ja_JP.UTF8": the ways glibc names a UTF-8 locale.
bool names_utf8(std::string name) {
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name.find("utf-8") != std::string::npos || name.find("utf8") != std::string::npos;
}

void create_version_1(PgConnection& connection) {
    connection.exec_script(kVersion1);
    // pg_trgm is trusted: the database's owner may create it. It may exist already in
    // another schema; its operator class is named where it is.
    connection.exec("CREATE EXTENSION IF NOT EXISTS pg_trgm SCHEMA vantord");
    PgResult where = connection.exec(
        "SELECT n.nspname::text FROM pg_extension e JOIN pg_namespace n ON n.oid = e.extnamespace "
        "WHERE e.extname = 'pg_trgm'");
    const std::string trigrams = connection.quote_identifier(where.bytes(0, 0)) + ".gin_trgm_ops";
    connection.exec("CREATE INDEX packages_search ON vantord.packages USING gin (search_key " + trigrams +
                    ") WHERE object_count > 0");
    // Without a UTF-8 LC_CTYPE pg_trgm takes no trigrams from Japanese text: searches of
    // memo text scan the rows (PgSchema::text_search_warning says so at every start).
    if (PgSchema::text_search_warning(connection)) return;
    for (const char* column : {"body", "authors"})
        connection.exec(std::string("CREATE INDEX packages_") + column + " ON vantord.packages USING gin (" +
                        column + " " + trigrams + ") WHERE object_count > 0");
}

}  // namespace

int PgSchema::version_in(PgConnection& connection) {
    PgResult table = connection.exec("SELECT to_regclass('vantord.schema_version') IS NOT NULL");
    if (!table.boolean(0, 0)) return 0;
    PgResult version = connection.exec("SELECT coalesce(max(version), 0) FROM vantord.schema_version");
    return version.int32(0, 0);
}

std::optional<std::string> PgSchema::text_search_warning(PgConnection& connection) {
    PgResult locale =
        connection.exec("SELECT datctype::text FROM pg_database WHERE datname = current_database()");
    const std::string ctype(locale.bytes(0, 0));
    if (names_utf8(ctype)) return std::nullopt;
    return "its LC_CTYPE is '" + ctype +
           "', not UTF-8, so memo text search reads every package instead of a trigram index (which would "
           "find nothing in Japanese text); a database made with LC_CTYPE 'C.UTF-8' has the index";
}

void PgSchema::prepare(PgConnection& connection) {
    // Memo text of every script is kept as text: a database of another encoding would
    // refuse some of it, and that commit could never be stored.
    PgResult encoding = connection.exec(
        "SELECT pg_encoding_to_char(encoding)::text FROM pg_database "
        "WHERE datname = current_database()");
    if (encoding.bytes(0, 0) != "UTF8")
        throw Refused("its encoding is " + std::string(encoding.bytes(0, 0)) +
                      ", and Vantord needs UTF8: create the database with createdb --encoding UTF8 --locale "
                      "C.UTF-8 --template template0");
    connection.exec("BEGIN");
    connection.exec("SELECT pg_advisory_xact_lock($1)", PgParams().int64(kMigrationLock));
    int found = version_in(connection);
    if (found > kVersion) {
        connection.exec("ROLLBACK");
        throw Refused("the database holds a Vantord store of schema version " + std::to_string(found) +
                      ", newer than this Vantord knows (" + std::to_string(kVersion) +
                      "): run the newer Vantord, or restore the database from before the upgrade");
    }
    if (found == 0) {
        connection.exec("CREATE SCHEMA IF NOT EXISTS vantord");
        connection.exec("CREATE TABLE vantord.schema_version (version integer NOT NULL)");
        connection.exec("INSERT INTO vantord.schema_version VALUES (0)");
    }
    // Each step brings version N - 1 to N; later versions add theirs here.
    if (found < 1) create_version_1(connection);
    if (found < 2) connection.exec_script(kVersion2);
    if (found < kVersion)
        connection.exec("UPDATE vantord.schema_version SET version = $1", PgParams().int32(kVersion));
    connection.exec("COMMIT");
}

}  // namespace server
