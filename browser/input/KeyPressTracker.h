#pragma once

#include <cstdint>
#include <unordered_map>

namespace pelko {

// Lets a key assignment run once per press of its key. Holding a key makes the system
// send its press again and again (auto-repeat), and a press the page did not want comes
// back to the window a second time; neither is a new press. A key is pressed from its
// first press event until its release; a press event carries the time of the press.
//
// Plain logic, UI thread only.
class KeyPressTracker {
public:
    // Every press event as it arrives, before anything handles it.
    void key_down(std::uint32_t hardware_key, std::uint32_t time);
    void key_up(std::uint32_t hardware_key);
    // The window lost the keyboard: releases will not come.
    void clear() { down_.clear(); }

    // True once for each press: for the press event that put the key down (seen once or
    // several times), never for its repeats.
    bool take(std::uint32_t hardware_key, std::uint32_t time);

private:
    struct Press {
        std::uint32_t time = 0;
        bool taken = false;
    };
    std::unordered_map<std::uint32_t, Press> down_;
};

}  // namespace pelko
