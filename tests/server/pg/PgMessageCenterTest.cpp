// Users and messages in the database: each message is handed over once, whichever server
// is polled, and the same days count as in memory.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "PgServer.h"

using testing_support::PgServer;
using testing_support::test_cluster;

namespace {
// Fixed clock base for the expiry test.
constexpr memo::Time kNow = 1'800'000'000;
constexpr memo::Time kDay = 24 * 60 * 60;
}  // namespace

TEST(PgMessageCenterTest, EachMessageIsHandedOverOnceThroughEitherServer) {
    PgServer first(test_cluster().create_database());
    // A second server on the same database URI, so both share one message table.
    PgServer second(first.uri);
    constexpr int kMessages = 300;
    for (int i = 0; i < kMessages; ++i)
        (i % 2 == 0 ? first : second).core.messages().send({"ann", "bob", "m" + std::to_string(i)});
    std::mutex mutex;
    std::map<std::string, int> received;
    std::atomic<int> total{0};
    std::atomic<bool> newest_first{true};
    std::vector<std::thread> pollers;
    // A deadline, so a lost message ends the test instead of hanging the pollers.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Eight pollers, four per server, compete for the same 300 messages.
    for (int p = 0; p < 8; ++p)
        pollers.emplace_back([&, p] {
            PgServer& server = p % 2 == 0 ? first : second;
            while (total.load() < kMessages && std::chrono::steady_clock::now() < limit) {
                auto batch = server.core.messages().poll("bob", 10);
                // Each batch must run newest first by the number after "m": "m12" before "m10".
                for (std::size_t i = 1; i < batch.size(); ++i)
                    if (std::stoi(batch[i - 1].text.substr(1)) < std::stoi(batch[i].text.substr(1)))
                        newest_first = false;
                // The map and total change under the lock. total stays atomic because the loop
                // condition reads it unlocked.
                std::lock_guard lock(mutex);
                for (const auto& message : batch) ++received[message.text];
                total += static_cast<int>(batch.size());
                if (batch.empty()) break;  // all taken by now or by the others
            }
        });
    for (auto& poller : pollers) poller.join();
    EXPECT_EQ(total.load(), kMessages);
    EXPECT_EQ(received.size(), static_cast<std::size_t>(kMessages));
    for (const auto& [text, count] : received) EXPECT_EQ(count, 1) << text;
    EXPECT_TRUE(newest_first.load());
    EXPECT_EQ(second.core.messages().users(), std::vector<std::string>{"bob"}) << "one user list for both";
}

TEST(PgMessageCenterTest, KeepsAndForgetsByTheDaysOfTheMemoryStore) {
    PgServer database(test_cluster().create_database());
    server::MessageCenter& center = database.core.messages();
    memo::Time current = kNow;
    // The clock returns current, so advancing current ages every message and user.
    memo::ScopedClock clock([&] { return current; });
    // Registers user "old" at kNow. It is never polled again, so it is the one dropped after 30
    // days.
    center.poll("old", 10);
    // "Bob" and "bob" are distinct recipients: "Bob" gets two messages, "bob" one.
    center.send({"a", "Bob", "first"});
    center.send({"a", "bob", "lower case"});
    current += 10 * kDay + 23 * 3600;
    center.send({"a", "Bob", "second"});
    auto got = center.poll("Bob", 10);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].text, "second");
    EXPECT_EQ(got[1].text, "first") << "handed over before old ones are dropped";
    // A poll by anyone drops expired messages. "lower case" is now 10 days 23 hours old and
    // survives.
    center.poll("nobody", 10);
    EXPECT_EQ(center.poll("bob", 10).size(), 1u) << "10 days 23 hours is still kept";
    center.send({"a", "bob", "again"});
    // "again" is now exactly 11 days old, so the next poll by anyone drops it.
    current += 11 * kDay;
    center.poll("nobody", 10);
    EXPECT_TRUE(center.poll("bob", 10).empty()) << "11 whole days are dropped at anyone's poll";

    // "old" was last seen at kNow. At kNow + 30 days - 1 it is still listed, and the list keeps
    // the order of first registration.
    current = kNow + 30 * kDay - 1;
    center.poll("Bob", 10);
    EXPECT_EQ(center.users(), (std::vector<std::string>{"old", "Bob", "nobody", "bob"}));
    current = kNow + 30 * kDay;
    center.poll("Bob", 10);
    EXPECT_EQ(center.users(), (std::vector<std::string>{"Bob", "nobody", "bob"})) << "unseen for 30 days";
}
