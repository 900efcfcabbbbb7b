#pragma once

#include <string>
#include <vector>

#include "browser/history/AddressHistory.h"
#include "browser/history/CalendarDate.h"

namespace pelko {

// The visits of one day, as the history panel shows them under a date node.
struct HistoryDay {
    CalendarDate date;
    std::string label;                   // date_label(date)
    std::vector<std::string> addresses;  // in the order of the history (oldest first)

    bool operator==(const HistoryDay&) const = default;
};

// The history grouped by the day of each visit (as `date_of` tells it), days in calendar
// order. Records without a day are left out. Plain logic.
std::vector<HistoryDay> group_by_day(const std::vector<VisitRecord>& records, const DateOfTime& date_of);

// Removes every record of the day (the panel's "削除" on a date node); answers how many went.
std::size_t remove_day(AddressHistory& history, const CalendarDate& day, const DateOfTime& date_of);

}  // namespace pelko
