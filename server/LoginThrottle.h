#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

// Failed logins counted per key (an address, a user name) as a leaky bucket: a key may fail
// `burst` times in a row, then once per `refill`; time without failures gives the attempts
// back. A key whose bucket is full again is forgotten, and at most `max_keys` keys are
// kept (past that, full buckets go first, then any), so a flood of new keys costs bounded
// memory. Any thread.
class LoginThrottle {
public:
    using Clock = std::chrono::steady_clock;
    struct Limits {
        int burst = 5;
        std::chrono::seconds refill{60};
    };

    explicit LoginThrottle(Limits limits, std::size_t max_keys = 100000);

    // The key may try (once more) now.
    bool allows(const std::string& key, Clock::time_point now) const;
    // A failed attempt of the key.
    void failed(const std::string& key, Clock::time_point now);
    // A successful attempt: the key starts afresh.
    void succeeded(const std::string& key);
    std::size_t size() const;

private:
    // Mutex held: drops the keys whose buckets are full again; if that is not enough, any.
    void make_room(Clock::time_point now);

    const Limits limits_;
    const std::size_t max_keys_;
    mutable std::mutex mutex_;
    // When each key's bucket is full again: every failure moves it one refill later.
    std::unordered_map<std::string, Clock::time_point> full_at_;
};

}  // namespace server
