#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pelko {

// One entry of a tab's back history. Texts are Shift_JIS.
struct TravelLogEntry {
    std::string url;
    std::string title;

    bool operator==(const TravelLogEntry&) const = default;
};

// A tab open at the last exit, reopened at start when "open last" is on.
struct TabSession {
    std::string address;
    bool navigation_lock = false;
    std::int32_t reload_seconds = 0;  // 0: automatic reload off
    std::vector<TravelLogEntry> travel_log;

    bool operator==(const TabSession&) const = default;
};

}  // namespace pelko
