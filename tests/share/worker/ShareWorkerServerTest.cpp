// The share worker and the UI-thread actions against the real vantord on a loopback port.
#include <gtest/gtest.h>

#include "WorkerTestSupport.h"
#include "memo/Clock.h"
#include "memo/LocalMemoStore.h"
#include "memo/StampObject.h"
#include "server/VantordProcess.h"
#include "share/client/ShareClient.h"
#include "share/worker/ShareActions.h"
#include "share/worker/ShareWorker.h"
#include "support/TempDir.h"

using testing_support::CountingPoster;
using testing_support::eventually;
using testing_support::TempDir;
using testing_support::VantordProcess;

namespace {

// Passed as check_time so that the worker never polls messages during a test. Tests that want
// polls pass 0 instead.
constexpr std::int32_t kNeverPoll = 100000;

// Each stamp carries the package's own time, so the package and its objects share one time.
std::unique_ptr<memo::MemoPackage> page(const std::string& address, memo::Time time, int stamps) {
    auto package = std::make_unique<memo::MemoPackage>();
    package->address = address;
    package->time = time;
    for (int i = 0; i < stamps; ++i) {
        auto stamp = std::make_unique<memo::StampObject>();
        stamp->set_time(time);
        package->add_object(std::move(stamp));
    }
    return package;
}

// One browser: its memo folder and store, the worker, and the UI thread's side (the test).
struct Browser {
    // Members are built in declaration order. The folder and host must exist before the store that
    // is built from them, and the poster must exist before the worker that posts to it.
    TempDir memo_dir;
    testing_support::FakeStoreHost host;
    memo::LocalMemoStore store{memo_dir.path(), host};
    CountingPoster poster;
    share::ShareWorker worker;

    explicit Browser(int port, std::int32_t check_time = kNeverPoll)
        : worker(poster, {"127.0.0.1", port, check_time, "bob"}) {
        // Routes the store's delete hook to the worker, so dropping a package locally becomes a
        // delete request to the server.
        host.forward_delete = [this](const std::string& address) { worker.enqueue_delete(address); };
    }

    // A local package as if drawn and saved earlier.
    memo::MemoPackage& local(const std::string& address, memo::Time time, int stamps, bool modified) {
        memo::MemoPackage* package = store.package_for(address, true);
        package->assign(*page(address, time, stamps));
        package->modified = false;
        if (modified) package->mark_modified();
        return *package;
    }

    // Lets the worker finish what is queued, then merges what it delivered, as the main
    // loop does on its announcement.
    void sync() {
        testing_support::settle(worker);
        share::apply_received_packages(worker.mailbox(), store);
    }
};

class ShareWorkerServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Starts a real server on a fresh data folder. If it fails to run, its first line of
        // output explains why.
        server_ = std::make_unique<VantordProcess>(VANTORD_BINARY, data_.path());
        ASSERT_TRUE(server_->running()) << server_->first_line();
    }
    int port() const { return server_->port(); }
    share::ShareClient client() { return share::ShareClient("127.0.0.1", port()); }
    void seed(const std::string& address, int stamps) {
        // Seeds the server directly through a client with the current time, without going through
        // any worker.
        ASSERT_TRUE(client().commit(*page(address, memo::now(), stamps)).success) << address;
    }

    TempDir data_;
    std::unique_ptr<VantordProcess> server_;
};

}  // namespace

TEST_F(ShareWorkerServerTest, LoadedPagesFetchOnlyNewerPackages) {
    seed("http://older-here/", 2);
    seed("http://newer-here/", 1);
    seed("http://missing-here/", 1);
    Browser browser(port());
    // The local copy is an hour older than the seed and has one stamp, so the server's two-stamp
    // copy should replace it.
    browser.local("http://older-here/", memo::now() - 3600, 1, false);
    // The local copy is an hour newer than the seed and has no stamps, so the query finds nothing
    // newer and the page stays empty.
    browser.local("http://newer-here/", memo::now() + 3600, 0, false);

    // Loaded twice before the worker wakes: each address is asked once.
    std::vector<std::string> frames = {"http://older-here/", "http://newer-here/", "http://missing-here/"};
    EXPECT_EQ(share::query_loaded_page(browser.store, browser.host, frames, browser.worker.requests()), 3u);
    EXPECT_EQ(share::query_loaded_page(browser.store, browser.host, frames, browser.worker.requests()), 3u);
    // Both calls report three addresses, yet the queue holds three requests and not six, because
    // waiting addresses are not queued again.
    EXPECT_EQ(browser.worker.requests().size(), 3u);
    ASSERT_TRUE(browser.worker.start());
    browser.sync();

    // Only older-here and missing-here have something newer on the server.
    EXPECT_EQ(browser.poster.packages.load(), 2) << "two packages fetched";
    EXPECT_EQ(browser.store.package_for("http://older-here/", false)->object_count(), 2u)
        << "the server's newer package replaced ours";
    EXPECT_EQ(browser.store.package_for("http://newer-here/", false)->object_count(), 0u);
    memo::MemoPackage* created = browser.store.package_for("http://missing-here/", false);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->object_count(), 1u);
    EXPECT_FALSE(created->modified) << "what came from the server is not sent back";
    EXPECT_TRUE(browser.worker.stop());
}

