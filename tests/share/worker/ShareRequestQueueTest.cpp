/*
 * Checks the worker's request queue. A query is dropped while another for the same address still
 * waits, and deletes are kept exactly as given. A newer commit of a waiting page replaces the
 * older copy. Taking everything clears the queue, so an address may then be asked again.
 */
#include <gtest/gtest.h>

#include "share/worker/ShareRequestQueue.h"

using share::ShareRequestQueue;

namespace {

std::vector<std::unique_ptr<memo::MemoPackage>> one_package(const std::string& address) {
    std::vector<std::unique_ptr<memo::MemoPackage>> list;
    list.push_back(std::make_unique<memo::MemoPackage>());
    list.back()->address = address;
    return list;
}

}  // namespace

TEST(ShareRequestQueue, AQueryForAWaitingAddressIsNotQueuedTwice) {
    ShareRequestQueue queue;
    EXPECT_TRUE(queue.enqueue_query({"http://a/", 100, true}));
    EXPECT_FALSE(queue.enqueue_query({"http://a/", 999, false})) << "same address, other time";
    EXPECT_TRUE(queue.enqueue_query({"http://A/", 100, true})) << "addresses compare byte for byte";
    queue.enqueue_delete("http://a/");
    // Both deletes stay queued, so the five requests are: the two queries, the two deletes and the
    // one commit.
    queue.enqueue_delete("http://a/");
    EXPECT_TRUE(queue.enqueue_commit(one_package("http://a/")));
    auto newer = one_package("http://a/");
    newer.front()->revision = 7;
    EXPECT_TRUE(queue.enqueue_commit(std::move(newer)));
    EXPECT_FALSE(queue.enqueue_commit({})) << "an empty commit is no request";

    std::vector<share::ShareRequest> taken = queue.take_all();
    ASSERT_EQ(taken.size(), 5u) << "the newer copy of a page replaced the waiting one";
    EXPECT_EQ(queue.size(), 0u);
    // Requests come back in enqueue order: the queries at 0 and 1, the deletes at 2 and 3, and the
    // commit at 4.
    const auto& first = std::get<share::QueryRequest>(taken[0]);
    EXPECT_EQ(first.query.reference_time, 100) << "the first query stays as it was";
    EXPECT_TRUE(first.query.has_objects);
    EXPECT_EQ(std::get<share::QueryRequest>(taken[1]).query.address, "http://A/");
    EXPECT_EQ(std::get<share::DeleteRequest>(taken[3]).address, "http://a/");
    const auto& commit = std::get<share::CommitRequest>(taken[4]);
    ASSERT_EQ(commit.packages.size(), 1u);
    // Revision 7 shows that the single package left in the commit is the later copy.
    EXPECT_EQ(commit.packages.front()->revision, 7u);

    EXPECT_TRUE(queue.enqueue_query({"http://a/", 1, false})) << "once taken, the address may be asked again";
}
