/*
 * Each key keeps only the time its bucket is full again. A failure pushes that time one refill
 * later, counting from now if it had already passed. `allows` lets the key try while that time
 * lies at most `burst - 1` refills ahead. Every member takes the one mutex.
 */
#include "server/LoginThrottle.h"

#include <algorithm>

namespace server {

LoginThrottle::LoginThrottle(Limits limits, std::size_t max_keys)
    : limits_(limits), max_keys_(std::max<std::size_t>(max_keys, 1)) {}

bool LoginThrottle::allows(const std::string& key, Clock::time_point now) const {
    std::lock_guard lock(mutex_);
    auto found = full_at_.find(key);
    if (found == full_at_.end()) return true;
    // Failures still counted at `now`, rounded up: `burst` of them leave no attempt.
    return found->second - now <= (limits_.burst - 1) * limits_.refill;
}

void LoginThrottle::failed(const std::string& key, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    auto found = full_at_.find(key);
    if (found == full_at_.end()) {
        if (full_at_.size() >= max_keys_) make_room(now);
        found = full_at_.emplace(key, now).first;
    }
    // With burst 5 and refill 60 s, five failures at time t set the entry to t+300 s. `allows`
    // then sees 300 s against the 240 s allowed and refuses until t+60 s.
    found->second = std::max(found->second, now) + limits_.refill;
}

void LoginThrottle::succeeded(const std::string& key) {
    std::lock_guard lock(mutex_);
    full_at_.erase(key);
}

std::size_t LoginThrottle::size() const {
    std::lock_guard lock(mutex_);
    return full_at_.size();
}

void LoginThrottle::make_room(Clock::time_point now) {
    std::erase_if(full_at_, [now](const auto& entry) { return entry.second <= now; });
    // If no bucket had filled again, one entry is dropped; an unordered_map's first entry follows
    // no age order.
    if (full_at_.size() >= max_keys_) full_at_.erase(full_at_.begin());
}

}  // namespace server
