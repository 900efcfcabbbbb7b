/*
 * Tests the page-side share actions against a LocalMemoStore in a temporary directory, with memo's
 * clock fixed at kNow. query_loaded_page and query_noticed_pages turn loaded or noticed pages into
 * QueryRequests on the ShareRequestQueue. CommitObjectPackage queues copies of modified packages
 * as a CommitRequest. apply_received_packages merges what the worker left in a ShareMailbox back
 * into the store. The Fixture records the page keys named by the store's change notices once the
 * host runs its pending tasks, so a test can see which views would be told.
 */
#include <gtest/gtest.h>

#include "WorkerTestSupport.h"
#include "memo/Clock.h"
#include "memo/LocalMemoStore.h"
#include "memo/StampObject.h"
#include "share/worker/ShareActions.h"
#include "share/worker/ShareMailbox.h"
#include "share/worker/ShareRequestQueue.h"
#include "support/TempDir.h"

using share::ShareRequest;

namespace {

constexpr memo::Time kNow = 1'800'000'000;

// Members are built in declaration order: the directory, host and clock exist before the store
// that uses them, and the subscription is made after the store it subscribes to.
struct Fixture {
    testing_support::TempDir dir;
    testing_support::FakeStoreHost host;
    // For the fixture's lifetime, memo's clock reads kNow.
    memo::ScopedClock clock{[] { return kNow; }};
    memo::LocalMemoStore store{dir.path(), host};
    share::ShareRequestQueue queue;
    testing_support::LogCapture log;
    // The pages the store's change notice told of.
    std::vector<std::string> told;
    memo::ChangeNotice::Subscription changes = store.subscribe([this](const std::string& key) { told.push_back(key); });
    // Change notices reach told only when the host runs its pending tasks. Clearing first makes
    // the result hold just the keys told since the previous call.
    std::vector<std::string> notices() {
        told.clear();
        host.run_pending();
        return told;
    }

    // package_for with true creates the package if it is missing. The page then gets the given
    // number of stamps, its time is set and modified is cleared, so it looks like an unchanged
    // copy as of that time.
    memo::MemoPackage& page(const std::string& address, memo::Time time, int objects) {
        memo::MemoPackage* package = store.package_for(address, true);
        for (int i = 0; i < objects; ++i) package->add_object(std::make_unique<memo::StampObject>());
        package->time = time;
        package->modified = false;
        return *package;
    }
    // Drains the queue and reads each request as a QueryRequest. std::get throws
    // bad_variant_access if any other kind was queued, which fails the test.
    std::vector<share::AddressQuery> queries() {
        std::vector<share::AddressQuery> out;
        for (ShareRequest& request : queue.take_all())
            out.push_back(std::get<share::QueryRequest>(request).query);
        return out;
    }
};

}  // namespace

TEST(QueryLoadedPage, AsksForEveryDocumentUnlessOneIsPrivate) {
    struct Case {
        const char* name;
        std::vector<std::string> addresses;
        std::vector<std::string> asked;
    } cases[] = {
        {"top and two frames",
         {"http://top/", "http://f1/", "http://f2/"},
         {"http://top/", "http://f1/", "http://f2/"}},
        {"one private frame stops all", {"http://top/", "http://private/f1", "http://f2/"}, {}},
        {"a private top page", {"http://private/", "http://f1/"}, {}},
        {"empty frames are skipped", {"http://top/", "", "http://f2/"}, {"http://top/", "http://f2/"}},
        {"nothing to ask", {"", ""}, {}},
    };
    // A fresh fixture for each case keeps the queue and the log of one case apart from the next.
    for (const Case& c : cases) {
        Fixture f;
        EXPECT_EQ(share::query_loaded_page(f.store, f.host, c.addresses, f.queue), c.asked.size()) << c.name;
        std::vector<std::string> asked;
        for (const auto& query : f.queries()) asked.push_back(query.address);
        EXPECT_EQ(asked, c.asked) << c.name;
        // A call that queues anything writes one AddSearch line; a call that skips everything
        // writes none.
        EXPECT_EQ(f.log.count("AddSearch\n"), c.asked.empty() ? 0 : 1) << c.name;
    }
}

