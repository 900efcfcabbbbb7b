// The subscription index alone: who is told of what, how notices coalesce, and the
// bookkeeping that makes a removal cost the same for every address.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/stream/Chunk.h"
#include "server/SubscriptionIndex.h"
#include "share/protocol/Replies.h"
#include "share/protocol/Tags.h"

using server::SubscriptionIndex;
using share::SubscriptionStatus;

namespace {

// The limits, as the tests below show: at most 3 subscribers, 4 addresses per subscription and
// 1000 bytes per request.
const SubscriptionIndex::Limits kLimits{3, 4, 1000};

// The notices of a member as readable text: "PCHG a 5", "MWAT", "RSYN".
std::vector<std::string> notices(SubscriptionIndex& index, SubscriptionIndex::Id id) {
    std::string bytes;
    // The member must exist, since find's result is dereferenced; take_notices hands over that
    // member's pending notices as chunks and clears them.
    index.take_notices(*index.find(id), bytes);
    tarn::MemoryStream in(bytes);
    std::vector<std::string> out;
    tarn::Chunk chunk;
    while (tarn::read_chunk(in, chunk)) {
        std::string text = tarn::tag_text(chunk.tag());
        // Only PCHG carries a payload worth showing, its address and change time; other notices
        // appear as their tag alone.
        if (chunk.tag() == share::tag::PCHG) {
            share::PackageChange change = share::read_package_change(chunk);
            text += " " + change.address + " " + std::to_string(change.time);
        }
        out.push_back(text);
    }
    return out;
}

using Texts = std::vector<std::string>;

}  // namespace

TEST(SubscriptionIndex, AdmitsWithinItsLimits) {
    SubscriptionIndex index(kLimits);
    // admit only checks a request, whose size in bytes is the second argument; nothing is counted
    // until add.
    EXPECT_EQ(index.admit({1, "", {"a", "b", "c", "d", "e"}}, 20), SubscriptionStatus::TooManyAddresses);
    EXPECT_EQ(index.admit({1, "", {"a"}}, 1001), SubscriptionStatus::TooManyAddresses) << "too many bytes";
    for (SubscriptionIndex::Id id = 1; id <= 3; ++id) {
        ASSERT_EQ(index.admit({1, "", {"a"}}, 10), SubscriptionStatus::Subscribed);
        index.add(id, {1, "", {"a"}});
    }
    // With 3 members the server is full, even for an empty address list; removing member 2 frees a
    // place.
    EXPECT_EQ(index.admit({1, "", {}}, 10), SubscriptionStatus::ServerFull);
    index.remove(*index.find(2));
    EXPECT_EQ(index.admit({1, "", {}}, 10), SubscriptionStatus::Subscribed);
}

TEST(SubscriptionIndex, ChangesReachTheWatchersOfTheirAddressCoalescedAndNotTheCommitter) {
    SubscriptionIndex index(kLimits);
    // Ann's list names "a" twice, and she still gets one notice per address.
    index.add(1, {1, "ann", {"a", "b", "a"}});
    index.add(2, {1, "bob", {"a"}});
    index.add(3, {1, "", {"c"}});

    // The third argument is the committing member, which is left out; the return value is true
    // only for the mark that finds the notifier idle.
    EXPECT_TRUE(index.package_changed("a", 5, 2)) << "the first mark wakes the notifier";
    EXPECT_FALSE(index.package_changed("b", 6, std::nullopt)) << "later ones find it woken";
    EXPECT_FALSE(index.package_changed("a", 7, 2));
    EXPECT_FALSE(index.package_changed("unknown", 8, std::nullopt));
    // Only member 1 is ready: member 2 watches just "a" and committed both of its changes, and
    // member 3 watches "c", which never changed.
    EXPECT_EQ(index.take_ready(), (std::vector<SubscriptionIndex::Id>{1}));
    // The two changes of "a" collapse into one notice that carries the later time, 7 rather than
    // 5.
    EXPECT_EQ(notices(index, 1), (Texts{"PCHG a 7", "PCHG b 6"})) << "two changes of a are one notice";
    EXPECT_EQ(notices(index, 2), Texts{}) << "the committer hears nothing";
    EXPECT_EQ(notices(index, 1), Texts{}) << "taken once";

    EXPECT_TRUE(index.message_waiting("bob"));
    // An empty user name never matches, though member 3 subscribed with one.
    EXPECT_FALSE(index.message_waiting(""));
    EXPECT_FALSE(index.message_waiting("nobody"));
    EXPECT_EQ(notices(index, 2), Texts{"MWAT"});

    // A lost notice: RSYN stands for every pending change, a waiting message is still told.
    index.package_changed("a", 9, std::nullopt);
    index.message_waiting("ann");
    index.take_ready();
    // After this take_ready the index reports lost notices: every member gets one RSYN in place of
    // its pending changes, even member 3 whose "c" never changed, and a waiting message still
    // follows as MWAT.
    EXPECT_TRUE(index.notices_lost());
    EXPECT_EQ(notices(index, 1), (Texts{"RSYN", "MWAT"}));
    EXPECT_EQ(notices(index, 3), Texts{"RSYN"});
}

