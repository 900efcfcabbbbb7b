#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "browser/settings/SettingEntries.h"

namespace pelko {

// Lookup from a gesture text to the position of its first occurrence in the gesture list.
// Derived from the list: rebuild it after the list changes (after loading the settings and
// after the settings dialog is confirmed). Used by the user-interface thread only.
class GestureIndex {
public:
    void rebuild(const std::vector<GestureAssignment>& gestures);

    // The position of the first gesture with this text, or -1.
    int find(const std::string& gesture) const;

    std::size_t size() const { return positions_.size(); }
    bool operator==(const GestureIndex&) const = default;

private:
    std::unordered_map<std::string, int> positions_;
};

}  // namespace pelko
