// Moving a team between the file store and the database: every package and user arrives
// byte for byte, a second run changes nothing, and the newer package wins either way.
#include <gtest/gtest.h>

#include "PgServer.h"
#include "foundation/util/ShiftJis.h"
#include "memo/StampObject.h"
#include "server/FileAccountStore.h"
#include "server/pg/PgFileTransfer.h"

using testing_support::PgServer;
using testing_support::TempDir;
using testing_support::test_cluster;
using Counts = server::PgFileTransfer::Counts;

namespace {

// A fixed clock value. The commits below are dated relative to it, so packages get distinct, known
// times.
constexpr memo::Time kNow = 1'800'000'000;

// The scoped clock makes the memo clock return when for the whole commit, so the stored package
// time equals when. ASSERT_TRUE inside this void helper only returns from the helper.
void commit(server::ServerCore& core, const std::string& address, int stamps, memo::Time when) {
    memo::ScopedClock clock([&] { return when; });
    memo::MemoPackage package;
    package.address = address;
    for (int i = 0; i < stamps; ++i) package.add_object(std::make_unique<memo::StampObject>());
    ASSERT_TRUE(core.packages().commit(package, std::nullopt, std::nullopt));
}

// "(none)" stands for a missing package, so comparing two stores also passes when both lack an
// address.
std::string bytes_of(server::ServerCore& core, const std::string& address) {
    auto fetched = core.packages().fetch(address);
    return fetched ? *fetched->bytes : std::string("(none)");
}

// Arguments follow the Counts fields in order: added, updated, unchanged, unreadable, users.
void expect_counts(const Counts& counts, std::size_t added, std::size_t updated, std::size_t unchanged,
                   std::size_t unreadable, std::size_t users) {
    EXPECT_EQ(counts.added, added);
    EXPECT_EQ(counts.updated, updated);
    EXPECT_EQ(counts.unchanged, unchanged);
    EXPECT_EQ(counts.unreadable, unreadable);
    EXPECT_EQ(counts.users, users);
}

}  // namespace

TEST(PgFileTransferTest, ImportAndExportCarryEverythingOnceAndTheNewerWins) {
    const std::vector<std::string> addresses = {"http://a.test/", tarn::to_sjis("http://例.jp/表"),
                                                "http://emptied/"};
    TempDir old_folder;
    {
        // The block closes this ServerCore after save(), before the transfer reads the folder.
        server::ServerCore files(old_folder.path());
        std::filesystem::create_directories(old_folder.file("Memo"));
        commit(files, addresses[0], 2, kNow);
        commit(files, addresses[1], 1, kNow - 60);
        commit(files, addresses[2], 1, kNow - 120);
        // The third package is emptied, not gone, and the imports below still count it among the
        // three.
        files.packages().remove(addresses[2], std::nullopt);
        // Polling registers the recipient as a user, which gives the two users counted by each
        // transfer.
        files.messages().poll("ann", 10);
        files.messages().poll(tarn::to_sjis("太郎"), 10);
        ASSERT_TRUE(files.save());
    }
    // Written after the save, a file holding only a tag is the one unreadable file on every
    // import.
    testing_support::write_file_bytes(old_folder.file("Memo/broken.pmo"), "PACK");
    PgServer database(test_cluster().create_database());
    server::PgFileTransfer transfer(*database.pool);

    expect_counts(transfer.import_folder(old_folder.path()), 3, 0, 0, 1, 2);
    // A second import of the same folder turns all three into unchanged. The broken file is
    // skipped again.
    expect_counts(transfer.import_folder(old_folder.path()), 0, 0, 3, 1, 2);
    server::ServerCore files(old_folder.path());
    files.load();
    for (const std::string& address : addresses)
        EXPECT_EQ(bytes_of(database.core, address), bytes_of(files, address));
    EXPECT_EQ(database.core.messages().users(), files.messages().users());

    // Now the database copy of the first address is newer (kNow + 60, five stamps) than the one in
    // the old folder.
    commit(database.core, addresses[0], 5, kNow + 60);
    TempDir new_folder;
    expect_counts(transfer.export_folder(new_folder.path()), 3, 0, 0, 0, 2);
    expect_counts(transfer.export_folder(new_folder.path()), 0, 0, 3, 0, 2);
    // Exporting into the old folder updates only that newer package. Export counts unreadable
    // rows, none here.
    expect_counts(transfer.export_folder(old_folder.path()), 0, 1, 2, 0, 2);
    server::ServerCore exported(new_folder.path());
    exported.load();
    for (const std::string& address : addresses)
        EXPECT_EQ(bytes_of(exported, address), bytes_of(database.core, address));
    EXPECT_EQ(exported.messages().users(), database.core.messages().users());
    // The import finds the folder copy exactly as new as the database row, so nothing is updated.
    EXPECT_EQ(transfer.import_folder(old_folder.path()).updated, 0u) << "the database's is as new";
    // Totals are summed here: 3 + 1 + 2 gives 6 packages. Import reports unreadable files, export
    // unreadable rows.
    EXPECT_EQ(server::PgFileTransfer::report(true, {3, 1, 2, 1, 2}),
              "imported 6 packages (3 new, 1 updated, 2 unchanged), 1 unreadable files skipped, 2 users");
}

TEST(PgFileTransferTest, AccountsMoveWithTheirPasswordsButNotTheirLogins) {
    TempDir old_folder;
    std::filesystem::create_directories(old_folder.file("Memo"));
    {
        server::FileAccountStore accounts(old_folder.path());
        ASSERT_EQ(accounts.add("alice", "$argon2id$alice"), server::AccountStore::Change::Done);
        ASSERT_EQ(accounts.add(tarn::to_sjis("太郎"), "$argon2id$taro"), server::AccountStore::Change::Done);
        // The login token exists only in the folder, so the check below shows it is not carried
        // over.
        ASSERT_TRUE(accounts.add_token("token-hash", "alice", memo::now() + 3600));
    }
    PgServer database(test_cluster().create_database());
    // alice is already in the database with another hash, so only 太郎 is imported.
    ASSERT_EQ(database.core.accounts().add("alice", "$argon2id$kept"), server::AccountStore::Change::Done);
    server::PgFileTransfer transfer(*database.pool);
    EXPECT_EQ(transfer.import_folder(old_folder.path()).accounts, 1u) << "alice was there already";
    EXPECT_EQ(database.core.accounts().password_hash("alice"), "$argon2id$kept") << "the target's stays";
    EXPECT_EQ(database.core.accounts().password_hash(tarn::to_sjis("太郎")), "$argon2id$taro");
    EXPECT_EQ(database.core.accounts().token_user("token-hash", memo::now()), std::nullopt)
        << "logins are not moved: browsers log in again";
    EXPECT_EQ(transfer.import_folder(old_folder.path()).accounts, 0u) << "a second run changes nothing";

    TempDir new_folder;
    Counts exported = transfer.export_folder(new_folder.path());
    EXPECT_EQ(exported.accounts, 2u);
    EXPECT_EQ(server::PgFileTransfer::report(false, exported),
              "exported 0 packages (0 new, 0 updated, 0 unchanged), 0 unreadable rows skipped, 0 users, 2 "
              "accounts");
    server::FileAccountStore back(new_folder.path());
    // Names come back with alice first, then the Shift_JIS 太郎.
    EXPECT_EQ(back.names(), (std::vector<std::string>{"alice", tarn::to_sjis("太郎")}));
    EXPECT_EQ(back.password_hash("alice"), "$argon2id$kept");
}
