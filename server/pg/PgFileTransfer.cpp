/*
 * Copies packages, users and accounts between a data folder and the database through the pool.
 * import_folder parses each package file and upserts it so that only a later time replaces a row,
 * then notifies other servers of each change. It then merges user.xml and adds accounts the
 * database lacks. export_folder pages through packages in address order and writes each one newer
 * than its file, merges the database users into user.xml, adds missing accounts, and writes
 * default settings where none exist. Each database step is its own pool_.run, and Counts tallies
 * every outcome for report.
 */
#include "server/pg/PgFileTransfer.h"

#include <filesystem>
#include <stdexcept>

#include "foundation/fs/FileSystem.h"
#include "foundation/stream/IOException.h"
#include "foundation/stream/MemoryStream.h"
#include "foundation/util/FileName.h"
#include "memo/PackageCache.h"
#include "server/FileAccountStore.h"
#include "server/ServerSettings.h"
#include "server/UserList.h"
#include "server/pg/PgConnection.h"
#include "server/pg/PgNotice.h"
#include "server/pg/PgPackageRow.h"
#include "server/pg/PgPool.h"

namespace server {

namespace {

// A round shorter than this ends the export's paging loop.
constexpr int kRowsPerRound = 200;

// The newer package wins: the row changes only for a file of a later time.
const std::string kImportPackage = PgPackageRow::upsert("p.time < EXCLUDED.time");

// Only a later last_seen replaces the stored one, so importing an older user.xml never moves a
// user's last poll back.
const char kImportUser[] =
    "INSERT INTO vantord.users AS u (name, last_seen) VALUES ($1, $2) ON CONFLICT (name) "
    "DO UPDATE SET last_seen = EXCLUDED.last_seen WHERE u.last_seen < EXCLUDED.last_seen";

// The package folder and user list of a data folder, as the server there would use them.
std::string package_folder(const std::string& data_folder) {
    // Memo under the data folder is the default, replaced by whatever load_server_settings reads
    // from vantord.xml.
    ServerSettings settings;
    settings.cache_path = data_folder + "/Memo";
    load_server_settings(data_folder + "/vantord.xml", settings);
    return settings.cache_path;
}

bool read_package(std::string_view bytes, memo::MemoPackage& package) {
    try {
        tarn::MemoryStream in(bytes);
        // A package that parses but has an empty address is treated like one that throws:
        // unreadable.
        return package.read(in) && !package.address.empty();
    } catch (const tarn::IOException&) {
        return false;
    }
}

}  // namespace

PgFileTransfer::Counts PgFileTransfer::import_folder(const std::string& data_folder) {
    tarn::FileSystem& fs = tarn::FileSystem::real();
    const std::string folder = package_folder(data_folder);
    std::vector<std::string> names;
    if (!fs.list(folder, names)) throw std::runtime_error("the package folder " + folder + " cannot be read");
    Counts counts;
    for (const std::string& name : names) {
        if (!tarn::is_package_file_name(name)) continue;  // the memo text index, temporary files
        std::string bytes, error;
        memo::MemoPackage package;
        std::error_code ec;
        // The error_code keeps is_directory from throwing; on an error it answers false and the
        // read below decides.
        if (std::filesystem::is_directory(folder + "/" + name, ec)) continue;  // "damaged"
        if (!fs.read_file(folder + "/" + name, bytes, error)) {
            ++counts.unreadable;
            continue;
        }
        if (!read_package(bytes, package)) {
            ++counts.unreadable;
            continue;
        }
        const PgParams row_params = PgPackageRow::params(package);
        pool_.run([&](PgConnection& db) {
            PgResult row = db.exec(kImportPackage, row_params);
            // The upsert's condition leaves a row with an equal or later time alone, so RETURNING
            // yields nothing.
            if (row.rows() == 0) {
                ++counts.unchanged;
                return;
            }
            // A true second column counts an insert and a false one an update; the first column is
            // the row id the notice carries.
            ++(row.boolean(0, 1) ? counts.added : counts.updated);
            // Servers running on the database tell their subscribers.
            PgNotice::send(db, PgNotice::package_changed(package.address, package.time, row.int64(0, 0), {}));
        });
    }
    UserList users;
    // Without user.xml the list stays empty and no users are imported.
    if (fs.exists(data_folder + "/user.xml")) users.load(data_folder + "/user.xml");
    for (const UserList::Entry& user : users.entries()) {
        if (user.name.empty()) continue;
        pool_.run([&](PgConnection& db) {
            db.exec(kImportUser, PgParams().bytes(user.name).int64(user.last_seen));
        });
        // Every name sent is counted, whether or not its stored last_seen changed.
        ++counts.users;
    }
    FileAccountStore accounts(data_folder);
    // Damaged accounts stop the import only after its packages and users are already written.
    if (accounts.damaged())
        throw std::runtime_error(data_folder + "/" + FileAccountStore::kFileName +
                                 " cannot be read as accounts");
    for (const std::string& name : accounts.names()) {
        std::optional<std::string> password = accounts.password_hash(name);
        // A name without a password hash is not imported.
        if (!password) continue;
        pool_.run([&](PgConnection& db) {
            PgResult added = db.exec(
                "INSERT INTO vantord.accounts (name, password, created) VALUES ($1, $2, $3) ON CONFLICT "
                "(name) DO "
                "NOTHING RETURNING name",
                PgParams().bytes(name).text(*password).int64(memo::now()));
            // DO NOTHING returns no row for an existing name, so its password stays and it is not
            // counted.
            if (added.rows() == 1) ++counts.accounts;
        });
    }
    return counts;
}

PgFileTransfer::Counts PgFileTransfer::export_folder(const std::string& data_folder) {
    tarn::FileSystem& fs = tarn::FileSystem::real();
    const std::string folder = package_folder(data_folder);
    if (!fs.make_folders(folder))
        throw std::runtime_error("the package folder " + folder + " cannot be made");
    Counts counts;
    // Rows in address order, a round at a time: the store may be larger than memory.
    std::string after;
    // Keyset paging: each round asks only for addresses after the last one seen, so memory holds
    // at most 200 rows.
    for (bool more = true; more;) {
        std::vector<std::pair<std::string, std::string>> rows;  // address, data
        pool_.run([&](PgConnection& db) {
            // The callback clears rows first, so it never carries rows from an earlier invocation.
            rows.clear();
            PgResult result = db.exec(
                "SELECT address, data FROM vantord.packages WHERE address > $1 ORDER BY address LIMIT $2",
                PgParams().bytes(after).int64(kRowsPerRound));
            for (int i = 0; i < result.rows(); ++i) rows.emplace_back(result.bytes(i, 0), result.bytes(i, 1));
        });
        // With 450 rows the rounds bring 200, 200 and 50, and the 50 ends the loop; with 400 rows
        // a third, empty round is needed to stop.
        more = rows.size() == static_cast<std::size_t>(kRowsPerRound);
        for (const auto& [address, data] : rows) {
            // The cursor advances even past an unreadable row, so the next round does not return
            // it again.
            after = address;
            memo::MemoPackage package;
            if (!read_package(data, package)) {
                ++counts.unreadable;
                continue;
            }
            const std::string path = folder + "/" + tarn::package_file_name(address);
            std::string existing, error;
            memo::MemoPackage file;
            // A missing or unparsable file counts as absent: it is overwritten and counted as
            // added.
            const bool have = fs.read_file(path, existing, error) && read_package(existing, file);
            if (have && file.time >= package.time) {
                ++counts.unchanged;
                continue;
            }
            if (!tarn::write_file_atomically(fs, path, data))
                throw std::runtime_error("the package file " + path + " cannot be written");
            ++(have ? counts.updated : counts.added);
        }
    }
    UserList users;
    const std::string users_file = data_folder + "/user.xml";
    if (fs.exists(users_file)) users.load(users_file);
    pool_.run([&](PgConnection& db) {
        PgResult result = db.exec("SELECT name, last_seen FROM vantord.users ORDER BY first_seen");
        // The count is reset inside the callback, so it reflects only the rows of the last
        // invocation.
        counts.users = 0;
        for (int i = 0; i < result.rows(); ++i) {
            users.merge(std::string(result.bytes(i, 0)), result.int64(i, 1));
            ++counts.users;
        }
    });
    if (!users.save(users_file))
        throw std::runtime_error("the user list " + users_file + " cannot be written");
    std::vector<std::pair<std::string, std::string>> rows;  // name, password
    pool_.run([&](PgConnection& db) {
        rows.clear();
        PgResult result = db.exec("SELECT name, password FROM vantord.accounts ORDER BY name");
        for (int i = 0; i < result.rows(); ++i) rows.emplace_back(result.bytes(i, 0), result.bytes(i, 1));
    });
    FileAccountStore accounts(data_folder);
    for (const auto& [name, password] : rows) {
        // Done marks a new name; a result that is neither Done nor Failed leaves the file's
        // password and is not counted.
        AccountStore::Change added = accounts.add(name, password);
        if (added == AccountStore::Change::Failed)
            throw std::runtime_error(data_folder + "/" + FileAccountStore::kFileName + " cannot be written");
        if (added == AccountStore::Change::Done) ++counts.accounts;
    }
    // A server reads the user list only beside its settings: a new data folder gets them.
    const std::string settings_file = data_folder + "/vantord.xml";
    if (!fs.exists(settings_file)) {
        ServerSettings settings;
        // The default settings point at the package folder just filled.
        settings.cache_path = folder;
        if (!save_server_settings(settings_file, settings))
            throw std::runtime_error("the settings " + settings_file + " cannot be written");
    }
    return counts;
}

std::string PgFileTransfer::report(bool imported, const Counts& counts) {
    // Unreadable items stay outside the total: 10 new, 1 updated and 1 unchanged report 12
    // packages. Accounts appear only when at least one was added.
    const std::size_t packages = counts.added + counts.updated + counts.unchanged;
    return std::string(imported ? "imported " : "exported ") + std::to_string(packages) + " packages (" +
           std::to_string(counts.added) + " new, " + std::to_string(counts.updated) + " updated, " +
           std::to_string(counts.unchanged) + " unchanged), " + std::to_string(counts.unreadable) +
           (imported ? " unreadable files skipped, " : " unreadable rows skipped, ") +
           std::to_string(counts.users) + " users" +
           (counts.accounts > 0 ? ", " + std::to_string(counts.accounts) + " accounts" : std::string());
}

}  // namespace server
