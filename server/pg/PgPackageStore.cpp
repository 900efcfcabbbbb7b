#include "server/pg/PgPackageStore.h"

#include "foundation/stream/DebugLog.h"
#include "foundation/stream/IOException.h"
#include "foundation/stream/MemoryStream.h"
#include "memo/PackageCache.h"
#include "server/PackageSearch.h"
#include "server/pg/PgConnection.h"
#include "server/pg/PgError.h"
#include "server/pg/PgNotice.h"
#include "server/pg/PgPackageRow.h"
#include "server/pg/PgPool.h"

namespace server {

namespace {

// The fast way of a commit: one statement, which stores the row only while it is still the
// version the commit is based on ($6).
const std::string kStoreIfBasedOnStored = PgPackageRow::upsert("p.version = $6");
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

std::optional<std::int64_t> PgPackageStore::merge_and_store(PgConnection& db,
                                                            const memo::MemoPackage& package,
                                                            memo::Time& time) {
    db.exec("BEGIN");
    PgResult stored = db.exec("SELECT data FROM vantord.packages WHERE address = $1 FOR UPDATE",
                              PgParams().bytes(package.address));
    memo::MemoPackage result;
    result.assign(package);
    std::int64_t row = 0;
    if (stored.rows() == 0) {
        result.time = memo::now();
        PgResult inserted = db.exec(kInsertNew, PgPackageRow::params(result));
        if (inserted.rows() == 0) {
            db.exec("ROLLBACK");
            return std::nullopt;  // another server stored the first version meanwhile: merge with it
        }
        row = inserted.int64(0, 0);
    } else {
        memo::MemoPackage current;
        read_stored(stored.bytes(0, 0), package.address, current);
        result.merge_server_copy(current);
        result.time = memo::now();
        row = db.exec(kUpdateLocked, PgPackageRow::params(result)).int64(0, 0);
        tarn::dlog() << package.address << " merged with a commit made meanwhile\n";
    }
    db.exec("COMMIT");
    time = result.time;
    return row;
}

bool PgPackageStore::commit(const memo::MemoPackage& package, std::optional<PackageVersion> base,
                            Committer committer) {
    pool_->run([&](PgConnection& db) {
        std::optional<std::int64_t> row;
        memo::Time time = 0;
        if (base) {
            memo::MemoPackage dated;
            dated.assign(package);
            dated.time = time = memo::now();
            PgResult stored = db.exec(kStoreIfBasedOnStored,
                                      PgPackageRow::params(dated).int64(static_cast<std::int64_t>(*base)));
            if (stored.rows() == 1) row = stored.int64(0, 0);
        }
        // A row that appears between the look and the insert is merged with on the next run.
        for (int run = 0; run < 3 && !row; ++run) row = merge_and_store(db, package, time);
        if (!row) throw PgError("the package kept changing while it was stored", "", false);
        PgNotice::send(db, PgNotice::package_changed(package.address, time, *row, committer));
    });
    return true;
}

bool PgPackageStore::remove(const std::string& address, Committer committer) {
    tarn::dlog() << address << " TreatAsDeletePackage\n";
    if (address.empty()) return true;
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
        emptied.clear();
        emptied.address = address;
        emptied.time = memo::now();
        const std::int64_t row = db.exec(kUpdateLocked, PgPackageRow::params(emptied)).int64(0, 0);
        db.exec("COMMIT");
        PgNotice::send(db, PgNotice::package_changed(address, emptied.time, row, committer));
    });
    return true;
}

std::optional<PgPackageStore::Statement> PgPackageStore::search_statement(const share::SearchQuery& query) {
    PackageSearch search(query);
    if (search.finds_nothing()) return std::nullopt;
    Statement statement;
    if (search.by_text()) {
        std::string pattern = "%";
        for (char c : search.folded_text()) {
            if (c == '\\' || c == '%' || c == '_') pattern += '\\';
            pattern += c;
        }
        pattern += '%';
        statement.sql =
            "SELECT address, time FROM vantord.packages WHERE object_count > 0 AND search_key LIKE $1";
        statement.params.text(PgPackageRow::search_key(pattern));
    } else {
        statement.sql =
            "SELECT address, time FROM vantord.packages WHERE object_count > 0 AND time BETWEEN $1 AND $2";
        statement.params.int64(search.earliest()).int64(search.latest());
    }
    return statement;
}

std::vector<share::SearchEntry> PgPackageStore::search(const share::SearchQuery& query) {
    std::vector<share::SearchEntry> found;
    std::optional<Statement> statement = search_statement(query);
    if (!statement) return found;
    pool_->run([&](PgConnection& db) {
        found.clear();
        PgResult rows = db.exec(statement->sql, statement->params);
        found.reserve(static_cast<std::size_t>(rows.rows()));
        for (int i = 0; i < rows.rows(); ++i)
            found.push_back({std::string(rows.bytes(i, 0)), rows.int64(i, 1)});
    });
    return found;
}

}  // namespace server
