/*
 * Implements the account store over PostgreSQL. Every method borrows a connection from the shared
 * pool through `run` and works on `vantord.accounts` and `vantord.tokens` inside the lambda it
 * passes. The lambda writes its answer into a local that the method then returns. Methods that
 * change data start from `Change::Failed` and keep it when the lambda does not reach its
 * assignment. A touched row gives `Done`; no row gives `Exists` or `Unknown`. Adding a token also
 * sweeps expired tokens and trims that name's tokens to a cap.
 */
#include "server/pg/PgAccountStore.h"

#include "server/pg/PgConnection.h"
#include "server/pg/PgPool.h"

namespace server {

PgAccountStore::PgAccountStore(std::shared_ptr<PgPool> pool) : pool_(std::move(pool)) {}

PgAccountStore::~PgAccountStore() = default;

bool PgAccountStore::has_accounts() {
    bool any = false;
    pool_->run([&](PgConnection& db) {
        any = db.exec("SELECT EXISTS (SELECT 1 FROM vantord.accounts)").boolean(0, 0);
    });
    return any;
}

std::vector<std::string> PgAccountStore::names() {
    std::vector<std::string> names;
    pool_->run([&](PgConnection& db) {
        // If `run` calls the lambda again, the list starts empty rather than holding the names
        // twice.
        names.clear();
        PgResult rows = db.exec("SELECT name FROM vantord.accounts ORDER BY name");
        for (int i = 0; i < rows.rows(); ++i) names.emplace_back(rows.bytes(i, 0));
    });
    return names;
}

std::optional<std::string> PgAccountStore::password_hash(const std::string& name) {
    std::optional<std::string> hash;
    pool_->run([&](PgConnection& db) {
        PgResult row =
            db.exec("SELECT password FROM vantord.accounts WHERE name = $1", PgParams().bytes(name));
        // Reset for the same reason: a repeated call of the lambda must not keep a hash from an
        // earlier pass.
        hash.reset();
        if (row.rows() == 1) hash = std::string(row.bytes(0, 0));
    });
    return hash;
}

AccountStore::Change PgAccountStore::add(const std::string& name, const std::string& password_hash) {
    Change outcome = Change::Failed;
    pool_->run([&](PgConnection& db) {
        PgResult added = db.exec(
            "INSERT INTO vantord.accounts (name, password, created) VALUES ($1, $2, $3) ON CONFLICT (name) "
            "DO "
            "NOTHING RETURNING name",
            PgParams().bytes(name).text(password_hash).int64(memo::now()));
        // `ON CONFLICT DO NOTHING` returns no row for a taken name, so adding "ann" twice answers
        // `Done`, then `Exists`.
        outcome = added.rows() == 1 ? Change::Done : Change::Exists;
    });
    return outcome;
}

AccountStore::Change PgAccountStore::set_password(const std::string& name, const std::string& password_hash) {
    Change outcome = Change::Failed;
    pool_->run([&](PgConnection& db) {
        // One transaction, so the new password and the loss of every token of the name commit
        // together; a login made with the old password cannot outlive the change.
        db.exec("BEGIN");
        PgResult changed = db.exec("UPDATE vantord.accounts SET password = $2 WHERE name = $1 RETURNING name",
                                   PgParams().bytes(name).text(password_hash));
        db.exec("DELETE FROM vantord.tokens WHERE name = $1", PgParams().bytes(name));
        db.exec("COMMIT");
        // An unknown name updates nothing; its `DELETE` then removes nothing, and the answer is
        // `Unknown`.
        outcome = changed.rows() == 1 ? Change::Done : Change::Unknown;
    });
    return outcome;
}

AccountStore::Change PgAccountStore::remove(const std::string& name) {
    Change outcome = Change::Failed;
    pool_->run([&](PgConnection& db) {
        // Its tokens go with it (ON DELETE CASCADE).
        PgResult removed =
            db.exec("DELETE FROM vantord.accounts WHERE name = $1 RETURNING name", PgParams().bytes(name));
        // No row returned means no account of that name, so `Unknown`.
        outcome = removed.rows() == 1 ? Change::Done : Change::Unknown;
    });
    return outcome;
}

bool PgAccountStore::add_token(const std::string& token_hash, const std::string& name, memo::Time expires) {
    bool kept = false;
    // Taken once, so the token's issue time and the expiry sweep use the same instant.
    const memo::Time now = memo::now();
    pool_->run([&](PgConnection& db) {
        db.exec("BEGIN");
        // Nothing when the account went meanwhile (no row to refer to).
        PgResult added = db.exec(
            "INSERT INTO vantord.tokens (hash, name, expires, issued) SELECT $1, name, $3, $4 FROM "
            "vantord.accounts WHERE name = $2 ON CONFLICT (hash) DO NOTHING RETURNING hash",
            PgParams().text(token_hash).bytes(name).int64(expires).int64(now));
        // Sweeps expired tokens of every name, not only this one. `<=` matches `token_user`, which
        // accepts only `expires > now`.
        db.exec("DELETE FROM vantord.tokens WHERE expires <= $1", PgParams().int64(now));
        // Keeps the `kMaxTokensPerName` newest tokens of the name by issue time, with the hash
        // breaking ties. A name already at the cap loses its oldest token to the new one.
        db.exec(
            "DELETE FROM vantord.tokens WHERE name = $1 AND hash NOT IN (SELECT hash FROM vantord.tokens "
            "WHERE "
            "name = $1 ORDER BY issued DESC, hash LIMIT $2)",
            PgParams().bytes(name).int64(static_cast<std::int64_t>(kMaxTokensPerName)));
        db.exec("COMMIT");
        kept = added.rows() == 1;
    });
    return kept;
}

std::optional<std::string> PgAccountStore::token_user(const std::string& token_hash, memo::Time now) {
    std::optional<std::string> name;
    pool_->run([&](PgConnection& db) {
        // A token whose expiry equals `now` is already refused, the same boundary the sweep in
        // `add_token` uses.
        PgResult row = db.exec("SELECT name FROM vantord.tokens WHERE hash = $1 AND expires > $2",
                               PgParams().text(token_hash).int64(now));
        name.reset();
        if (row.rows() == 1) name = std::string(row.bytes(0, 0));
    });
    return name;
}

}  // namespace server