TEST_F(ShareWorkerServerTest, CommitMergesTheServersCopyAndTheStoredCopyComesBack) {
    seed("http://shared/", 1);
    Browser browser(port());
    memo::MemoPackage& shared = browser.local("http://shared/", memo::now(), 1, true);
    memo::MemoPackage& secret = browser.local("http://private/diary", memo::now(), 1, true);
    ASSERT_TRUE(browser.worker.start());

    // Both pages are modified, but only one commit is counted. The private page is never sent, yet
    // its flag is cleared, as checked below.
    EXPECT_EQ(share::CommitObjectPackage(browser.store, browser.host, browser.worker.requests()), 1u);
    EXPECT_TRUE(shared.modified) << "until the server has it";
    browser.sync();
    auto stored = client().fetch("http://shared/");
    ASSERT_NE(stored, nullptr);
    // The server's seeded stamp plus the one this browser drew.
    EXPECT_EQ(stored->object_count(), 2u) << "the server's object and ours";
    EXPECT_EQ(shared.object_count(), 2u) << "the page shows everything the server holds";
    EXPECT_FALSE(shared.modified);
    EXPECT_EQ(shared.time, stored->time) << "the server's time";
    EXPECT_FALSE(secret.modified);
    EXPECT_EQ(client().fetch("http://private/diary"), nullptr) << "a private page is never sent";

    EXPECT_EQ(share::CommitObjectPackage(browser.store, browser.host, browser.worker.requests()), 0u)
        << "no second commit without new edits";
    // A later visit finds nothing newer to fetch.
    int delivered = browser.poster.packages.load();
    share::query_loaded_page(browser.store, browser.host, {"http://shared/"}, browser.worker.requests());
    browser.sync();
    EXPECT_EQ(browser.poster.packages.load(), delivered);
    EXPECT_TRUE(browser.worker.stop());
}

TEST_F(ShareWorkerServerTest, WhatOneBrowserCommitsTheOtherShowsOnItsNextVisit) {
    Browser alice(port()), bob(port());
    ASSERT_TRUE(alice.worker.start());
    ASSERT_TRUE(bob.worker.start());
    // Bob's copy is ten minutes older, so his query fetches what Alice commits.
    bob.local("http://page/", memo::now() - 600, 1, false);
    memo::MemoPackage& drawn = alice.local("http://page/", memo::now(), 2, true);
    share::CommitObjectPackage(alice.store, alice.host, alice.worker.requests());
    alice.sync();
    ASSERT_FALSE(drawn.modified);

    share::query_loaded_page(bob.store, bob.host, {"http://page/"}, bob.worker.requests());
    bob.sync();
    memo::MemoPackage* seen = bob.store.package_for("http://page/", false);
    ASSERT_NE(seen, nullptr);
    ASSERT_EQ(seen->object_count(), 2u);
    // Every object Bob now sees is found by id in Alice's page, so both hold the same objects.
    for (std::size_t i = 0; i < 2; ++i) EXPECT_NE(drawn.find_by_id(seen->object_at(i)->id()), nullptr);
    EXPECT_EQ(seen->time, drawn.time) << "both hold the server's time";
    EXPECT_FALSE(seen->modified);
    EXPECT_TRUE(alice.worker.stop());
    EXPECT_TRUE(bob.worker.stop());
}