TEST(SubscriptionIndex, ANewSetKeepsThePendingChangesOfTheAddressesItKeeps) {
    SubscriptionIndex index(kLimits);
    // add returns the member itself, which replace takes.
    auto& member = index.add(1, {1, "ann", {"a", "b"}});
    index.package_changed("a", 5, std::nullopt);
    index.package_changed("b", 6, std::nullopt);
    // The five-address set is over the limit, so it is refused; the following replace works on the
    // old set.
    EXPECT_EQ(index.replace(member, {1, "ann", {"a", "b", "c", "d", "e"}}, 10),
              SubscriptionStatus::TooManyAddresses);
    EXPECT_EQ(index.replace(member, {1, "carl", {"b", "c"}}, 10), SubscriptionStatus::Subscribed);
    index.package_changed("c", 7, std::nullopt);
    index.package_changed("a", 8, std::nullopt);
    EXPECT_FALSE(index.message_waiting("ann")) << "the user name was replaced too";
    // Only "b" kept its pending change (6); "a" left the set, so both its change at 5 and the
    // later one at 8 are gone, and "c" came in.
    EXPECT_EQ(notices(index, 1), (Texts{"PCHG b 6", "PCHG c 7"}));
}

// Removing a subscriber moves the last watcher of each address into its place: the others
// must still be found, each exactly once, however the removals interleave.
TEST(SubscriptionIndex, RemovalsLeaveEveryOtherWatcherInPlace) {
    // 100 subscribers are allowed; odd ids list "a" then "b" and even ids "b" then "a", so each
    // address's watcher list gets its members in a different order.
    SubscriptionIndex index({100, 4, 1000});
    for (SubscriptionIndex::Id id = 1; id <= 20; ++id)
        index.add(id,
                  {1, "", id % 2 ? std::vector<std::string>{"a", "b"} : std::vector<std::string>{"b", "a"}});
    // Removals from both ends and the middle interleave, so members that were moved into freed
    // places get moved again.
    for (SubscriptionIndex::Id id : {1u, 20u, 7u, 8u, 13u}) index.remove(*index.find(id));
    // Member 2 now watches only "b", so the change of "a" leaves it out.
    index.replace(*index.find(2), {1, "", {"b"}}, 10);
    index.package_changed("a", 1, std::nullopt);
    std::vector<SubscriptionIndex::Id> told = index.take_ready();
    std::sort(told.begin(), told.end());
    std::vector<SubscriptionIndex::Id> expected;
    // 3 to 19 without 7, 8 and 13: 14 members, each of which must be told once.
    for (SubscriptionIndex::Id id = 3; id <= 19; ++id)
        if (id != 7 && id != 8 && id != 13) expected.push_back(id);
    EXPECT_EQ(told, expected);
    for (SubscriptionIndex::Id id : expected) EXPECT_EQ(notices(index, id), Texts{"PCHG a 1"}) << id;
    // A subscriber removed while marked is no longer ready.
    index.package_changed("b", 2, std::nullopt);
    index.remove(*index.find(3));
    told = index.take_ready();
    EXPECT_EQ(std::count(told.begin(), told.end(), 3u), 0);
    // After the change of "b", member 2 is ready again and member 3, now removed, is not, so the
    // count stays at 14.
    EXPECT_EQ(told.size(), expected.size());  // 2 joined, 3 left
}
