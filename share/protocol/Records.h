#pragma once

#include <cstdint>
#include <string>

// The values the share protocol carries, as plain records. Text is Shift_JIS bytes, times
// are seconds since 1970-01-01 00:00 UTC.
namespace share {

// An address query: is the server's package of `address` newer than `reference_time`?
// `has_objects` tells the server that the client's own package holds memo objects.
struct AddressQuery {
    std::string address;
    std::int64_t reference_time = 0;
    bool has_objects = false;
};

// Search modes of a server search.
enum SearchMode : std::uint32_t {
    kSearchOneDay = 0,     // updated within one day of `time` (now)
    kSearchSevenDays = 1,  // updated within seven days of `time` (now)
    kSearchDays = 2,       // updated within `days` days of `time` (a date at 00:00 local time)
    kSearchText = 3,       // the address contains `text`
};

struct SearchQuery {
    std::uint32_t mode = kSearchOneDay;
    std::int64_t time = 0;
    std::uint32_t days = 1;  // modes 0 to 2
    std::string text;        // mode 3
};

// One page of a search result.
struct SearchEntry {
    std::string address;
    std::int64_t time = 0;
    bool operator==(const SearchEntry&) const = default;
};

// One instant message.
struct InstantMessage {
    std::string sender;
    std::string recipient;
    std::string text;
    bool operator==(const InstantMessage&) const = default;
};

}  // namespace share
