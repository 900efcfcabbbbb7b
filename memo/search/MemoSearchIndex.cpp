/*
 * Keeps a SQLite file beside the package files that maps each package key to its normalised body
 * and author text, with FTS5 trigram indexes over both, and answers text queries from it. The
 * public entry points lock the mutex. ensure_open opens the file or rebuilds it from the package
 * files, and after a failure it does not try again until next_attempt_. Updates replace a key's
 * rows in one transaction, and any SQLite error drops the connection and marks the index for
 * rebuilding. When no index can be opened, search reads every package file instead and orders the
 * results the same way: body matches first, newest first.
 */
#include "memo/search/MemoSearchIndex.h"

#include <sqlite3.h>
#include <string.h>

#include <algorithm>

#include "foundation/stream/DebugLog.h"
#include "foundation/stream/IOException.h"
#include "foundation/stream/MemoryStream.h"
#include "foundation/util/FileName.h"
#include "foundation/util/Hash.h"
#include "memo/search/SearchText.h"
#include "memo/search/SqliteDatabase.h"
#include "memo/search/SqliteError.h"
#include "memo/search/SqliteStatement.h"

namespace memo {

namespace {

// Bumped whenever the schema or the text form changes: an index of another version is
// built again.
constexpr int kVersion = 1;

// The decoded text lives once, in `memo`; the two FTS5 tables index it without a copy
// (external content). Trigrams of text that is folded already: case_sensitive 1 saves a
// second folding. detail=none keeps no positions (a third of the size): a candidate found
// through its trigrams is confirmed by a match in the text. Rows are numbered in the
// order they are stored, so the newest come first from either table without sorting.
constexpr const char* kSchema = R"sql(
CREATE TABLE memo(
  id INTEGER PRIMARY KEY,
  hash INTEGER NOT NULL,
  key BLOB NOT NULL,
  address BLOB,
  time INTEGER NOT NULL,
  body TEXT NOT NULL,
  authors TEXT NOT NULL);
CREATE INDEX memo_hash ON memo(hash);
CREATE VIRTUAL TABLE memo_body USING fts5(body, content='memo', content_rowid='id',
  tokenize='trigram case_sensitive 1', detail=none, columnsize=0);
CREATE VIRTUAL TABLE memo_authors USING fts5(authors, content='memo', content_rowid='id',
  tokenize='trigram case_sensitive 1', detail=none, columnsize=0);
)sql";

// The same statement fills rows during a rebuild and in apply. ?3 is left NULL when the address
// equals the key.
constexpr const char* kInsert =
    "INSERT INTO memo(hash, key, address, time, body, authors) VALUES(?1, ?2, ?3, ?4, ?5, ?6)";

// More trigrams narrow the candidates less and less; the match in the text confirms the rest.
constexpr std::size_t kMaxTrigrams = 12;

// Keys are looked up through this hash column, which is indexed; the key blob is then compared as
// well, so two keys with the same hash stay apart.
std::int64_t key_hash(std::string_view key) { return static_cast<std::int64_t>(tarn::stable_hash(key)); }

// The FTS5 query of a text of three or more characters: trigrams that cover it, each a
// quoted string (a quote doubled), so nothing the user typed is read as query syntax.
std::string trigram_query(std::string_view text) {
    // A byte that is not a UTF-8 continuation byte (10xxxxxx) starts a character. The final entry,
    // text.size(), closes the last character.
    std::vector<std::size_t> starts;  // byte offset of every character
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
    starts.push_back(text.size());
    const std::size_t characters = starts.size() - 1;
    std::vector<std::size_t> picks;
    // This takes trigrams that do not overlap, starting at characters 0, 3, 6 and so on. For 8
    // characters that gives starts 0 and 3, and the next line adds 5, so characters 0 to 7 are all
    // covered. For 6 characters it gives 0 and 3, and nothing is added. The caller guarantees at
    // least 3 characters, so picks is never empty here.
    for (std::size_t i = 0; i + 3 <= characters && picks.size() < kMaxTrigrams; i += 3) picks.push_back(i);
    // Past the cap of 12, the characters at the end may be left uncovered (a 40-character text
    // stops at start 33). The contains() check still requires the whole text.
    if (picks.back() != characters - 3 && picks.size() < kMaxTrigrams) picks.push_back(characters - 3);
    std::string query;
    for (std::size_t pick : picks) {
        if (!query.empty()) query += " AND ";
        query += '"';
        for (char c : text.substr(starts[pick], starts[pick + 3] - starts[pick])) {
            // FTS5 escapes a quote inside a quoted string by doubling it.
            if (c == '"') query += '"';
            query += c;
        }
        query += '"';
    }
    return query;
}

// contains(text, part): 1 when `part` is in `text`, byte for byte. Both are UTF-8, so
// this is the character match; memmem is several times faster than instr(), which steps
// through the text one character at a time.
void contains(sqlite3_context* context, int, sqlite3_value** values) {
    const void* text = sqlite3_value_blob(values[0]);
    const int text_size = sqlite3_value_bytes(values[0]);
    const void* part = sqlite3_value_blob(values[1]);
    const int part_size = sqlite3_value_bytes(values[1]);
    // An empty part is found in any text, even a NULL one. Otherwise a NULL value or an empty blob
    // has no pointer, and the result is 0.
    const bool found = part_size == 0 || (text != nullptr && part != nullptr &&
                                          memmem(text, static_cast<std::size_t>(text_size), part,
                                                 static_cast<std::size_t>(part_size)) != nullptr);
    sqlite3_result_int(context, found ? 1 : 0);
}

// Readies a connection before any statement is prepared on it.
bool set_up(SqliteDatabase& db) {
    // Short queries read every row: mapped pages spare a system call per page.
    db.execute("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA mmap_size=1073741824;");
    // The function is registered on each connection, so every SQL statement that uses contains()
    // must be prepared after this call.
    const int code = sqlite3_create_function_v2(db.handle(), "contains", 2,
                                                SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                                nullptr, contains, nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) db.fail(code, "function");
    return true;
}

}  // namespace

