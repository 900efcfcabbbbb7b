/*
 * Groups history records into calendar days and removes one day's records, both asking the
 * caller's date_of for each record's day so that grouping and removal agree.
 */
#include "browser/history/HistoryDays.h"

#include <map>

namespace pelko {

std::vector<HistoryDay> group_by_day(const std::vector<VisitRecord>& records, const DateOfTime& date_of) {
    // The map orders CalendarDate keys by their comparison, so the days come out in calendar
    // order; each day's addresses stay in record order.
    std::map<CalendarDate, std::vector<std::string>> days;
    for (const VisitRecord& record : records) {
        if (std::optional<CalendarDate> date = date_of(record.time)) days[*date].push_back(record.address);
    }
    std::vector<HistoryDay> list;
    list.reserve(days.size());
    for (auto& [date, addresses] : days) list.push_back({date, date_label(date), std::move(addresses)});
    return list;
}

std::size_t remove_day(AddressHistory& history, const CalendarDate& day, const DateOfTime& date_of) {
    // A record whose time has no day gives nullopt, which never equals `day`, so it stays.
    return history.remove_if([&](const VisitRecord& record) { return date_of(record.time) == day; });
}

}  // namespace pelko
