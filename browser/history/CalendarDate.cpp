#include "browser/history/CalendarDate.h"

#include <cstdio>
#include <ctime>
#include <limits>

namespace pelko {

namespace {

constexpr int kFirstYear = 1;
constexpr int kLastYear = 9999;

std::optional<CalendarDate> date_of(std::int64_t time, bool local) {
    // time_t is 64 bits here, but the calendar functions still fail (or overflow the year)
    // far out; a value read from a file may be anything.
    if (time < std::numeric_limits<std::time_t>::min() || time > std::numeric_limits<std::time_t>::max())
        return std::nullopt;
    const std::time_t value = static_cast<std::time_t>(time);
    std::tm parts{};
    if ((local ? localtime_r(&value, &parts) : gmtime_r(&value, &parts)) == nullptr) return std::nullopt;
    const long long year = static_cast<long long>(parts.tm_year) + 1900;
    if (year < kFirstYear || year > kLastYear) return std::nullopt;
    return CalendarDate{static_cast<int>(year), parts.tm_mon + 1, parts.tm_mday};
}

}  // namespace

std::optional<CalendarDate> local_date(std::int64_t time) { return date_of(time, true); }

std::optional<CalendarDate> utc_date(std::int64_t time) { return date_of(time, false); }

std::string date_label(const CalendarDate& date) {
    char text[32];
    std::snprintf(text, sizeof text, "%d/%02d/%02d", date.year, date.month, date.day);
    return text;
}

}  // namespace pelko