struct MemoSearchIndex::Database {
    // Members are initialised in declaration order. db and ready (which runs set_up) therefore
    // come before every statement below, and the statements that call contains() can be prepared.
    // Moving them after the statements would make those preparations fail.
    explicit Database(const std::string& path) : db(path, false), ready(set_up(db)) {}
    SqliteDatabase db;
    bool ready;
    // The old body and authors are read here because an external-content FTS5 table needs the
    // indexed values back to delete its trigrams.
    SqliteStatement find{db, "SELECT id, body, authors FROM memo WHERE hash = ?1 AND key = ?2"};
    SqliteStatement erase{db, "DELETE FROM memo WHERE id = ?1"};
    SqliteStatement unindex_body{db,
                                 "INSERT INTO memo_body(memo_body, rowid, body) VALUES('delete', ?1, ?2)"};
    SqliteStatement unindex_authors{
        db, "INSERT INTO memo_authors(memo_authors, rowid, authors) VALUES('delete', ?1, ?2)"};
    SqliteStatement insert{db, kInsert};
    SqliteStatement index_body{db, "INSERT INTO memo_body(rowid, body) VALUES(?1, ?2)"};
    SqliteStatement index_authors{db, "INSERT INTO memo_authors(rowid, authors) VALUES(?1, ?2)"};
    // ?1 trigram query, ?2 the text, ?3 the limit; the join keeps the FTS order (rowid
    // descending), so the limit ends the walk.
    SqliteStatement body_trigrams{
        db,
        "SELECT m.id, m.key, m.address, m.time FROM memo_body JOIN memo AS m ON m.id = "
        "memo_body.rowid WHERE memo_body MATCH ?1 AND contains(m.body, ?2) "
        "ORDER BY memo_body.rowid DESC LIMIT ?3"};
    SqliteStatement authors_trigrams{
        db,
        "SELECT m.id, m.key, m.address, m.time FROM memo_authors JOIN memo AS m ON "
        "m.id = memo_authors.rowid WHERE memo_authors MATCH ?1 AND contains(m.authors, ?2) ORDER BY "
        "memo_authors.rowid DESC LIMIT ?3"};
    // These scan statements serve queries shorter than three characters, which give no trigram to
    // match. They have no ?1, and collect binds ?1 only for the trigram statements.
    SqliteStatement body_scan{db,
                              "SELECT id, key, address, time FROM memo WHERE contains(body, ?2) "
                              "ORDER BY id DESC LIMIT ?3"};
    SqliteStatement authors_scan{db,
                                 "SELECT id, key, address, time FROM memo WHERE contains(authors, ?2) "
                                 "ORDER BY id DESC LIMIT ?3"};
};

MemoSearchIndex::MemoSearchIndex(std::string folder, KeyOf key_of, tarn::FileSystem& fs)
    : folder_(std::move(folder)), key_of_(std::move(key_of)), fs_(fs) {
    // Without a key function, a package is keyed by its address.
    if (!key_of_) key_of_ = [](const MemoPackage& package) { return package.address; };
}

