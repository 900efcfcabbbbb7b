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
    kSearchMemoText = 4,   // the memo text (and with kSearchAuthors the author names) contains `text`
};

// Flags of a memo text search.
enum SearchFlags : std::uint32_t {
    kSearchAuthors = 1,  // author names match too
};

// The most results a memo text search answers, whatever it asks for.
constexpr std::uint32_t kMaxSearchResults = 500;

// A server search: the mode and the fields that mode uses.
struct SearchQuery {
    std::uint32_t mode = kSearchOneDay;
    std::int64_t time = 0;            // seconds since 1970-01-01 00:00 UTC; modes 0 to 2
    std::uint32_t days = 1;           // modes 0 to 2
    std::string text;                 // modes 3 and 4 (Shift_JIS; mode 4: "&#N;" for characters it lacks)
    std::uint32_t flags = 0;          // mode 4: SearchFlags
    std::uint32_t max_results = 100;  // mode 4: at most kMaxSearchResults are answered
};

}  // namespace share
