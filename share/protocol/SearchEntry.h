#pragma once

#include <cstdint>
#include <string>

namespace share {

// One page of a search result: its address (Shift_JIS) and its package time.
struct SearchEntry {
    std::string address;
    std::int64_t time = 0;
    bool operator==(const SearchEntry&) const = default;
};

}  // namespace share
