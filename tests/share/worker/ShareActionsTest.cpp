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

struct Fixture {
    testing_support::TempDir dir;
    testing_support::FakeStoreHost host;
    memo::ScopedClock clock{[] { return kNow; }};
    memo::LocalMemoStore store{dir.path(), host};
    share::ShareRequestQueue queue;
    testing_support::LogCapture log;

    memo::MemoPackage& page(const std::string& address, memo::Time time, int objects) {
        memo::MemoPackage* package = store.package_for(address, true);
        for (int i = 0; i < objects; ++i) package->add_object(std::make_unique<memo::StampObject>());
        package->time = time;
        package->modified = false;
        return *package;
    }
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
    for (const Case& c : cases) {
        Fixture f;
        EXPECT_EQ(share::query_loaded_page(f.store, f.host, c.addresses, f.queue), c.asked.size()) << c.name;
        std::vector<std::string> asked;
        for (const auto& query : f.queries()) asked.push_back(query.address);
        EXPECT_EQ(asked, c.asked) << c.name;
        EXPECT_EQ(f.log.count("AddSearch\n"), c.asked.empty() ? 0 : 1) << c.name;
    }
}

TEST(QueryLoadedPage, ReferenceTimeAndFlagComeFromTheLocalPackage) {
    Fixture f;
    f.page("http://drawn/", kNow - 1000, 2);
    f.page("http://emptied/", kNow - 50, 0);
    std::vector<std::string> page = {"http://drawn/", "http://emptied/", "http://unknown/"};
    share::query_loaded_page(f.store, f.host, page, f.queue);
    share::query_loaded_page(f.store, f.host, page, f.queue);  // loaded again before the worker woke

    std::vector<share::AddressQuery> queries = f.queries();
    ASSERT_EQ(queries.size(), 3u) << "each address is asked once";
    EXPECT_EQ(queries[0].reference_time, kNow - 1000 - 300);
    EXPECT_TRUE(queries[0].has_objects);
    EXPECT_EQ(queries[1].reference_time, kNow - 50 - 300);
    EXPECT_FALSE(queries[1].has_objects);
    EXPECT_EQ(queries[2].reference_time, memo::unset_time());
    EXPECT_FALSE(queries[2].has_objects);
    EXPECT_EQ(f.store.package_for("http://unknown/", false), nullptr) << "asking creates no package";
}

TEST(CommitObjectPackage, QueuesCopiesOfModifiedSharedPackagesOnce) {
    Fixture f;
    memo::MemoPackage& shared = f.page("http://shared/", kNow, 1);
    memo::MemoPackage& secret = f.page("http://private/diary", kNow, 1);
    f.page("http://untouched/", kNow, 1);
    shared.modified = true;
    secret.modified = true;

    EXPECT_EQ(share::CommitObjectPackage(f.store, f.host, f.queue), 1u);
    EXPECT_FALSE(shared.modified);
    EXPECT_FALSE(secret.modified) << "a private package's flag is cleared too";
    std::vector<ShareRequest> taken = f.queue.take_all();
    ASSERT_EQ(taken.size(), 1u);
    auto& packages = std::get<share::CommitRequest>(taken[0]).packages;
    ASSERT_EQ(packages.size(), 1u);
    EXPECT_EQ(packages[0]->address, "http://shared/");
    EXPECT_NE(packages[0].get(), &shared) << "the worker gets a copy";
    shared.add_object(std::make_unique<memo::StampObject>());
    EXPECT_EQ(packages[0]->object_count(), 1u) << "the copy does not follow later edits";

    EXPECT_EQ(share::CommitObjectPackage(f.store, f.host, f.queue), 0u);
    EXPECT_EQ(f.queue.size(), 0u) << "nothing changed since: nothing is sent";
    EXPECT_EQ(f.log.count("CommitObjectPackage\n"), 2);
}

TEST(ApplyReceivedPackages, MergesNewerCreatesMissingAndIgnoresOlder) {
    Fixture f;
    f.page("http://older-here/", kNow - 100, 0);
    f.page("http://newer-here/", kNow, 0);
    share::ShareMailbox mailbox;
    for (const char* address : {"http://older-here/", "http://newer-here/", "http://new/"}) {
        auto received = std::make_unique<memo::MemoPackage>();
        received->address = address;
        received->time = kNow - 10;
        received->add_object(std::make_unique<memo::StampObject>());
        mailbox.add_package(std::move(received));
    }
    EXPECT_EQ(share::apply_received_packages(mailbox, f.store), 3u);
    EXPECT_EQ(f.store.package_for("http://older-here/", false)->object_count(), 1u);
    EXPECT_EQ(f.store.package_for("http://newer-here/", false)->object_count(), 0u);
    memo::MemoPackage* created = f.store.package_for("http://new/", false);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->object_count(), 1u);
    EXPECT_EQ(f.host.redraws, 1);

    EXPECT_EQ(share::apply_received_packages(mailbox, f.store), 0u) << "the queue was emptied";
    EXPECT_EQ(f.host.redraws, 1);
}
