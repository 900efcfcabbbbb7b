/*
 * Matches a key press against the assignment list by splitting each text into tokens and comparing
 * a key name with at most one modifier; function_for then maps the first match to a tab function.
 */
#include "browser/input/KeyAssignmentMatcher.h"

#include "browser/input/KeyNames.h"

namespace pelko {

namespace {

bool modifier_held(std::string_view token, const KeyModifiers& held) {
    // Modifier names are compared case-sensitively, exactly as written.
    if (token == "CTRL") return held.control;
    if (token == "SHIFT") return held.shift;
    if (token == "ALT") return held.alt;
    return false;
}

bool matches(std::string_view text, std::int32_t key, const KeyModifiers& held) {
    const std::vector<std::string_view> tokens = KeyAssignmentMatcher::tokens_of(text);
    if (tokens.size() == 1) return KeyCodeOfName(tokens[0]) == key;
    // Only the named modifier is checked, so a press with Control held also matches "F5".
    if (tokens.size() == 2) return modifier_held(tokens[0], held) && KeyCodeOfName(tokens[1]) == key;
    return false;
}

}  // namespace

std::vector<std::string_view> KeyAssignmentMatcher::tokens_of(std::string_view text) {
    std::vector<std::string_view> tokens;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of(" +", start);
        const std::size_t stop = end == std::string_view::npos ? text.size() : end;
        // Runs of separators give no empty tokens: "CTRL + F5" splits into "CTRL" and "F5".
        if (stop > start) tokens.push_back(text.substr(start, stop - start));
        start = stop + 1;
    }
    return tokens;
}

std::optional<std::size_t> KeyAssignmentMatcher::match(const std::vector<KeyAssignment>& assignments,
                                                       std::int32_t key, const KeyModifiers& held) {
    // A negative key value matches no assignment.
    if (key < 0) return std::nullopt;
    for (std::size_t i = 0; i < assignments.size(); ++i)
        if (matches(assignments[i].key, key, held)) return i;
    return std::nullopt;
}

std::optional<TabFunction> KeyAssignmentMatcher::function_for(const std::vector<KeyAssignment>& assignments,
                                                              std::int32_t key, const KeyModifiers& held) {
    const std::optional<std::size_t> position = match(assignments, key, held);
    if (!position) return std::nullopt;
    // Whatever tab_function_of answers for the first match is final; later assignments are not
    // tried.
    return tab_function_of(assignments[*position].function);
}

}  // namespace pelko
