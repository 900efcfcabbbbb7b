#pragma once

namespace pelko {

// The tab strip's pointer rules, apart from drawing: a press selects the tab under it; a
// release within 3 pixels (each direction) of the press, on the selected tab's close box,
// closes that tab; moving more than 3 pixels with the button down starts dragging the tab
// out (once per press); the wheel steps to the next tab towards the user and to the previous
// one away from the user, without wrapping. Plain logic: one strip, one thread.
class TabStripInput {
public:
    static constexpr int kDragThreshold = 3;

    struct Geometry {
        virtual ~Geometry() = default;
        virtual int tab_at(int x, int y) const = 0;
        virtual bool in_close_box(int index, int x, int y) const = 0;
    };

    explicit TabStripInput(const Geometry& geometry) : geometry_(geometry) {}

    // Left button down: the tab to select, or -1 (a press beside the tabs).
    int press(int x, int y);
    // Motion: true once, when a press moves far enough to become a drag.
    bool motion(int x, int y);
    // Left button up: the tab to close, or -1. `selected` is the tab selected now.
    int release(int x, int y, int selected);
    // Wheel with the platform's sign (negative: towards the user): the tab to select, or
    // `selected` when there is none further.
    static int wheel(int delta, int selected, int count);

    bool button_down() const { return down_; }

private:
    bool moved_too_far(int x, int y) const;

    const Geometry& geometry_;
    bool down_ = false;
    bool dragging_ = false;
    int start_x_ = 0;
    int start_y_ = 0;
};

}  // namespace pelko
