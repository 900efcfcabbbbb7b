#include "server/pg/PgPackageStore.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "foundation/stream/DebugLog.h"
#include "foundation/stream/IOException.h"
#include "foundation/stream/MemoryStream.h"
#include "foundation/util/DisplayText.h"
#include "memo/PackageCache.h"
#include "memo/search/SearchText.h"
#include "server/PackageSearch.h"
#include "server/pg/PgConnection.h"
#include "server/pg/PgError.h"
#include "server/pg/PgNotice.h"
#include "server/pg/PgPackageRow.h"
#include "server/pg/PgPool.h"

namespace server {

namespace {

// The fast way of a commit: one statement, which stores the row only while it is still the
// version the commit is based on (the parameter after the row's).
const std::string kStoreIfBasedOnStored =
    PgPackageRow::upsert("p.version = $" + std::to_string(PgPackageRow::kParams + 1));

// Characters of a memo text query that go into its LIKE pattern. pg_trgm takes a trigram per
// character of the pattern: a longer query is narrowed by its start and matched whole by
// strpos, so a huge one costs the database no more than this.
constexpr std::size_t kPatternCharacters = 32;

// The first `count` characters of UTF-8 text.
std::string_view first_characters(std::string_view utf8, std::size_t count) {
    for (std::size_t i = 0; i < utf8.size(); ++i)
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80 && count-- == 0) return utf8.substr(0, i);
    return utf8;
}
const std::string kInsertNew = PgPackageRow::insert_new();
const std::string kUpdateLocked = PgPackageRow::update();

// A package read back from the database; a row that cannot be read as one is taken as an
// empty package of its address (it was written by a server, so this is damage).
void read_stored(std::string_view bytes, const std::string& address, memo::MemoPackage& package) {
    try {
        tarn::MemoryStream in(bytes);
        if (package.read(in)) return;
    } catch (const tarn::IOException&) {
    }
    tarn::dlog() << address << " is stored damaged; taken as empty\n";
    package.clear();
    package.address = address;
}

}  // namespace

PgPackageStore::PgPackageStore(std::shared_ptr<PgPool> pool) : pool_(std::move(pool)) {}

PgPackageStore::~PgPackageStore() = default;

std::optional<PackageStore::Summary> PgPackageStore::summary(const std::string& address) {
    if (address.empty()) return std::nullopt;
    std::optional<Summary> found;
    pool_->run([&](PgConnection& db) {
        PgResult row = db.exec("SELECT time, object_count FROM vantord.packages WHERE address = $1",
                               PgParams().bytes(address));
        if (row.rows() == 1) found = Summary{row.int64(0, 0), static_cast<std::size_t>(row.int32(0, 1))};
    });
    return found;
}

std::optional<PackageStore::Fetched> PgPackageStore::fetch(const std::string& address) {
    if (address.empty()) return std::nullopt;
    std::optional<Fetched> found;
    pool_->run([&](PgConnection& db) {
        PgResult row = db.exec("SELECT data, version FROM vantord.packages WHERE address = $1",
                               PgParams().bytes(address));
        if (row.rows() == 1)
            found = Fetched{std::make_shared<const std::string>(row.bytes(0, 0)),
                            static_cast<PackageVersion>(row.int64(0, 1))};
    });
    return found;
}

PgPackageStore::Stored PgPackageStore::merge_and_store(PgConnection& db, const memo::MemoPackage& package,
                                                       std::optional<PackageVersion> base,
                                                       const ChangeCheck& check, memo::Time& time) {
    db.exec("BEGIN");
    PgResult stored = db.exec("SELECT data, version FROM vantord.packages WHERE address = $1 FOR UPDATE",
                              PgParams().bytes(package.address));
    memo::MemoPackage result;
    result.assign(package);
    std::int64_t row = 0;
    if (stored.rows() == 0) {
        if (check && !check(nullptr, &result)) {
            db.exec("ROLLBACK");
            return {Outcome::Refused, 0};
        }
        result.time = memo::now();
        PgResult inserted = db.exec(kInsertNew, PgPackageRow::params(result));
        if (inserted.rows() == 0) {
            db.exec("ROLLBACK");
            return {Outcome::Again, 0};  // another server stored the first version meanwhile: merge with it
        }
        row = inserted.int64(0, 0);
    } else {
        memo::MemoPackage current;
        read_stored(stored.bytes(0, 0), package.address, current);
        // Based on the stored version (a check made the commit come this way): no merge.
        if (!(base && static_cast<PackageVersion>(stored.int64(0, 1)) == *base)) {
            result.merge_server_copy(current);
            tarn::dlog() << package.address << " merged with a commit made meanwhile\n";
        }
        if (check && !check(&current, &result)) {
            db.exec("ROLLBACK");
            return {Outcome::Refused, 0};
        }
        result.time = memo::now();
        row = db.exec(kUpdateLocked, PgPackageRow::params(result)).int64(0, 0);
    }
    db.exec("COMMIT");
    time = result.time;
    return {Outcome::Stored, row};
}

