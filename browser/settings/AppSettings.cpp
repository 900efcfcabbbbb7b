#include "browser/settings/AppSettings.h"

#include "browser/settings/GestureArrows.h"

namespace pelko {

std::vector<GestureAssignment> AppSettings::built_in_gestures() {
    const std::string up(kArrowUp), down(kArrowDown), left(kArrowLeft), right(kArrowRight);
    return {
        {down, 0},         // close the tab
        {left, 1},         // back
        {right, 2},        // forward
        {up + left, 3},    // up one level
        {right + up, 4},   // refresh
        {down + left, 5},  // home page
    };
}

GestureIndex AppSettings::index_of(const std::vector<GestureAssignment>& list) {
    GestureIndex index;
    index.rebuild(list);
    return index;
}

}  // namespace pelko
