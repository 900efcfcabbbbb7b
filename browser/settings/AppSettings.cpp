#include "browser/settings/AppSettings.h"

namespace pelko {

namespace {
// Shift_JIS arrows.
constexpr char kUp[] = "\x81\xAA";
constexpr char kDown[] = "\x81\xAB";
constexpr char kLeft[] = "\x81\xA9";
constexpr char kRight[] = "\x81\xA8";
}  // namespace

std::vector<GestureAssignment> AppSettings::built_in_gestures() {
    const std::string up = kUp, down = kDown, left = kLeft, right = kRight;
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
