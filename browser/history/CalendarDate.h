#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace pelko {

// A day of the calendar, as the history panel groups visits.
struct CalendarDate {
    int year = 0;
    int month = 0;  // 1..12
    int day = 0;    // 1..31

    auto operator<=>(const CalendarDate&) const = default;
};

// Turns a time (seconds since 1970-01-01 UTC) into its calendar day; nullopt when the time
// has no day the program can show (the calendar functions fail, or the year lies outside
// 1..9999).
using DateOfTime = std::function<std::optional<CalendarDate>(std::int64_t)>;

// The day of the time in the local time zone. Any thread.
std::optional<CalendarDate> local_date(std::int64_t time);
// The day of the time in UTC (tests, and anything that must not depend on the zone).
std::optional<CalendarDate> utc_date(std::int64_t time);

// "2024/03/09": year, then month and day in two digits.
std::string date_label(const CalendarDate& date);

}  // namespace pelko