TEST(QueryLoadedPage, ReferenceTimeAndFlagComeFromTheLocalPackage) {
    Fixture f;
    f.page("http://drawn/", kNow - 1000, 2);
    f.page("http://emptied/", kNow - 50, 0);
    std::vector<std::string> page = {"http://drawn/", "http://emptied/", "http://unknown/"};
    share::query_loaded_page(f.store, f.host, page, f.queue);
    // The second call for the same three addresses adds nothing: an address already waiting in the
    // queue is not asked again.
    share::query_loaded_page(f.store, f.host, page, f.queue);  // loaded again before the worker woke

    std::vector<share::AddressQuery> queries = f.queries();
    ASSERT_EQ(queries.size(), 3u) << "each address is asked once";
    // The reference time is the package time minus 300, so kNow - 1000 gives kNow - 1300.
    // has_objects follows the object count, not whether the package exists.
    EXPECT_EQ(queries[0].reference_time, kNow - 1000 - 300);
    EXPECT_TRUE(queries[0].has_objects);
    EXPECT_EQ(queries[1].reference_time, kNow - 50 - 300);
    EXPECT_FALSE(queries[1].has_objects);
    // An address with no package gets unset_time and no objects.
    EXPECT_EQ(queries[2].reference_time, memo::unset_time());
    EXPECT_FALSE(queries[2].has_objects);
    EXPECT_EQ(f.store.package_for("http://unknown/", false), nullptr) << "asking creates no package";
}

TEST(QueryNoticedPages, AsksAboutOpenChangedPagesOrEveryOpenPage) {
    // The open list holds a private page and an empty entry, which no case asks about.
    const std::vector<std::string> open = {"http://a/", "http://b/", "http://c/", "http://private/p", ""};
    struct Case {
        const char* name;
        share::Notices notices;
        std::vector<std::string> asked;
        memo::Time reference = 0;  // of the first query, when not 0
    } cases[] = {
        {"changed pages that are open",
         {{{"http://a/", kNow}, {"http://closed/", kNow}}, false, false},
         {"http://a/"}},
        {"the server's copy is already here", {{{"http://b/", kNow - 10}}, false, false}, {}},
        {"a newer change of it", {{{"http://b/", kNow + 10}}, false, false}, {"http://b/"}, kNow},
        // Whole seconds: another change within the second of the copy held here.
        {"a change in the same second", {{{"http://b/", kNow}}, false, false}, {"http://b/"}, kNow - 1},
        {"ask about all", {{}, true, false}, {"http://a/", "http://b/", "http://c/"}},
        {"a message alone", {{}, false, true}, {}},
        {"a private page, never", {{{"http://private/p", kNow}}, false, false}, {}},
    };
    // b's copy, at kNow, came from the server. A change older than it is skipped. One in the same
    // second is asked with reference kNow - 1. A newer one is asked with reference kNow, b's own
    // time. ask_all covers only the open pages that are neither private nor empty. A message alone
    // asks nothing.
    for (const Case& c : cases) {
        Fixture f;
        // Marked as holding the server's time, which is the copy the cases for b compare against.
        f.page("http://b/", kNow, 1).time_from_server = true;
        EXPECT_EQ(share::query_noticed_pages(f.store, f.host, c.notices, open, f.queue), c.asked.size())
            << c.name;
        std::vector<std::string> asked;
        const std::vector<share::AddressQuery> queries = f.queries();
        for (const share::AddressQuery& q : queries) asked.push_back(q.address);
        EXPECT_EQ(asked, c.asked) << c.name;
        // A reference of 0 marks the cases that do not check it.
        if (c.reference != 0 && !queries.empty()) {
            EXPECT_EQ(queries.front().reference_time, c.reference) << c.name << ": the server sends only newer copies";
        }
    }
}

TEST(ShareMailboxNotices, ChangesOfOnePageAreOneWithTheNewestTime) {
    share::ShareMailbox mailbox;
    // a appears twice. Its entry keeps the first position with the newest time, 5, even though 3
    // was added later.
    mailbox.add_change({"a", 5});
    mailbox.add_change({"b", 1});
    mailbox.add_change({"a", 3});
    mailbox.add_message_waiting();
    share::Notices taken = mailbox.take_notices();
    EXPECT_EQ(taken.changed, (std::vector<share::PackageChange>{{"a", 5}, {"b", 1}}));
    EXPECT_TRUE(taken.message_waiting);
    EXPECT_FALSE(taken.ask_all);
    // take_notices leaves the mailbox empty.
    EXPECT_TRUE(mailbox.take_notices().empty());
}