MemoSearchIndex::~MemoSearchIndex() = default;

std::string MemoSearchIndex::path() {
    std::lock_guard lock(mutex_);
    return folder_ + "/" + kFileName;
}

MemoSearchIndex::Stats MemoSearchIndex::stats() {
    std::lock_guard lock(mutex_);
    return stats_;
}

bool MemoSearchIndex::is_open() {
    std::lock_guard lock(mutex_);
    return db_ != nullptr;
}

bool MemoSearchIndex::open() {
    std::lock_guard lock(mutex_);
    // An explicit open ignores the wait after an earlier failure.
    next_attempt_ = 0;
    return ensure_open();
}

void MemoSearchIndex::set_folder(std::string folder) {
    std::lock_guard lock(mutex_);
    if (folder == folder_) return;
    // Closing the connection and clearing the wait make the next use open or build the index in
    // the new folder.
    db_.reset();
    folder_ = std::move(folder);
    must_rebuild_ = false;
    next_attempt_ = 0;
}

bool MemoSearchIndex::ensure_open() {
    if (db_) return true;
    // After a failed open or build, calls inside kRetryAfter return false at once, and search
    // falls back to the files.
    if (memo::now() < next_attempt_) return false;
    // Closing removes the write-ahead log: one left behind means the last user stopped
    // without closing, maybe between a file write and its update.
    if (!must_rebuild_ && fs_.exists(folder_ + "/" + kFileName + "-wal")) {
        tarn::dlog() << "index: " << folder_ << "/" << kFileName << " was not closed, building it again\n";
        must_rebuild_ = true;
    }
    // The existing file is tried first unless a rebuild is pending. If it cannot be opened, or is
    // of another version, it is built again and then reopened.
    if (!must_rebuild_ && open_existing()) return true;
    if (rebuild() && open_existing()) {
        must_rebuild_ = false;
        return true;
    }
    // Both attempts failed, so retrying is put off.
    next_attempt_ = memo::now() + kRetryAfter;
    return false;
}

bool MemoSearchIndex::open_existing() {
    const std::string path = folder_ + "/" + kFileName;
    if (!fs_.exists(path)) return false;
    try {
        auto db = std::make_unique<Database>(path);
        // When the version differs, the local db goes out of scope and closes, and ensure_open
        // then rebuilds, which deletes this file.
        const auto version = static_cast<std::int64_t>(db->db.single_integer("PRAGMA user_version"));
        if (version != kVersion) {
            tarn::dlog() << "index: " << path << " is of version " << version << ", building it again\n";
            return false;
        }
        db_ = std::move(db);
        return true;
    } catch (const SqliteError& e) {
        tarn::dlog() << "index: cannot open " << path << ": " << e.what() << "\n";
        return false;
    }
}

template <typename Visit>
void MemoSearchIndex::read_files(Visit&& visit) {
    std::vector<std::string> names;
    fs_.list(folder_, names);
    // Sorted names give a fixed order, which the stable sort by time in rebuild keeps for packages
    // with equal times.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (!tarn::is_package_file_name(name)) continue;
        std::string bytes, error;
        if (!fs_.read_file(folder_ + "/" + name, bytes, error)) continue;
        MemoPackage package;
        try {
            tarn::MemoryStream in(bytes);
            // Files that cannot be read or parsed, and packages without an address, are skipped.
            // So are packages with no text, just below.
            if (!package.read(in) || package.address.empty()) continue;
        } catch (const tarn::IOException&) {
            continue;  // the store moves it aside when it reads it itself
        }
        PackageText text = PackageText::of(package);
        if (!text.empty()) visit(key_of_(package), package.address, package.time, std::move(text));
    }
}