bool PgPackageStore::commit(const memo::MemoPackage& package, std::optional<PackageVersion> base,
                            Committer committer, const ChangeCheck& check) {
    bool refused = false;
    pool_->run([&](PgConnection& db) {
        Stored done;
        memo::Time time = 0;
        // The fast way stores without reading the row: not when the stored package must be judged.
        if (base && !check) {
            memo::MemoPackage dated;
            dated.assign(package);
            dated.time = time = memo::now();
            PgResult stored = db.exec(kStoreIfBasedOnStored,
                                      PgPackageRow::params(dated).int64(static_cast<std::int64_t>(*base)));
            if (stored.rows() == 1) done = {Outcome::Stored, stored.int64(0, 0)};
        }
        // A row that appears between the look and the insert is merged with on the next run.
        for (int run = 0; run < 3 && done.outcome == Outcome::Again; ++run)
            done = merge_and_store(db, package, base, check, time);
        refused = done.outcome == Outcome::Refused;
        if (refused) return;
        if (done.outcome != Outcome::Stored)
            throw PgError("the package kept changing while it was stored", "", false);
        PgNotice::send(db, PgNotice::package_changed(package.address, time, done.row, committer));
    });
    return !refused;
}

bool PgPackageStore::remove(const std::string& address, Committer committer, const ChangeCheck& check) {
    tarn::dlog() << address << " TreatAsDeletePackage\n";
    if (address.empty()) return true;
    bool refused = false;
    pool_->run([&](PgConnection& db) {
        db.exec("BEGIN");
        PgResult stored = db.exec("SELECT data FROM vantord.packages WHERE address = $1 FOR UPDATE",
                                  PgParams().bytes(address));
        if (stored.rows() == 0) {
            db.exec("COMMIT");
            return;
        }
        memo::MemoPackage emptied;
        read_stored(stored.bytes(0, 0), address, emptied);
        refused = check && !check(&emptied, nullptr);
        if (refused) {
            db.exec("ROLLBACK");
            return;
        }
        emptied.clear();
        emptied.address = address;
        emptied.time = memo::now();
        const std::int64_t row = db.exec(kUpdateLocked, PgPackageRow::params(emptied)).int64(0, 0);
        db.exec("COMMIT");
        PgNotice::send(db, PgNotice::package_changed(address, emptied.time, row, committer));
    });
    return !refused;
}

std::vector<PgPackageStore::Statement> PgPackageStore::search_statements(const share::SearchQuery& query) {
    std::vector<Statement> statements;
    if (query.mode == share::kSearchMemoText) {
        // The query as every store takes it; text matches, then (when asked) matches in
        // author names only, each newest first. LIKE narrows by the trigram index (three
        // characters or more; shorter ones scan the rows), strpos confirms the whole text.
        const std::string wanted = memo::query_text(tarn::display_text(query.text));
        const auto limit = static_cast<std::int64_t>(std::min(query.max_results, share::kMaxSearchResults));
        if (wanted.empty() || limit == 0) return statements;
        const PgParams params =
            PgParams()
                .text("%" + PgPackageRow::like_literal(first_characters(wanted, kPatternCharacters)) + "%")
                .text(wanted)
                .int64(limit);
        statements.push_back(
            {"SELECT address, time FROM vantord.packages WHERE object_count > 0 AND body LIKE $1 "
             "AND strpos(body, $2) > 0 ORDER BY time DESC, stored DESC LIMIT $3",
             params});
        if ((query.flags & share::kSearchAuthors) != 0)
            statements.push_back(
                {"SELECT address, time FROM vantord.packages WHERE object_count > 0 AND authors LIKE $1 AND "
                 "strpos(authors, $2) > 0 AND strpos(body, $2) = 0 ORDER BY time DESC, stored DESC LIMIT $3",
                 params});
        return statements;
    }
    PackageSearch search(query);
    if (search.finds_nothing()) return statements;
    if (search.by_text()) {
        statements.push_back(
            {"SELECT address, time FROM vantord.packages WHERE object_count > 0 AND search_key LIKE $1",
             PgParams().text(
                 "%" + PgPackageRow::search_key(PgPackageRow::like_literal(search.folded_text())) + "%")});
    } else {
        statements.push_back(
            {"SELECT address, time FROM vantord.packages WHERE object_count > 0 AND time BETWEEN $1 AND $2",
             PgParams().int64(search.earliest()).int64(search.latest())});
    }
    return statements;
}

std::vector<share::SearchEntry> PgPackageStore::search(const share::SearchQuery& query) {
    std::vector<share::SearchEntry> found;
    const std::vector<Statement> statements = search_statements(query);
    if (statements.empty()) return found;
    // Mode 4 answers at most max_results, the text matches first.
    const std::size_t limit = query.mode == share::kSearchMemoText
                                  ? std::min(query.max_results, share::kMaxSearchResults)
                                  : std::numeric_limits<std::size_t>::max();
    pool_->run([&](PgConnection& db) {
        found.clear();
        for (const Statement& statement : statements) {
            PgResult rows = db.exec(statement.sql, statement.params);
            for (int i = 0; i < rows.rows() && found.size() < limit; ++i)
                found.push_back({std::string(rows.bytes(i, 0)), rows.int64(i, 1)});
        }
    });
    return found;
}

}  // namespace server
