#pragma once

#include <cstddef>
#include <string>

namespace pelko {

// Turns the pointer positions of one right-button drag into a gesture text of arrows
// ("→" "←" "↓" "↑", Shift_JIS as the settings hold them).
//
// Each step from one position to the next counts when it is at least kMinStep pixels long:
// mostly horizontal steps give "→" or "←", the others (diagonals included) "↓" or "↑".
// A direction equal to the one recorded last is not recorded again. Steps are taken as the
// positions arrive, so a drag of any length holds two positions, not all of them; a drag
// that turns more than kMaxArrows times matches nothing.
//
// Plain logic, one per tab, UI thread only.
class GestureRecognizer {
public:
    static constexpr double kMinStep = 6.0;
    static constexpr std::size_t kMaxArrows = 128;

    // Forgets everything, then takes the first position.
    void start(double x, double y);
    // Positions that are not finite numbers are left out.
    void add(double x, double y);
    // The text of the drag so far (empty when nothing counted or it turned too often),
    // then forgets everything.
    std::string finish();
    void clear();

    bool started() const { return started_; }

private:
    bool started_ = false;
    double last_x_ = 0;
    double last_y_ = 0;
    std::string arrows_;
    std::size_t count_ = 0;
    char last_arrow_ = 0;  // second byte of the last arrow recorded; 0 for none
    bool overflow_ = false;
};

}  // namespace pelko
