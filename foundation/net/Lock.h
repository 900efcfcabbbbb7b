#pragma once

#include <mutex>

namespace tarn {

// A re-entrant lock: the thread that holds it may take it again (and must release it as
// often). Meets the standard Lockable requirements, so std::lock_guard and std::unique_lock
// work with it; `ScopedLock` is the house shorthand. Held only for short updates of the
// data it guards, never across a socket wait, a sleep or an exchange.
class Lock {
public:
    Lock() = default;
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

    void lock() { mutex_.lock(); }
    bool try_lock() { return mutex_.try_lock(); }
    void unlock() { mutex_.unlock(); }

private:
    std::recursive_mutex mutex_;
};

}  // namespace tarn
