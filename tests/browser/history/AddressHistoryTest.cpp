/*
 * Exercises AddressHistory, which keeps one record per exact address sorted by time and drops
 * records more than thirty whole days old when a new address arrives. RecordVisit takes the
 * address, the visit time and the present as separate arguments, so ageing is tested without a
 * clock. A repeated address is moved to the present rather than added again. The tests also check
 * listeners, recent() and the removal calls, and how many change notifications each of them sends.
 */
#include <gtest/gtest.h>

#include <limits>

#include "browser/history/AddressHistory.h"

namespace pelko {
namespace {

// A fixed present keeps every case independent of the machine's clock.
constexpr std::int64_t kNow = 1'700'000'000;
constexpr std::int64_t kDay = AddressHistory::kSecondsPerDay;

// Returns only the addresses in stored order, so a test can check order without spelling out
// times.
std::vector<std::string> addresses(const AddressHistory& history) {
    std::vector<std::string> list;
    for (const VisitRecord& record : history.records()) list.push_back(record.address);
    return list;
}

TEST(AddressHistory, ASecondVisitKeepsOneRecordWithTheLaterTimeAtTheEnd) {
    AddressHistory history;
    history.RecordVisit("http://a.test/", kNow - 100, kNow - 100);
    history.RecordVisit("http://b.test/", kNow - 50, kNow - 50);
    // The second visit to a.test moves its single record behind b.test with the later time; no
    // duplicate is left.
    history.RecordVisit("http://a.test/", kNow, kNow);
    EXPECT_EQ(history.records(),
              (std::vector<VisitRecord>{{"http://b.test/", kNow - 50}, {"http://a.test/", kNow}}));
    // Addresses are compared exactly.
    history.RecordVisit("http://A.test/", kNow, kNow);
    EXPECT_EQ(history.size(), 3u);
}

TEST(AddressHistory, AddingAnAddressDropsRecordsMoreThanThirtyWholeDaysOld) {
    const struct {
        const char* name;
        std::int64_t age;
        bool kept;
    } cases[] = {
        {"40 days", 40 * kDay, false},
        {"31 days", 31 * kDay, false},
        {"a second short of 31 days", 31 * kDay - 1, true},
        {"30 days", 30 * kDay, true},
        {"now", 0, true},
        {"tomorrow", -kDay, true},
        {"the earliest time", std::numeric_limits<std::int64_t>::min(), false},
    };
    for (const auto& c : cases) {
        AddressHistory history;
        // kNow minus the minimum age would overflow, so that case passes the minimum time itself.
        const std::int64_t time = c.age == std::numeric_limits<std::int64_t>::min() ? c.age : kNow - c.age;
        history.RecordVisit("http://old.test/", time, kNow);
        EXPECT_EQ(history.size(), c.kept ? 1u : 0u) << c.name;
    }

    // A record ages while the program runs; it goes when the next new address comes.
    AddressHistory history;
    // At kNow this record is 29 days old and kept; by kNow + 2 days it is 31 days old.
    history.RecordVisit("http://old.test/", kNow - 29 * kDay, kNow);
    history.RecordVisit("http://again.test/", kNow, kNow);
    history.RecordVisit("http://again.test/", kNow + 2 * kDay, kNow + 2 * kDay);
    EXPECT_EQ(history.size(), 2u) << "a repeated visit drops nothing";
    // Worked: (kNow + 2 days) − (kNow − 29 days) = 31 days, more than thirty whole days, so
    // new.test's arrival drops old.test.
    history.RecordVisit("http://new.test/", kNow + 2 * kDay, kNow + 2 * kDay);
    EXPECT_EQ(addresses(history), (std::vector<std::string>{"http://again.test/", "http://new.test/"}));
}

TEST(AddressHistory, RecordsStaySortedByTimeWithTiesInArrivalOrder) {
    AddressHistory history;
    history.RecordVisit("a", kNow - 30, kNow);
    history.RecordVisit("b", kNow - 90, kNow);
    history.RecordVisit("c", kNow - 60, kNow);
    history.RecordVisit("d", kNow - 90, kNow);
    EXPECT_EQ(addresses(history), (std::vector<std::string>{"b", "d", "c", "a"}));
    // A repeated address takes the present, not the time it comes with, and goes behind
    // every record of the same time.
    history.RecordVisit("e", kNow, kNow);
    // b arrives with kNow − 500 but takes kNow, the present, and goes after e, which has the same
    // time.
    history.RecordVisit("b", kNow - 500, kNow);
    EXPECT_EQ(addresses(history), (std::vector<std::string>{"d", "c", "a", "e", "b"}));
    EXPECT_EQ(history.records().back().time, kNow);
}

TEST(AddressHistory, RecentRemovalsAndListeners) {
    AddressHistory history;
    int changes = 0;
    // The id is kept so the listener can be removed before the final clear.
    const std::size_t id = history.add_listener([&] { ++changes; });
    for (int i = 0; i < 20; ++i)
        history.RecordVisit("http://" + std::to_string(i) + ".test/", kNow + i, kNow + i);
    EXPECT_EQ(changes, 20);

    // recent(16) returns the sixteen newest, newest first: 19 down to 4, leaving out 0 to 3.
    const std::vector<std::string> recent = history.recent(16);
    ASSERT_EQ(recent.size(), 16u);
    EXPECT_EQ(recent.front(), "http://19.test/");
    EXPECT_EQ(recent.back(), "http://4.test/");

    EXPECT_TRUE(history.remove_address("http://19.test/"));
    EXPECT_FALSE(history.remove_address("http://19.test/"));
    // After 19.test goes, times kNow through kNow + 18 remain; the ten below kNow + 10 (0 to 9)
    // are removed, leaving nine.
    EXPECT_EQ(history.remove_if([](const VisitRecord& record) { return record.time < kNow + 10; }), 10u);
    EXPECT_EQ(history.size(), 9u);
    // Twenty visits, one successful remove_address and one remove_if call make 22; the failed
    // removal sends no change, and removing ten records counts as one.
    EXPECT_EQ(changes, 22);
    // A removed address comes back as a new record.
    history.RecordVisit("http://0.test/", kNow + 30, kNow + 30);
    EXPECT_EQ(history.size(), 10u);

    history.remove_listener(id);
    history.ClearAddressHistory();
    EXPECT_TRUE(history.empty());
    // The visit that brought back 0.test made 23; the clear comes after the listener was removed,
    // so it is not counted.
    EXPECT_EQ(changes, 23);
}

}  // namespace
}  // namespace pelko
