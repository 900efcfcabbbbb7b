#include "server/pg/PgPackageStore.h"

#include "foundation/stream/DebugLog.h"
#include "foundation/stream/IOException.h"
#include "foundation/stream/MemoryStream.h"
#include "memo/PackageCache.h"
#include "server/PackageSearch.h"
#include "server/pg/PgConnection.h"
#include "server/pg/PgError.h"
#include "server/pg/PgPool.h"

namespace server {

namespace {

const char kStoreIfBasedOnStored[] =
    "INSERT INTO vantord.packages AS p (address, search_key, time, object_count, version, data) "
    "VALUES ($1, $2, $3, $4, 1, $5) "
    "ON CONFLICT (address) DO UPDATE SET time = EXCLUDED.time, object_count = EXCLUDED.object_count, "
    "data = EXCLUDED.data, version = p.version + 1 WHERE p.version = $6 "
    "RETURNING version";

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

// UTF-8 of the bytes read as Latin-1: one character per byte, NUL-free for addresses.
std::string one_character_per_byte(std::string_view bytes) {
    std::string out;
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

PgParams row_params(const memo::MemoPackage& package, const std::string& bytes) {
    PgParams params;
    params.bytes(package.address)
        .text(PgPackageStore::search_key(package.address))
        .int64(package.time)
        .int32(static_cast<std::int32_t>(package.object_count()))
        .bytes(bytes);
    return params;
}

}  // namespace

PgPackageStore::PgPackageStore(std::shared_ptr<PgPool> pool) : pool_(std::move(pool)) {}

PgPackageStore::~PgPackageStore() = default;

std::string PgPackageStore::search_key(std::string_view address) {
    return one_character_per_byte(PackageSearch::fold(std::string(address)));
}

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

bool PgPackageStore::merge_and_store(PgConnection& db, const memo::MemoPackage& package) {
    db.exec("BEGIN");
    PgResult stored = db.exec("SELECT data FROM vantord.packages WHERE address = $1 FOR UPDATE",
                              PgParams().bytes(package.address));
    memo::MemoPackage result;
    result.assign(package);
    if (stored.rows() == 0) {
        result.time = memo::now();
        std::string bytes = memo::PackageCache::bytes_of(result);
        PgResult inserted = db.exec(
            "INSERT INTO vantord.packages (address, search_key, time, object_count, version, data) "
            "VALUES ($1, $2, $3, $4, 1, $5) ON CONFLICT (address) DO NOTHING RETURNING version",
            row_params(result, bytes));
        if (inserted.rows() == 0) {
            db.exec("ROLLBACK");
            return false;  // another server stored the first version meanwhile: merge with it
        }
    } else {
        memo::MemoPackage current;
        read_stored(stored.bytes(0, 0), package.address, current);
        result.merge_server_copy(current);
        result.time = memo::now();
        std::string bytes = memo::PackageCache::bytes_of(result);
        db.exec(
            "UPDATE vantord.packages SET search_key = $2, time = $3, object_count = $4, data = $5, "
            "version = version + 1 WHERE address = $1",
            row_params(result, bytes));
        tarn::dlog() << package.address << " merged with a commit made meanwhile\n";
    }
    db.exec("COMMIT");
    return true;
}

bool PgPackageStore::commit(const memo::MemoPackage& package, std::optional<PackageVersion> base, Committer) {
    pool_->run([&](PgConnection& db) {
        if (base) {
            memo::MemoPackage dated;
            dated.assign(package);
            dated.time = memo::now();
            PgParams params = row_params(dated, memo::PackageCache::bytes_of(dated));
            params.int64(static_cast<std::int64_t>(*base));
            if (db.exec(kStoreIfBasedOnStored, params).rows() == 1) return;
        }
        // A row that appears between the look and the insert is merged with on the next run.
        for (int run = 0; run < 3; ++run)
            if (merge_and_store(db, package)) return;
        throw PgError("the package kept changing while it was stored", "", false);
    });
    return true;
}

bool PgPackageStore::remove(const std::string& address, Committer) {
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
        db.exec(
            "UPDATE vantord.packages SET search_key = $2, time = $3, object_count = $4, data = $5, "
            "version = version + 1 WHERE address = $1",
            row_params(emptied, memo::PackageCache::bytes_of(emptied)));
        db.exec("COMMIT");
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
        statement.params.text(one_character_per_byte(pattern));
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
