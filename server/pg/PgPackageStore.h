#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "server/PackageStore.h"
#include "server/pg/PgParams.h"

namespace server {

class PgPool;
class PgConnection;

// The packages in a PostgreSQL database (see PgSchema), shared by every server that uses
// it. A commit is stored by the time `commit` returns true: committed by the database,
// whichever server answers next sees it. A commit based on the stored version is one
// conditional upsert; otherwise the stored package is read, locked and merged in within one
// transaction, so crossing commits through any servers never lose an edit. A stored change
// is announced to every server of the database (PgNotice), with the committer. Searches
// are indexed queries (time: a b-tree; address text and memo text: trigram indexes, see
// PgSchema); memo text finds what the file store's index finds.
//
// Threads: any thread; the pool lends each call a connection of its own.
class PgPackageStore : public PackageStore {
public:
    explicit PgPackageStore(std::shared_ptr<PgPool> pool);
    ~PgPackageStore() override;

    std::optional<Summary> summary(const std::string& address) override;
    std::optional<Fetched> fetch(const std::string& address) override;
    using PackageStore::commit;
    using PackageStore::remove;
    // With a check the stored row is always read (and locked) first, to be judged.
    bool commit(const memo::MemoPackage& package, std::optional<PackageVersion> base, Committer committer,
                const ChangeCheck& check) override;
    bool remove(const std::string& address, Committer committer, const ChangeCheck& check) override;
    std::vector<share::SearchEntry> search(const share::SearchQuery& query) override;
    bool flush() override { return true; }  // every change is in the database when acknowledged

    // The statements of a search, run in order (none: it finds nothing), for the search
    // itself and for tests that ask the database how it runs them.
    struct Statement {
        std::string sql;
        PgParams params;
    };
    static std::vector<Statement> search_statements(const share::SearchQuery& query);

private:
    enum class Outcome { Again, Stored, Refused };
    struct Stored {
        Outcome outcome = Outcome::Again;
        std::int64_t row = 0;  // the stored row's id
    };
    // The reading path of `commit` on one connection, in one transaction with the row
    // locked: the received package replaces a stored one of version `base` and is merged
    // with any other; the check judges the result. Again when the row appeared meanwhile
    // (it runs again). Sets `time` to the stored time.
    Stored merge_and_store(PgConnection& connection, const memo::MemoPackage& package,
                           std::optional<PackageVersion> base, const ChangeCheck& check, memo::Time& time);

    std::shared_ptr<PgPool> pool_;
};

}  // namespace server