TEST(CommitObjectPackage, QueuesCopiesAndClearsModifiedOnlyOnceTheServerStoredThem) {
    Fixture f;
    memo::MemoPackage& shared = f.page("http://shared/", kNow, 1);
    memo::MemoPackage& secret = f.page("http://private/diary", kNow, 1);
    f.page("http://untouched/", kNow, 1);
    shared.mark_modified();
    secret.mark_modified();

    // One commit. shared is modified, untouched had modified cleared by page(), and the private
    // page is skipped.
    EXPECT_EQ(share::CommitObjectPackage(f.store, f.host, f.queue), 1u);
    EXPECT_TRUE(shared.modified) << "not stored yet";
    EXPECT_FALSE(secret.modified) << "a private package has nothing to send";
    std::vector<ShareRequest> taken = f.queue.take_all();
    ASSERT_EQ(taken.size(), 1u);
    auto& packages = std::get<share::CommitRequest>(taken[0]).packages;
    ASSERT_EQ(packages.size(), 1u);
    EXPECT_EQ(packages[0]->address, "http://shared/");
    // The copy records the page's revision at the moment it was queued.
    EXPECT_EQ(packages[0]->revision, shared.revision);
    EXPECT_NE(packages[0].get(), &shared) << "the worker gets a copy";

    // The server stored it, with another browser's stamp merged in, at its own time.
    share::ShareMailbox mailbox;
    // Builds the server's reply: the sent copy with its revision, a server time and one stamp from
    // elsewhere. The second part of the commit lists the id of the object that was sent.
    auto stored = std::make_unique<memo::MemoPackage>();
    stored->assign(*packages[0]);
    stored->revision = packages[0]->revision;
    stored->time = kNow + 30;
    stored->time_from_server = true;
    stored->add_object(std::make_unique<memo::StampObject>());
    mailbox.add_commit({std::move(stored), {shared.object_at(0)->id()}});
    // One package applied.
    EXPECT_EQ(share::apply_received_packages(mailbox, f.store), 1u);
    EXPECT_FALSE(shared.modified);
    EXPECT_EQ(shared.object_count(), 2u) << "the page shows what the server holds";
    EXPECT_EQ(shared.time, kNow + 30) << "and takes the server's time";
    EXPECT_EQ(f.notices(), std::vector<std::string>{"http://shared/"}) << "every view of the page hears of it";

    // The apply cleared modified, so a second pass finds nothing to send.
    EXPECT_EQ(share::CommitObjectPackage(f.store, f.host, f.queue), 0u);
    EXPECT_EQ(f.queue.size(), 0u) << "nothing changed since: nothing is sent";
}

TEST(CommitObjectPackage, AChangeTheServerNeverStoredIsSentAfterARestart) {
    testing_support::TempDir dir;
    testing_support::FakeStoreHost host;
    memo::ScopedClock clock{[] { return kNow; }};
    {
        memo::LocalMemoStore store{dir.path(), host};
        share::ShareRequestQueue queue;
        // The new package is modified and no server ever stored it. It is queued, but the queue is
        // dropped with this scope.
        store.package_for("http://shared/", true)->add_object(std::make_unique<memo::StampObject>());
        ASSERT_EQ(share::CommitObjectPackage(store, host, queue), 1u);
        // The server was unreachable and the browser closed.
        ASSERT_TRUE(store.save_all());
    }
    // A fresh store over the same directory has the package on disk but not loaded. The first pass
    // finds nothing until load_unsent brings back the one unsent package.
    memo::LocalMemoStore store{dir.path(), host};
    share::ShareRequestQueue queue;
    EXPECT_EQ(share::CommitObjectPackage(store, host, queue), 0u) << "nothing cached yet";
    ASSERT_EQ(store.load_unsent(), 1u);
    ASSERT_EQ(share::CommitObjectPackage(store, host, queue), 1u);
    std::vector<ShareRequest> taken = queue.take_all();
    ASSERT_EQ(taken.size(), 1u);
    auto& packages = std::get<share::CommitRequest>(taken[0]).packages;
    ASSERT_EQ(packages.size(), 1u);
    EXPECT_EQ(packages[0]->address, "http://shared/");
    EXPECT_EQ(packages[0]->object_count(), 1u);
}

