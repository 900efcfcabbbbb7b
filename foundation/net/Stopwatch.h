#pragma once

#include <chrono>

namespace tarn {

// Elapsed time between `start` and `stop` on the monotonic clock, so that changes of the
// wall clock never shorten or stretch a time-out. Not thread-safe.
class Stopwatch {
public:
    using Clock = std::chrono::steady_clock;

    // Starts at construction, so `stop` + `elapsed` work without an explicit `start`.
    Stopwatch() : start_(Clock::now()), stop_(start_) {}

    void start() { start_ = stop_ = Clock::now(); }
    void stop() { stop_ = Clock::now(); }
    // Seconds from the last `start` to the last `stop`.
    double elapsed() const { return std::chrono::duration<double>(stop_ - start_).count(); }

private:
    Clock::time_point start_;
    Clock::time_point stop_;
};

}  // namespace tarn
