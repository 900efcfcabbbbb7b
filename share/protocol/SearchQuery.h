#pragma once

#include <cstdint>
#include <string>

namespace share {

// Search modes of a server search.
enum SearchMode : std::uint32_t {
    kSearchOneDay = 0,     // updated within one day of `time` (now)
    kSearchSevenDays = 1,  // updated within seven days of `time` (now)
    kSearchDays = 2,       // updated within `days` days of `time` (a date at 00:00 local time)
    kSearchText = 3,       // the address contains `text` (Shift_JIS)
};

// A server search: the mode and the fields that mode uses.
struct SearchQuery {
    std::uint32_t mode = kSearchOneDay;
    std::int64_t time = 0;   // seconds since 1970-01-01 00:00 UTC; modes 0 to 2
    std::uint32_t days = 1;  // modes 0 to 2
    std::string text;        // mode 3
};

}  // namespace share