TEST_F(ShareWorkerServerTest, ACommitMadeWhileTheServerIsDownReachesItWhenItIsBack) {
    // Keeps the port so the restarted server listens where the worker already points.
    int fixed_port = port();
    ASSERT_EQ(server_->stop(), 0);
    Browser browser(fixed_port);
    memo::MemoPackage& drawn = browser.local("http://offline/", memo::now(), 2, true);
    ASSERT_TRUE(browser.worker.start());
    share::CommitObjectPackage(browser.store, browser.host, browser.worker.requests());
    // The commit fails against the stopped server and waits for a retry, while the page stays
    // modified.
    ASSERT_TRUE(eventually([&] { return browser.worker.waiting_retries() == 1; }));
    EXPECT_TRUE(drawn.modified);

    // Restarts on the same data folder and the same port.
    server_ = std::make_unique<VantordProcess>(VANTORD_BINARY, data_.path(),
                                               std::vector<std::string>{"--port", std::to_string(fixed_port)});
    ASSERT_TRUE(server_->running()) << server_->first_line();
    // The retry comes on the worker's own schedule, so this wait gets a longer limit.
    ASSERT_TRUE(eventually([&] { return browser.worker.waiting_retries() == 0; }, std::chrono::seconds(30)));
    browser.sync();
    auto stored = client().fetch("http://offline/");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->object_count(), 2u);
    EXPECT_FALSE(drawn.modified);
    EXPECT_TRUE(browser.worker.stop());
}

TEST_F(ShareWorkerServerTest, DeletingAPagesMemoEmptiesTheServersPackage) {
    seed("http://gone/", 2);
    Browser browser(port());
    memo::MemoPackage& local = browser.local("http://gone/", memo::now(), 2, false);
    ASSERT_TRUE(browser.worker.start());
    // The drop runs through host.forward_delete into the worker's delete queue.
    browser.store.drop_package(local);
    browser.sync();
    auto stored = client().fetch("http://gone/");
    ASSERT_NE(stored, nullptr);
    // The package still exists on the server, but with no objects left.
    EXPECT_EQ(stored->object_count(), 0u);
    EXPECT_TRUE(browser.worker.stop());
}

TEST_F(ShareWorkerServerTest, FifteenMessagesLeaveTheTenNewest) {
    for (int n = 1; n <= 15; ++n)
        ASSERT_TRUE(client().send_message({"alice", "bob", "m" + std::to_string(n)}));
    // This one is addressed to carol, so bob's poll must not bring it.
    ASSERT_TRUE(client().send_message({"alice", "carol", "not for bob"}));
    // A check time of 0 lets the worker poll messages on every round.
    Browser browser(port(), 0);
    ASSERT_TRUE(browser.worker.start());
    // The whole poll produces a single message announcement.
    ASSERT_TRUE(eventually([&] { return browser.poster.messages.load() == 1; }));
    std::vector<share::InstantMessage> messages = browser.worker.mailbox().messages();
    ASSERT_EQ(messages.size(), 10u);
    EXPECT_EQ(messages.front().text, "m15");
    EXPECT_EQ(messages.back().text, "m6");
    EXPECT_TRUE(browser.worker.stop());
}

TEST_F(ShareWorkerServerTest, WithTheServerStoppedNothingChanges) {
    int stopped_port = port();
    ASSERT_EQ(server_->stop(), 0);
    // The server is stopped and the worker polls every round, so every kind of request meets a
    // closed port.
    Browser browser(stopped_port, 0);
    memo::MemoPackage& drawn = browser.local("http://drawn/", memo::now() - 3600, 1, true);
    memo::MemoPackage& dropped = browser.local("http://dropped/", memo::now(), 1, false);
    ASSERT_TRUE(browser.worker.start());
    share::query_loaded_page(browser.store, browser.host, {"http://drawn/", "http://other/"},
                             browser.worker.requests());
    share::CommitObjectPackage(browser.store, browser.host, browser.worker.requests());
    browser.store.drop_package(dropped);
    browser.sync();
    // Syncs a second time so a full round, poll included, also fails after the queued requests.
    browser.sync();
    EXPECT_EQ(browser.poster.packages.load() + browser.poster.messages.load(), 0);
    EXPECT_EQ(drawn.object_count(), 1u);
    EXPECT_TRUE(drawn.modified) << "kept for a later commit";
    // Only the failed commit waits for a retry.
    EXPECT_EQ(browser.worker.waiting_retries(), 1u);
    EXPECT_EQ(browser.store.package_for("http://other/", false), nullptr);
    EXPECT_TRUE(browser.worker.stop());
}

TEST_F(ShareWorkerServerTest, TheCommitQueuedAtCloseReachesTheServerBeforeTheWorkerEnds) {
    Browser browser(port());
    browser.local("http://last-edit/", memo::now(), 3, true);
    ASSERT_TRUE(browser.worker.start());
    // The commit is queued and stop is called at once. The check on the server afterward shows
    // stop sent it before ending.
    EXPECT_EQ(share::CommitObjectPackage(browser.store, browser.host, browser.worker.requests()), 1u);
    EXPECT_TRUE(browser.worker.stop());
    auto stored = client().fetch("http://last-edit/");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->object_count(), 3u);
}
