#include "browser/input/KeyPressTracker.h"

namespace pelko {

void KeyPressTracker::key_down(std::uint32_t hardware_key, std::uint32_t time) {
    down_.try_emplace(hardware_key, Press{time, false});
}

void KeyPressTracker::key_up(std::uint32_t hardware_key) { down_.erase(hardware_key); }

bool KeyPressTracker::take(std::uint32_t hardware_key, std::uint32_t time) {
    auto [it, added] = down_.try_emplace(hardware_key, Press{time, false});
    Press& press = it->second;
    if (press.time != time || press.taken) return false;
    press.taken = true;
    return true;
}

}  // namespace pelko
