/*
 * Keeps, for each hardware key, the time of the press that last put it down, whether it is still
 * down, and whether take has granted that press.
 */
#include "browser/input/KeyPressTracker.h"

namespace pelko {

void KeyPressTracker::key_down(std::uint32_t hardware_key, std::uint32_t time) {
    auto [it, added] = keys_.try_emplace(hardware_key);
    Key& key = it->second;
    if (!added && time == key.press_time) return;  // the same press again
    // Auto-repeats carry new times but leave press_time as it was, so take with a repeat's time
    // fails.
    if (!added && key.down) return;                // a repeat of the key held
    key = Key{time, false, true};
}

void KeyPressTracker::key_up(std::uint32_t hardware_key) {
    if (auto it = keys_.find(hardware_key); it != keys_.end()) it->second.down = false;
}

void KeyPressTracker::clear() {
    // Keeps press_time and taken, so a press delivered again still cannot be taken twice.
    for (auto& [hardware_key, key] : keys_) key.down = false;
}

bool KeyPressTracker::take(std::uint32_t hardware_key, std::uint32_t time) {
    auto [it, added] = keys_.try_emplace(hardware_key, Key{time, false, false});
    Key& key = it->second;
    if (key.press_time != time || key.taken) return false;
    key.taken = true;
    return true;
}

}  // namespace pelko
