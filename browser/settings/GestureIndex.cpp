/*
 * Maps each gesture text to its list position, keeping the first position when texts repeat, so
 * lookups find the earliest assignment.
 */
#include "browser/settings/GestureIndex.h"

namespace pelko {

void GestureIndex::rebuild(const std::vector<GestureAssignment>& gestures) {
    positions_.clear();
    for (std::size_t i = 0; i < gestures.size(); ++i)
        positions_.emplace(gestures[i].gesture, static_cast<int>(i));  // keeps the first
}

int GestureIndex::find(const std::string& gesture) const {
    auto it = positions_.find(gesture);
    return it == positions_.end() ? -1 : it->second;
}

}  // namespace pelko