bool MemoSearchIndex::rebuild() {
    // The connection is closed first so that the file and its -wal and -shm companions can be
    // deleted.
    db_.reset();
    const std::string path = folder_ + "/" + kFileName;
    const std::string fresh = path + ".new";
    for (const char* suffix : {"", "-wal", "-shm"}) fs_.remove(path + suffix);
    // A .new file left by an interrupted build is discarded.
    for (const char* suffix : {"", "-journal"}) fs_.remove(fresh + suffix);
    struct Row {
        std::string key, address;
        Time time;
        PackageText text;
    };
    std::vector<Row> rows;
    read_files([&](std::string key, const std::string& address, Time time, PackageText text) {
        rows.push_back({std::move(key), address, time, std::move(text)});
    });
    // Oldest first: row numbers follow the package times.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.time < b.time; });
    try {
        fs_.make_folders(folder_);
        {
            SqliteDatabase db(fresh, true);
            // No journal and no syncing: a failed build only deletes the .new file, so there is
            // nothing to recover.
            db.execute("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
            db.execute(kSchema);
            db.execute("BEGIN");
            SqliteStatement insert(db, kInsert);
            for (const Row& row : rows) {
                insert.bind(1, key_hash(row.key)).bind_blob(2, row.key).bind(4, row.time);
                // A NULL address means that it equals the key; search_index restores it from the
                // key.
                if (row.address != row.key) insert.bind_blob(3, row.address);
                insert.bind_text(5, row.text.body).bind_text(6, row.text.authors).run();
            }
            db.execute("COMMIT");
            // The FTS5 'rebuild' command reads both indexes from the memo table in one pass
            // instead of one insert per row, and 'optimize' merges their segments.
            db.execute(
                "INSERT INTO memo_body(memo_body) VALUES('rebuild');"
                "INSERT INTO memo_authors(memo_authors) VALUES('rebuild');"
                "INSERT INTO memo_body(memo_body) VALUES('optimize');"
                "INSERT INTO memo_authors(memo_authors) VALUES('optimize');");
            // The version is set last. A file carries kVersion only once it is complete, and it
            // takes the real name only after the rename below.
            db.execute(("PRAGMA user_version=" + std::to_string(kVersion)).c_str());
            db.execute("VACUUM");
        }
        // A failed rename takes the same path as a SQLite failure, so the .new file is removed.
        if (!fs_.rename(fresh, path)) throw SqliteError(0, "cannot rename " + fresh);
    } catch (const SqliteError& e) {
        tarn::dlog() << "index: cannot build " << path << ": " << e.what()
                     << "; searching the files instead\n";
        fs_.remove(fresh);
        return false;
    }
    ++stats_.builds;
    tarn::dlog() << "index: built " << path << " from " << rows.size() << " packages\n";
    return true;
}

void MemoSearchIndex::close_after(const std::exception& error, const char* doing) {
    tarn::dlog() << "index: " << doing << " failed: " << error.what() << "; building it again\n";
    db_.reset();
    // The flag makes the next ensure_open rebuild rather than reopen the file that just failed.
    // next_attempt_ is untouched, so that can happen on the very next call.
    must_rebuild_ = true;
    ++stats_.failures;
}

void MemoSearchIndex::update(const std::string& key, const MemoPackage& package) {
    const PackageText text = PackageText::of(package);
    update(key, package.address, package.time, text);
}

void MemoSearchIndex::update(const std::string& key, std::string_view address, Time time,
                             const PackageText& text) {
    std::lock_guard lock(mutex_);
    apply(key, address, time, text);
}

void MemoSearchIndex::remove(const std::string& key) {
    std::lock_guard lock(mutex_);
    // Empty text deletes the key's rows and inserts nothing.
    apply(key, {}, 0, PackageText{});
}

void MemoSearchIndex::apply(const std::string& key, std::string_view address, Time time,
                            const PackageText& text) {
    // Never a build here: a commit must not wait for one. The next `open` or search builds
    // the index from the files, which have this change.
    if (!db_) {
        // The file will be built from the packages, which already hold this change, so nothing is
        // lost by skipping it here.
        must_rebuild_ = true;
        return;
    }
    Database& d = *db_;
    try {
        // IMMEDIATE takes the write lock at the start, so the reads and writes below are not
        // interleaved with another writer.
        d.db.execute("BEGIN IMMEDIATE");
        try {
            // More than one row can hold the key. Each one is unindexed and deleted before the new
            // row goes in.
            d.find.bind(1, key_hash(key)).bind_blob(2, key);
            while (d.find.step()) {
                const std::int64_t id = d.find.integer(0);
                d.unindex_body.bind(1, id).bind_text(2, d.find.bytes(1)).run();
                d.unindex_authors.bind(1, id).bind_text(2, d.find.bytes(2)).run();
                d.erase.bind(1, id).run();
            }
            // Resetting ends the read and lets find be bound again on the next update.
            d.find.reset();
            if (!text.empty()) {
                d.insert.bind(1, key_hash(key)).bind_blob(2, key).bind(4, time);
                // The address is stored only when it differs from the key, as in rebuild.
                if (address != key) d.insert.bind_blob(3, address);
                d.insert.bind_text(5, text.body).bind_text(6, text.authors).run();
                // The new row's id becomes the FTS rowid, so the joins on m.id = rowid find it.
                const std::int64_t id = d.db.last_insert_id();
                d.index_body.bind(1, id).bind_text(2, text.body).run();
                d.index_authors.bind(1, id).bind_text(2, text.authors).run();
            }
            d.db.execute("COMMIT");
        } catch (const SqliteError&) {
            d.find.reset();
            // find is reset before ROLLBACK so that no statement is left mid-step. A failing
            // ROLLBACK is caught by the outer handler, which drops the connection anyway.
            d.db.execute("ROLLBACK");
            throw;
        }
    } catch (const SqliteError& e) {
        close_after(e, "update");
    }
}

std::vector<MemoSearchIndex::Hit> MemoSearchIndex::search(const Query& query) {
    const std::string wanted = query_text(query.text);
    // An empty normalised query or a zero limit returns nothing and opens nothing.
    const std::size_t limit = std::min(query.max_results, kMaxResults);
    if (wanted.empty() || limit == 0) return {};
    std::lock_guard lock(mutex_);
    if (ensure_open()) {
        try {
            return search_index(wanted, query.authors, limit);
        } catch (const SqliteError& e) {
            close_after(e, "search");
        }
    }
    // The mutex stays held during the scan, so updates wait for it to finish.
    return scan_files(wanted, query.authors, limit);
}

std::vector<MemoSearchIndex::Hit> MemoSearchIndex::search_index(const std::string& wanted, bool authors,
                                                                std::size_t limit) {
    Database& d = *db_;
    // With fewer than three characters no trigram exists, so the scan statements run contains()
    // over every row.
    const bool trigrams = character_count(wanted) >= 3;
    const std::string match = trigrams ? trigram_query(wanted) : std::string();
    std::vector<Hit> hits;
    std::vector<std::int64_t> ids;
    auto collect = [&](SqliteStatement& statement, bool in_body) {
        const std::size_t before = hits.size();
        if (trigrams) statement.bind_text(1, match);
        // Author matches may repeat body matches: ask for enough to fill the rest.
        statement.bind_text(2, wanted).bind(3, static_cast<std::int64_t>(limit + before));
        // Example: limit 20 with 15 body hits asks the author query for 35 rows. Up to 15 of them
        // can be skipped as duplicates, and the loop stops once 20 hits are held.
        while (statement.step() && hits.size() < limit) {
            const std::int64_t id = statement.integer(0);
            // Only ids from the earlier statement are checked; a single statement never returns an
            // id twice.
            if (std::find(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(before), id) !=
                ids.begin() + static_cast<std::ptrdiff_t>(before))
                continue;
            ids.push_back(id);
            Hit hit{statement.bytes(1), statement.bytes(2), statement.integer(3), in_body};
            if (hit.address.empty()) hit.address = hit.key;
            hits.push_back(std::move(hit));
        }
        statement.reset();
        // Row ids follow package times only after a rebuild, since apply adds updated rows at the
        // end, so each group is sorted by time here. Body hits stay ahead of author hits.
        std::stable_sort(hits.begin() + static_cast<std::ptrdiff_t>(before), hits.end(),
                         [](const Hit& a, const Hit& b) { return a.time > b.time; });
    };
    collect(trigrams ? d.body_trigrams : d.body_scan, true);
    // Author matches are looked for only while the body matches leave room.
    if (authors && hits.size() < limit) collect(trigrams ? d.authors_trigrams : d.authors_scan, false);
    return hits;
}

std::vector<MemoSearchIndex::Hit> MemoSearchIndex::scan_files(const std::string& wanted, bool authors,
                                                              std::size_t limit) {
    // This counts how often search fell back to the files.
    ++stats_.scans;
    std::vector<Hit> hits;
    read_files([&](std::string key, const std::string& address, Time time, const PackageText& text) {
        const bool in_body = text.body.find(wanted) != std::string::npos;
        if (in_body || (authors && text.authors.find(wanted) != std::string::npos))
            hits.push_back({std::move(key), address, time, in_body});
    });
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        // Body matches come first, each group newest first. A package whose body and authors both
        // match appears once, as a body match.
        return a.in_body != b.in_body ? a.in_body : a.time > b.time;
    });
    // The limit is applied after sorting, so every file is read whatever the limit.
    if (hits.size() > limit) hits.resize(limit);
    return hits;
}

}  // namespace memo
