/*
 * Tracks one press at a time: press records the start point and clears dragging, motion and
 * release compare later points with it, and release ends the press. wheel keeps no state.
 */
#include "browser/app/TabStripInput.h"

#include <cstdlib>

namespace pelko {

int TabStripInput::press(int x, int y) {
    down_ = true;
    dragging_ = false;
    start_x_ = x;
    start_y_ = y;
    return geometry_.tab_at(x, y);
}

bool TabStripInput::moved_too_far(int x, int y) const {
    // Each axis is checked on its own: 3 pixels right and 3 down is still a click, 4 on either
    // axis is not.
    return std::abs(x - start_x_) > kDragThreshold || std::abs(y - start_y_) > kDragThreshold;
}

bool TabStripInput::motion(int x, int y) {
    // True only on the move that first passes the threshold; later moves of the same press answer
    // false.
    if (!down_ || dragging_ || !moved_too_far(x, y)) return false;
    dragging_ = true;
    return true;
}

int TabStripInput::release(int x, int y, int selected) {
    const bool was_down = down_;
    down_ = false;
    // A release after a drag, or too far from the press, closes nothing even when it lands on a
    // close box.
    if (!was_down || dragging_ || moved_too_far(x, y)) return -1;
    if (selected < 0 || !geometry_.in_close_box(selected, x, y)) return -1;
    return selected;
}

int TabStripInput::wheel(int delta, int selected, int count) {
    if (count <= 0 || delta == 0) return selected;
    if (selected < 0) return 0;
    // A negative delta steps right and stops at the last tab: selected 4 of 5 stays 4.
    if (delta < 0) return selected + 1 < count ? selected + 1 : selected;
    return selected > 0 ? selected - 1 : selected;
}

}  // namespace pelko
