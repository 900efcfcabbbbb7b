/*
 * Feeds right-button drag points to a recognizer and, on release, looks the recognised text up in
 * the settings' gesture index to run that entry's function; rocker clicks drop the drag and run a
 * rocker function.
 */
#include "browser/input/MouseGestures.h"

namespace pelko {

MouseGestures::MouseGestures(const AppSettings& settings, Runner run)
    : settings_(settings), run_(std::move(run)) {}

void MouseGestures::begin(double x, double y) { recognizer_.start(x, y); }

void MouseGestures::add(double x, double y) {
    if (recognizer_.started()) recognizer_.add(x, y);
}

bool MouseGestures::end(double x, double y) {
    // A release with no drag started (never begun, or dropped by cancel or a rocker click) goes to
    // the page.
    if (!recognizer_.started()) return false;
    recognizer_.add(x, y);
    const std::string text = recognizer_.finish();
    if (text.empty()) return false;
    const int position = settings_.gesture_index.find(text);
    // The index is derived from the list; a stale one must not reach past its end.
    if (position < 0 || static_cast<std::size_t>(position) >= settings_.gestures.size() ||
        settings_.gestures[static_cast<std::size_t>(position)].gesture != text)
        return false;
    run_id(settings_.gestures[static_cast<std::size_t>(position)].function);
    return true;
}

void MouseGestures::rocker_click(bool right_clicked) {
    recognizer_.clear();
    run_id(right_clicked ? settings_.rocker_left_right : settings_.rocker_right_left);
}

void MouseGestures::run_id(std::int32_t id) const {
    // Ids outside the enum's range, or an empty runner, run nothing.
    if (auto function = tab_function_of(id); function && run_) run_(*function);
}

}  // namespace pelko
