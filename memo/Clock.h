#pragma once

#include <cstdint>
#include <functional>

namespace memo {

// Seconds since 1970-01-01 00:00 UTC.
using Time = std::int64_t;

// The current time; tests replace the source with ScopedClock.
Time now();

// 1971-01-01 01:00:00 local time: the stand-in for "never" in package and object defaults.
Time unset_time();

// Replaces the clock for the lifetime of this object (tests only; not thread-safe).
class ScopedClock {
public:
    explicit ScopedClock(std::function<Time()> source);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    std::function<Time()> previous_;
};

}  // namespace memo
