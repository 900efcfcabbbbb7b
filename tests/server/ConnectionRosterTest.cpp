/*
 * These tests check ConnectionRoster, which counts handler threads waiting in accept and the
 * connections they serve. It sizes batches of new handlers against the minimum, target and maximum
 * waiting counts. At the connection cap it admits a new connection by cutting an idle one. It also
 * enforces a per-request deadline, and it stops by cutting all connections and ending all
 * handlers. Tests pass explicit time points and a has_input callback, and check the ids each call
 * returns.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "server/ConnectionRoster.h"

using server::ConnectionRoster;
using Clock = ConnectionRoster::Clock;
using Ids = std::vector<ConnectionRoster::Id>;
using namespace std::chrono_literals;

namespace {

const Clock::time_point t0 = Clock::time_point{} + 1h;

// The has_input callback for opened(): no connection has pending input, so none is spared from a
// cut.
bool no_input(ConnectionRoster::Id) { return false; }

// Every test uses a 10 s request deadline. The waiting counts default to a minimum of 2, a target
// of 4 and a maximum of 6.
ConnectionRoster::Limits limits(int cap, int min_waiting = 2, int target = 4, int max_waiting = 6) {
    ConnectionRoster::Limits l;
    l.max_connections = cap;
    l.request_time = 10s;
    l.min_waiting = min_waiting;
    l.waiting_target = target;
    l.max_waiting = max_waiting;
    return l;
}

struct Started {
    Ids open;     // a connection each, opened at t0, t0 + 1s, ...
    Ids waiting;  // every handler still in accept
};

// Opens `count` connections one second apart, taking handlers from add_handlers batches as each
// batch runs out. It then tops up once more so callers have spare waiting handlers.
Started open_connections(ConnectionRoster& roster, int count) {
    Started started;
    for (int i = 0; i < count; ++i) {
        if (started.waiting.empty()) started.waiting = roster.add_handlers();
        ConnectionRoster::Id id = started.waiting.front();
        started.waiting.erase(started.waiting.begin());
        EXPECT_TRUE(roster.opened(id, t0 + std::chrono::seconds(i), no_input).serve);
        started.open.push_back(id);
    }
    Ids more = roster.add_handlers();
    started.waiting.insert(started.waiting.end(), more.begin(), more.end());
    return started;
}

}  // namespace

TEST(ConnectionRosterTest, StartsHandlersInBatchesAndLetsSurplusOnesEnd) {
    ConnectionRoster roster(limits(100));
    Ids first = roster.add_handlers();
    EXPECT_EQ(first.size(), 4u) << "up to the target at once";
    EXPECT_FALSE(roster.listener_needed());

    // Three handlers take connections, leaving 1 waiting, which is below the minimum of 2.
    for (int i = 0; i < 3; ++i) roster.opened(first[static_cast<std::size_t>(i)], t0, no_input);
    EXPECT_EQ(roster.waiting(), 1);
    EXPECT_TRUE(roster.listener_needed()) << "fewer than the minimum wait in accept";
    // Refilling from 1 to the target of 4 starts 3.
    EXPECT_EQ(roster.add_handlers().size(), 3u);
    EXPECT_EQ(roster.waiting(), 4);
    EXPECT_EQ(roster.open(), 3);

    // Each close returns a handler to waiting: 4 becomes 5, then 6. A third would make 7, above
    // the maximum of 6, so closed() returns false and that handler ends.
    EXPECT_TRUE(roster.closed(first[0]));
    EXPECT_TRUE(roster.closed(first[1]));
    EXPECT_FALSE(roster.closed(first[2])) << "six wait already: this one ends";
    EXPECT_EQ(roster.waiting(), 6);
    EXPECT_EQ(roster.open(), 0);
    EXPECT_TRUE(roster.listener_needed()) << "an ended handler is to be joined";
    EXPECT_EQ(roster.take_ended(), Ids{first[2]});
    EXPECT_FALSE(roster.listener_needed());
    // The 4 + 3 handlers started, minus the one that ended.
    EXPECT_EQ(roster.handlers(), 6);

    // A thread that could not be started leaves no trace, and no more are started than the
    // cap and the waiting ones allow.
    ConnectionRoster tight(limits(1, 4, 8, 2));
    Ids started = tight.add_handlers();
    // A cap of 1 connection plus at most 2 waiting allows 3 handlers, although the target is 8.
    EXPECT_EQ(started.size(), 3u);
    // remove() forgets a handler whose thread never started.
    tight.remove(started.back());
    EXPECT_EQ(tight.waiting(), 2);
    EXPECT_EQ(tight.handlers(), 2);
}

// With a 10 s limit, c[0] (opened at t0) is due at t0+10s. c[1] replied at t0+5s, so it is due at
// t0+15s. c[2] is being answered and has no deadline. A cut happens at exactly the deadline, not 1
// ms before.
TEST(ConnectionRosterTest, ARequestMustArriveWholeBeforeItsDeadline) {
    ConnectionRoster roster(limits(100));
    Ids c = open_connections(roster, 3).open;  // opened at t0, t0+1s, t0+2s
    ASSERT_TRUE(roster.request_arrived(c[1]));
    ASSERT_TRUE(roster.replied(c[1], t0 + 5s));  // the next request has until t0+15s
    ASSERT_TRUE(roster.request_arrived(c[2]));   // being answered: no deadline

    EXPECT_EQ(roster.next_deadline(), t0 + 10s);
    EXPECT_TRUE(roster.cut_overdue(t0 + 10s - 1ms).empty());
    EXPECT_EQ(roster.cut_overdue(t0 + 10s), Ids{c[0]});
    EXPECT_FALSE(roster.request_arrived(c[0])) << "it arrived after the cut";
    EXPECT_EQ(roster.next_deadline(), t0 + 15s);
    // At t0+1h only c[1] is overdue; c[2] is exempt while its request is answered.
    EXPECT_EQ(roster.cut_overdue(t0 + 1h), Ids{c[1]});
    EXPECT_EQ(roster.next_deadline(), std::nullopt);
    EXPECT_EQ(roster.open(), 1) << "only the one being answered";
    // The cut connection's handler still closes normally.
    EXPECT_TRUE(roster.closed(c[0]));
    EXPECT_TRUE(roster.replied(c[2], t0 + 1h));
}

// With a cap of 3 and all three connections idle, each new connection is served and one idle one
// is cut. The first cut takes c[0], the oldest. Then c[1] has input, so c[2] goes. When every idle
// connection has input, the oldest, c[1], is cut anyway.
TEST(ConnectionRosterTest, AtTheCapANewConnectionTakesThePlaceOfTheLongestWaiting) {
    ConnectionRoster roster(limits(3));
    Started started = open_connections(roster, 3);  // all waiting for a request
    const Ids& c = started.open;
    const Ids& spare = started.waiting;
    ASSERT_GE(spare.size(), 4u);

    struct Case {
        const char* what;
        std::vector<ConnectionRoster::Id> with_input;
        ConnectionRoster::Id expected;
    };
    // Each new connection joins the waiting ones as the newest.
    const Case cases[] = {
        {"the oldest", {}, c[0]},
        {"an arriving request is spared", {c[1]}, c[2]},
        {"all with input: the oldest", {c[1], spare[0], spare[1]}, c[1]},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& k = cases[i];
        auto has_input = [&](ConnectionRoster::Id id) {
            return std::find(k.with_input.begin(), k.with_input.end(), id) != k.with_input.end();
        };
        // New connections open at t0+10s, +11s and +12s, so each one is the newest idle one.
        auto admission = roster.opened(spare[i], t0 + 10s + std::chrono::seconds(i), has_input);
        EXPECT_TRUE(admission.serve) << k.what;
        EXPECT_EQ(admission.cut, k.expected) << k.what;
        EXPECT_EQ(roster.open(), 3) << k.what;
    }

    // All being answered: the new one is refused and its handler keeps waiting.
    for (std::size_t i = 0; i < 3; ++i) ASSERT_TRUE(roster.request_arrived(spare[i]));
    int waiting = roster.waiting();
    // All 3 open connections are being answered, so there is nothing to cut. The new connection is
    // refused, and its handler stays counted as waiting.
    auto refused = roster.opened(spare[3], t0 + 1min, no_input);
    EXPECT_FALSE(refused.serve);
    EXPECT_EQ(refused.cut, std::nullopt);
    EXPECT_EQ(roster.waiting(), waiting);
}

// Stopping returns both open connections, even the one being answered. Afterwards no handlers
// start and accepts are refused. replied, closed and accept_failed all answer false, and
// take_ended yields every handler.
TEST(ConnectionRosterTest, StoppingCutsEveryConnectionAndEndsEveryHandler) {
    ConnectionRoster roster(limits(100));
    Started started = open_connections(roster, 2);
    const Ids& c = started.open;
    const Ids& waiting = started.waiting;
    ASSERT_TRUE(roster.request_arrived(c[1]));
    ASSERT_FALSE(waiting.empty());
    // Before the stop, a failed accept is to be retried.
    EXPECT_TRUE(roster.accept_failed(waiting.front())) << "tried again while serving";

    Ids cut = roster.stop();
    std::sort(cut.begin(), cut.end());
    // Sorted so that the comparison ignores the order in which stop() returns the ids.
    EXPECT_EQ(cut, c);
    EXPECT_EQ(roster.open(), 0);
    EXPECT_TRUE(roster.add_handlers().empty());
    EXPECT_FALSE(roster.opened(waiting.front(), t0, no_input).serve) << "accepted while stopping";
    EXPECT_FALSE(roster.replied(c[1], t0));
    for (auto id : c) EXPECT_FALSE(roster.closed(id));
    for (auto id : waiting) EXPECT_FALSE(roster.accept_failed(id));
    int all = roster.handlers();
    EXPECT_EQ(static_cast<int>(roster.take_ended().size()), all);
    EXPECT_EQ(roster.handlers(), 0);
}
