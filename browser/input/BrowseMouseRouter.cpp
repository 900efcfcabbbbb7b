/*
 * Routes browse-mode mouse events through a small state machine. A right press starts a drag and
 * holds the press back from the page. A press of the other button during a hold makes a rocker
 * click, and flags remember which release to swallow or replay. press sets the state, release
 * reads and clears it, move only feeds the drag, and reset forgets the drag.
 */
#include "browser/input/BrowseMouseRouter.h"

namespace pelko {

using Verdict = BrowseMouseRouter::Verdict;

Verdict BrowseMouseRouter::press(Button button, bool left_held, bool right_held, double x, double y) {
    switch (button) {
        case Button::Right:
            swallow_right_release_ = false;  // a release it waited for was lost
            if (left_held) {
                gestures_.rocker_click(true);
                swallow_right_release_ = true;
                return Verdict::Consume;
            }
            gesture_ = true;
            right_held_back_ = true;
            gestures_.begin(x, y);
            return Verdict::Consume;
        case Button::Left:
            swallow_left_release_ = false;
            if (right_held) {
                gestures_.cancel();
                // The drag is dropped but right_held_back_ stays set, so the later right release
                // is consumed instead of reaching a page that never saw the press.
                gesture_ = false;
                gestures_.rocker_click(false);
                swallow_left_release_ = true;
                return Verdict::Consume;
            }
            return Verdict::PassOn;
        case Button::Other:
            break;
    }
    return Verdict::PassOn;
}

Verdict BrowseMouseRouter::release(Button button, double x, double y) {
    switch (button) {
        case Button::Right:
            if (swallow_right_release_) {
                swallow_right_release_ = false;
                return Verdict::Consume;
            }
            if (gesture_) {
                gesture_ = false;
                right_held_back_ = false;
                // A matched gesture ends the click here; an unmatched one asks the widget to
                // replay the held-back press together with this release.
                return gestures_.end(x, y) ? Verdict::Consume : Verdict::ReplayRightClick;
            }
            if (right_held_back_) {
                // A rocker click ended the drag: the page never saw the press.
                right_held_back_ = false;
                return Verdict::Consume;
            }
            return Verdict::PassOn;
        case Button::Left:
            if (swallow_left_release_) {
                swallow_left_release_ = false;
                return Verdict::Consume;
            }
            return Verdict::PassOn;
        case Button::Other:
            break;
    }
    return Verdict::PassOn;
}

Verdict BrowseMouseRouter::move(double x, double y) {
    if (gesture_) gestures_.add(x, y);
    return Verdict::PassOn;
}

// The swallow flags are kept; the next press of that button clears them.
void BrowseMouseRouter::reset() {
    if (gesture_) gestures_.cancel();
    gesture_ = false;
    right_held_back_ = false;
}

}  // namespace pelko
