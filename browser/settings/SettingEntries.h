#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pelko {

// Small value types that make up the settings record. Texts are Shift_JIS.

// A rectangle in screen pixels.
struct ScreenRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    bool operator==(const ScreenRect&) const = default;
};

// One bar band of the main window: its name, width and whether it starts a new row.
struct BandInfo {
    std::string name;
    std::int32_t cx = 0;
    bool line_break = false;

    bool operator==(const BandInfo&) const = default;
};
using BandLayout = std::vector<BandInfo>;

// A recently closed page.
struct ClosedTabEntry {
    std::string title;
    std::string url;

    bool operator==(const ClosedTabEntry&) const = default;
};

// A mouse gesture (arrows "↑" "↓" "←" "→" in Shift_JIS) and the tab function it runs.
struct GestureAssignment {
    std::string gesture;
    std::int32_t function = 0;

    bool operator==(const GestureAssignment&) const = default;
};

// A key text ("F5", "CTRL + W") and the tab function it runs.
struct KeyAssignment {
    std::string key;
    std::int32_t function = 0;

    bool operator==(const KeyAssignment&) const = default;
};

}  // namespace pelko
