#pragma once

#include <cstdint>

#include "memo/Geometry.h"

namespace layer {

// Buttons and keys held at the time of a mouse event, as the tools receive them.
enum MouseFlag : std::uint32_t {
    kLeftHeld = 0x01,
    kRightHeld = 0x02,
    kShiftHeld = 0x04,
    kControlHeld = 0x08,
    kMiddleHeld = 0x10,
};

enum class MouseAction { Move, Press, Release };
enum class MouseButton { None, Left, Right, Middle };

// One mouse event over a tab's page, in layer client coordinates. For a press the flags
// do not yet hold the pressed button; for a release they do not hold it any more.
struct MouseEvent {
    MouseAction action = MouseAction::Move;
    MouseButton button = MouseButton::None;
    std::uint32_t flags = 0;
    memo::Point point;
};

}  // namespace layer
