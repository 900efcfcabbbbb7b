#include <gtest/gtest.h>

#include "memo/MemoPackage.h"
#include "memo/StampObject.h"

using namespace memo;

namespace {

constexpr Time kLastReceive = 1000;

MemoObject* add_stamp(MemoPackage& package, std::uint32_t id, Time time, const std::string& name,
                      Rect rect = {0, 0, 10, 10}) {
    auto stamp = std::make_unique<StampObject>();
    stamp->set_id(ObjectId(id, 0, 0, 0));
    stamp->set_time(time);
    stamp->name = name;
    stamp->set_rect(rect);
    return package.add_object(std::move(stamp));
}

const StampObject* stamp(const MemoPackage& package, std::uint32_t id) {
    return dynamic_cast<const StampObject*>(package.find_by_id(ObjectId(id, 0, 0, 0)));
}

}  // namespace

TEST(MergeServerCopy, FollowsTheRulesOfTheLastReceiveTime) {
    // Each case: the object's time on the local and on the server side (absent = -1) and
    // which side's data the merged package shows (or none).
    struct Case {
        const char* what;
        Time local;
        Time server;
        const char* expected;  // "local", "server" or nullptr when the object is gone
    };
    const Case cases[] = {
        {"changed locally since the last receive", 1500, 1200, "local"},
        {"unchanged locally, changed on the server", 900, 1200, "server"},
        {"equal to the last receive counts as unchanged", 1000, 1200, "server"},
        {"created on the server after the last receive", -1, 1200, "server"},
        {"server object as old as the last receive is not re-added", -1, 1000, nullptr},
        {"deleted locally", -1, 900, nullptr},
        {"created locally", 1500, -1, "local"},
        {"local object as old as the last receive is kept", 1000, -1, "local"},
        {"deleted on the server", 900, -1, nullptr},
    };
    for (const Case& c : cases) {
        MemoPackage local, server;
        local.last_receive = kLastReceive;
        local.time = 42;
        if (c.local >= 0) add_stamp(local, 7, c.local, "local", {1, 1, 5, 5});
        if (c.server >= 0) add_stamp(server, 7, c.server, "server", {2, 2, 9, 9});
        local.merge_server_copy(server);
        const StampObject* merged = stamp(local, 7);
        if (c.expected == nullptr) {
            EXPECT_EQ(merged, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(merged, nullptr) << c.what;
        EXPECT_EQ(merged->name, c.expected) << c.what;
        EXPECT_EQ(merged->rect(), std::string(c.expected) == "server" ? (Rect{2, 2, 9, 9}) : (Rect{1, 1, 5, 5})) << c.what;
        EXPECT_EQ(merged->package(), &local) << c.what;
        EXPECT_EQ(local.last_receive, kLastReceive) << "the merge leaves the package times alone";
        EXPECT_EQ(local.time, 42);
    }
}

TEST(TakeReceived, MirrorsTheReceivedObjectsKeepingPositionsOnRequest) {
    for (bool include_rect : {false, true}) {
        MemoPackage local, received;
        received.last_receive = 5000;
        add_stamp(local, 1, 10, "old", {1, 1, 5, 5});
        add_stamp(local, 2, 10, "dropped");
        add_stamp(received, 1, 20, "new", {7, 7, 9, 9});
        add_stamp(received, 3, 20, "added");
        local.take_received(received, include_rect);
        EXPECT_EQ(local.last_receive, 5000);
        ASSERT_EQ(local.object_count(), 2u);
        EXPECT_EQ(stamp(local, 1)->name, "new");
        EXPECT_EQ(stamp(local, 1)->rect(), include_rect ? (Rect{7, 7, 9, 9}) : (Rect{1, 1, 5, 5}));
        EXPECT_EQ(stamp(local, 2), nullptr);
        ASSERT_NE(stamp(local, 3), nullptr);
        EXPECT_EQ(stamp(local, 3)->package(), &local);
    }
}
