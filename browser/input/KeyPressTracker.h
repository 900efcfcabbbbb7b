#pragma once

#include <cstdint>
#include <unordered_map>

namespace pelko {

// Lets a key assignment run once per press of its key. Holding a key makes the system
// send its press again and again (auto-repeat); a press the page did not want comes back
// to the window a second time, possibly after the key's release; neither is a new press.
// A press event carries the time of the press, which tells them apart. Plain logic, UI
// thread only.
class KeyPressTracker {
public:
    // Every press event as it arrives, before anything handles it.
    void key_down(std::uint32_t hardware_key, std::uint32_t time);
    void key_up(std::uint32_t hardware_key);
    // The window lost the keyboard: releases will not come.
    void clear();

    // True once for each press: for the press event that put the key down (seen once or
    // several times, before or after the release), never for its repeats.
    bool take(std::uint32_t hardware_key, std::uint32_t time);

private:
    struct Key {
        std::uint32_t press_time = 0;  // of the press that put it down last
        bool taken = false;
        bool down = false;
    };
    std::unordered_map<std::uint32_t, Key> keys_;
};

}  // namespace pelko
