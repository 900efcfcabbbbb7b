/*
 * Tests the grouping of visit records into calendar days. group_by_day and remove_day take a
 * function from a time to an optional date, and utc_date is passed here so results don't depend on
 * the machine's time zone. Times that have no date are left out of every group, and removing a day
 * deletes only the visits whose date equals it.
 */
#include <gtest/gtest.h>

#include <limits>

#include "browser/history/HistoryDays.h"

namespace pelko {
namespace {

// 2024-03-09 00:00:00 UTC
constexpr std::int64_t kMarch9 = 1'709'942'400;
constexpr std::int64_t kHour = 3600;

TEST(HistoryDays, VisitsGroupByDayInCalendarOrderWithLabels) {
    // c.test at 25 hours falls on the next day, and the maximum time has no date, so it appears in
    // neither group.
    const std::vector<VisitRecord> records = {
        {"http://a.test/", kMarch9 + 10 * kHour},
        {"http://b.test/", kMarch9 + 23 * kHour},
        {"http://c.test/", kMarch9 + 25 * kHour},
        {"http://unshowable.test/", std::numeric_limits<std::int64_t>::max()},
    };
    const std::vector<HistoryDay> days = group_by_day(records, utc_date);
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days[0], (HistoryDay{{2024, 3, 9}, "2024/03/09", {"http://a.test/", "http://b.test/"}}));
    EXPECT_EQ(days[1], (HistoryDay{{2024, 3, 10}, "2024/03/10", {"http://c.test/"}}));
}

TEST(HistoryDays, TimesWithoutAShowableDay) {
    // Times before the epoch still get a date: one second earlier is the previous day.
    EXPECT_EQ(utc_date(0), (CalendarDate{1970, 1, 1}));
    EXPECT_EQ(utc_date(-1), (CalendarDate{1969, 12, 31}));
    EXPECT_EQ(utc_date(253'402'300'799), (CalendarDate{9999, 12, 31}));
    // 253'402'300'799 is the last time shown with a date; one second later, both extremes and a
    // large negative time give none.
    for (std::int64_t time : {std::int64_t{253'402'300'800}, std::numeric_limits<std::int64_t>::max(),
                              std::numeric_limits<std::int64_t>::min(), std::int64_t{-62'200'000'000}}) {
        EXPECT_FALSE(utc_date(time)) << time;
    }
    // local_date also gives nothing at the extremes rather than failing.
    EXPECT_FALSE(local_date(std::numeric_limits<std::int64_t>::max()));
    EXPECT_FALSE(local_date(std::numeric_limits<std::int64_t>::min()));
}

TEST(HistoryDays, RemovingADayRemovesItsVisitsOnly) {
    AddressHistory history;
    history.RecordVisit("http://a.test/", kMarch9 + kHour, kMarch9 + kHour);
    history.RecordVisit("http://b.test/", kMarch9 + 2 * kHour, kMarch9 + 2 * kHour);
    history.RecordVisit("http://c.test/", kMarch9 + 30 * kHour, kMarch9 + 30 * kHour);
    // The return value is the number of visits removed; c.test, 30 hours in, is on the next day
    // and stays.
    EXPECT_EQ(remove_day(history, {2024, 3, 9}, utc_date), 2u);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history.records()[0].address, "http://c.test/");
}

}  // namespace
}  // namespace pelko
