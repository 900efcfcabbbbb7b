#pragma once

#include "browser/input/MouseGestures.h"

namespace pelko {

// Decides, for the mouse events of a page in browse mode, which go on to the page and
// which make gestures and rocker clicks. It holds the right press back from the page:
// the engine opens its context menu on the press, which would end the drag before it
// began. At the release, a gesture of the list runs its function and the page sees
// nothing; any other right click is handed to the page as a whole (press and release),
// and the page shows its context menu.
//
// Rocker clicks: the right button clicked while the left is held runs the left-right
// function, the left clicked while the right is held the right-left one. Neither click
// reaches the page, and the release of the clicked button is swallowed once: the flag
// that swallows it is cleared by that release (or by the button's next press, when the
// release was lost), so later releases reach the page again.
//
// Plain logic: the widget that receives the events asks it and does what it says.
// `gestures` must outlive it. UI thread only.
class BrowseMouseRouter {
public:
    enum class Button { Left, Right, Other };
    enum class Verdict {
        PassOn,            // the page gets the event
        Consume,           // nobody else gets it
        ReplayRightClick,  // consume it, then give the page the held-back press and this release
    };

    explicit BrowseMouseRouter(MouseGestures& gestures) : gestures_(gestures) {}

    // `left_held` and `right_held`: the buttons that were down before this press.
    Verdict press(Button button, bool left_held, bool right_held, double x, double y);
    Verdict release(Button button, double x, double y);
    Verdict move(double x, double y);

    // A right-button drag is being read: a context menu must not open now.
    bool gesture_in_progress() const { return gesture_; }
    // The pointer grab was lost: forget the drag and the held-back press.
    void reset();

private:
    MouseGestures& gestures_;
    bool gesture_ = false;
    bool right_held_back_ = false;
    bool swallow_left_release_ = false;
    bool swallow_right_release_ = false;
};

}  // namespace pelko
