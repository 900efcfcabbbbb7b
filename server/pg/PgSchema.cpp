#include "server/pg/PgSchema.h"

#include <string>

#include "server/pg/PgConnection.h"

namespace server {

namespace {

// Taken by every server that prepares the schema; any number that other programs on the
// same database do not use.
constexpr std::int64_t kMigrationLock = 0x56616e746f7264;  // "Vantord"

// Version 1. `search_key` is the address with ASCII capitals made small, one character per
// byte (bytes from 0x80 as U+0080 to U+00FF): a substring of the bytes is a substring of
// the key, which a trigram index finds. Searches only look at packages with objects, and
// so do their partial indexes. `version` counts the changes of a row (see PackageVersion);
// `id` names it in a notice when the address is too long to carry (see PgNotice).
const char kVersion1[] = R"sql(
CREATE TABLE vantord.packages (
    id bigint GENERATED ALWAYS AS IDENTITY UNIQUE,
    address bytea PRIMARY KEY,
    search_key text NOT NULL,
    time bigint NOT NULL,
    object_count integer NOT NULL,
    version bigint NOT NULL,
    data bytea NOT NULL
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

void create_version_1(PgConnection& connection) {
    connection.exec_script(kVersion1);
    // pg_trgm is trusted: the database's owner may create it. It may exist already in
    // another schema; its operator class is named where it is.
    connection.exec("CREATE EXTENSION IF NOT EXISTS pg_trgm SCHEMA vantord");
    PgResult where = connection.exec(
        "SELECT n.nspname::text FROM pg_extension e JOIN pg_namespace n ON n.oid = e.extnamespace "
        "WHERE e.extname = 'pg_trgm'");
    std::string schema = connection.quote_identifier(where.bytes(0, 0));
    connection.exec("CREATE INDEX packages_search ON vantord.packages USING gin (search_key " + schema +
                    ".gin_trgm_ops) WHERE object_count > 0");
}

}  // namespace

int PgSchema::version_in(PgConnection& connection) {
    PgResult table = connection.exec("SELECT to_regclass('vantord.schema_version') IS NOT NULL");
    if (!table.boolean(0, 0)) return 0;
    PgResult version = connection.exec("SELECT coalesce(max(version), 0) FROM vantord.schema_version");
    return version.int32(0, 0);
}

void PgSchema::prepare(PgConnection& connection) {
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
    if (found < kVersion)
        connection.exec("UPDATE vantord.schema_version SET version = $1", PgParams().int32(kVersion));
    connection.exec("COMMIT");
}

}  // namespace server
