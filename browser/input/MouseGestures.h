#pragma once

#include <functional>

#include "browser/input/GestureRecognizer.h"
#include "browser/input/TabFunction.h"
#include "browser/settings/AppSettings.h"

namespace pelko {

// The gestures and rocker clicks of one tab in browse mode: recognises a right-button
// drag and runs the function the gesture list gives it; runs the rocker functions. The
// calls match the layer's browse-mode hooks (begin, add, end, rocker click), so whoever
// routes the mouse (the layer, or the page view until the layer routes) drives it.
//
// Reads the gesture list, its index and the rocker functions from `settings` at every
// use, so a confirmed settings dialog takes effect at once. `settings` must outlive it;
// `run` runs a function on this tab. Plain logic, UI thread only.
class MouseGestures {
public:
    using Runner = std::function<void(TabFunction)>;

    MouseGestures(const AppSettings& settings, Runner run);

    // The right button went down (client coordinates).
    void begin(double x, double y);
    void add(double x, double y);
    // The right button came up: true when the drag was a gesture of the list. Its function
    // has run then (unless the list gives an id outside 0..13); false leaves the release
    // to the page, which shows its context menu.
    bool end(double x, double y);
    // Forgets a drag in progress (a rocker click took over, or the press was lost).
    void cancel() { recognizer_.clear(); }

    // One button clicked while the other was held: `right_clicked` for the right button
    // clicked while the left is held (the left-right function), else the right-left one.
    void rocker_click(bool right_clicked);

private:
    void run_id(std::int32_t id) const;

    const AppSettings& settings_;
    Runner run_;
    GestureRecognizer recognizer_;
};

}  // namespace pelko
