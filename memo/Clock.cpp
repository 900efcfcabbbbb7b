/*
 * Gives the current time from a replaceable clock source, which `ScopedClock` swaps in and
 * restores, and computes the local 1971 default time.
 */
#include "memo/Clock.h"

#include <ctime>

namespace memo {

namespace {
std::function<Time()>& source() {
    // Empty until a `ScopedClock` is created, so `now` falls back to `std::time`.
    static std::function<Time()> clock;
    return clock;
}
}  // namespace

Time now() {
    if (source()) return source()();
    return static_cast<Time>(std::time(nullptr));
}

Time unset_time() {
    std::tm local{};
    local.tm_year = 71;
    local.tm_mon = 0;
    local.tm_mday = 1;
    local.tm_hour = 1;
    // -1 lets `mktime` decide daylight saving, so the result depends on the local time zone.
    local.tm_isdst = -1;
    return static_cast<Time>(std::mktime(&local));
}

// Keeps the previous source, so nested clocks restore in reverse order.
ScopedClock::ScopedClock(std::function<Time()> clock) : previous_(std::move(source())) {
    source() = std::move(clock);
}

ScopedClock::~ScopedClock() { source() = std::move(previous_); }

}  // namespace memo
