/*
 * Reduces a drag to arrows one position at a time, keeping only the last position, the last arrow
 * and a turn count; finish hands out the text and resets.
 */
#include "browser/input/GestureRecognizer.h"

#include <cmath>

#include "browser/settings/GestureArrows.h"

namespace pelko {

void GestureRecognizer::start(double x, double y) {
    clear();
    add(x, y);
}

void GestureRecognizer::add(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    if (!started_) {
        started_ = true;
        last_x_ = x;
        last_y_ = y;
        return;
    }
    const double dx = x - last_x_;
    const double dy = y - last_y_;
    last_x_ = x;
    last_y_ = y;
    // The next step starts from this position even when this step was too short: a step of (3,4)
    // is 5 pixels long and is ignored.
    if (std::hypot(dx, dy) < kMinStep) return;
    std::string_view arrow;
    // Equal magnitudes count as vertical: a step of (5,5) gives the down arrow.
    if (std::fabs(dy) < std::fabs(dx))
        arrow = dx > 0 ? kArrowRight : kArrowLeft;
    else
        arrow = dy > 0 ? kArrowDown : kArrowUp;
    if (arrow[1] == last_arrow_) return;
    last_arrow_ = arrow[1];
    // The 129th new direction sets overflow_ and empties the text for the rest of the drag.
    if (++count_ > kMaxArrows) {
        overflow_ = true;
        arrows_.clear();
        return;
    }
    if (!overflow_) arrows_.append(arrow);
}

std::string GestureRecognizer::finish() {
    std::string text = overflow_ ? std::string() : std::move(arrows_);
    clear();
    return text;
}

void GestureRecognizer::clear() {
    started_ = false;
    arrows_.clear();
    count_ = 0;
    last_arrow_ = 0;
    overflow_ = false;
}

}  // namespace pelko