TEST(ApplyCommit, ChangesMadeAfterTheCommitWasQueuedAreKept) {
    Fixture f;
    memo::MemoPackage& page = f.page("http://p/", kNow, 2);
    page.mark_modified();
    const memo::ObjectId kept = page.object_at(0)->id();
    const memo::ObjectId removed_here = page.object_at(1)->id();
    ASSERT_EQ(share::CommitObjectPackage(f.store, f.host, f.queue), 1u);
    auto taken = f.queue.take_all();
    // The queued copy, taken before the page changes below.
    auto& sent = *std::get<share::CommitRequest>(taken[0]).packages[0];

    // Meanwhile the user deletes one stamp and adds another.
    page.remove_object(page.object_at(1));
    page.add_object(std::make_unique<memo::StampObject>());
    page.mark_modified();
    const memo::ObjectId added_here = page.object_at(1)->id();

    share::ShareMailbox mailbox;
    auto stored = std::make_unique<memo::MemoPackage>();
    stored->assign(sent);
    stored->revision = sent.revision;
    stored->time = kNow + 30;
    auto others = std::make_unique<memo::StampObject>();
    const memo::ObjectId theirs = stored->add_object(std::move(others))->id();
    // The server's copy holds both sent ids plus theirs. The local removal of removed_here and the
    // local addition of added_here, which the server never saw, must both survive the apply.
    mailbox.add_commit({std::move(stored), {kept, removed_here}});
    share::apply_received_packages(mailbox, f.store);

    EXPECT_TRUE(page.modified) << "the later change still has to be sent";
    EXPECT_EQ(page.time, kNow) << "not the server's time: the page is not its copy";
    EXPECT_NE(page.find_by_id(kept), nullptr);
    EXPECT_NE(page.find_by_id(added_here), nullptr);
    EXPECT_EQ(page.find_by_id(removed_here), nullptr) << "deleted here after it was sent";
    EXPECT_NE(page.find_by_id(theirs), nullptr) << "another browser's object shows";
}

TEST(ApplyReceivedPackages, MergesNewerCreatesMissingAndIgnoresOlder) {
    Fixture f;
    f.page("http://older-here/", kNow - 100, 0);
    f.page("http://newer-here/", kNow, 0);
    memo::MemoPackage& edited = f.page("http://edited-here/", kNow - 100, 1);
    edited.mark_modified();
    share::ShareMailbox mailbox;
    // Each received package has time kNow - 10 and one stamp timed kNow - 10.
    for (const char* address : {"http://older-here/", "http://newer-here/", "http://new/", "http://edited-here/"}) {
        auto received = std::make_unique<memo::MemoPackage>();
        received->address = address;
        received->time = kNow - 10;
        auto stamp = std::make_unique<memo::StampObject>();
        stamp->set_time(kNow - 10);
        received->add_object(std::move(stamp));
        mailbox.add_package(std::move(received));
    }
    // The count is 4, newer-here included, even though its local copy is kept as it was.
    EXPECT_EQ(share::apply_received_packages(mailbox, f.store), 4u);
    // older-here, at kNow - 100, is older than the received kNow - 10, so it takes the server's
    // copy.
    EXPECT_EQ(f.store.package_for("http://older-here/", false)->object_count(), 1u);
    EXPECT_EQ(f.store.package_for("http://older-here/", false)->time, kNow - 10) << "the server's time";
    EXPECT_EQ(edited.object_count(), 2u) << "an unsent local change is merged with, not replaced";
    EXPECT_TRUE(edited.modified);
    // newer-here, at kNow, is newer than the received kNow - 10, so its empty local copy stays.
    EXPECT_EQ(f.store.package_for("http://newer-here/", false)->object_count(), 0u);
    memo::MemoPackage* created = f.store.package_for("http://new/", false);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->object_count(), 1u);
    // Notices name every received address, newer-here too, in the order they were added.
    EXPECT_EQ(f.notices(), (std::vector<std::string>{"http://older-here/", "http://newer-here/", "http://new/",
                                                     "http://edited-here/"}));

    EXPECT_EQ(share::apply_received_packages(mailbox, f.store), 0u) << "the queue was emptied";
    EXPECT_TRUE(f.notices().empty());
}
