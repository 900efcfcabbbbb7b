#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "browser/input/TabFunction.h"
#include "browser/settings/SettingEntries.h"

namespace pelko {

// The modifier keys held with a key.
struct KeyModifiers {
    bool control = false;
    bool shift = false;
    bool alt = false;
};

// Finds the key assignment that a key press runs. Each assignment's text is split at
// blanks and plus signs into tokens: one token is a key name; two are a modifier
// ("CTRL", "SHIFT" or "ALT") and a key name; any other count never matches. An assignment
// matches a press of its key while its modifier (if any) is held; other modifiers held as
// well do not matter, so list order decides between "F5" and "CTRL + F5". The first
// assignment that matches wins. Plain logic: any thread.
class KeyAssignmentMatcher {
public:
    // The position of the first assignment that a press of `key` (a normalized key value)
    // matches, or nullopt.
    static std::optional<std::size_t> match(const std::vector<KeyAssignment>& assignments, std::int32_t key,
                                            const KeyModifiers& held);

    // The function a press runs: the first match's function, when its id is valid (a match
    // with an id outside 0..13 runs nothing, and no later assignment is tried).
    static std::optional<TabFunction> function_for(const std::vector<KeyAssignment>& assignments,
                                                   std::int32_t key, const KeyModifiers& held);

    // The tokens of a key text.
    static std::vector<std::string_view> tokens_of(std::string_view text);
};

}  // namespace pelko
