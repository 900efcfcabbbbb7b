#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "browser/input/KeyAssignmentMatcher.h"

namespace pelko {

// What the key box of the settings dialog shows: the key text of the keys held, rebuilt at
// every key press (releases only forget a key). The text is the prefix of one held
// modifier ("SHIFT + " before "ALT + " before "CTRL + "), then the first held key among the
// digits, the letters and the key-name table rows in order. Plain logic, UI thread only.
class KeyCapture {
public:
    // A key went down (normalized key value); answers the new text.
    std::string press(std::int32_t key, const KeyModifiers& held);
    void release(std::int32_t key) { held_.erase(key); }
    void clear() { held_.clear(); }

    // The text for these held keys; keys without a name are left out.
    static std::string text_of(const std::set<std::int32_t>& keys, const KeyModifiers& held);

private:
    std::set<std::int32_t> held_;
};

}  // namespace pelko
