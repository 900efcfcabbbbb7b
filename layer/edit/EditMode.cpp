/*
 * Maps each edit mode to its name by the mode's position in the enum, and maps a name back to its
 * mode by comparing it with every mode's name.
 */
#include "layer/edit/EditMode.h"

namespace layer {

namespace {

constexpr std::array<std::string_view, kEditModes.size()> kNames = {
    "browse", "select", "freehand", "erase", "text", "primitive", "stamp", "effect"};

}  // namespace

std::string_view mode_name(EditMode mode) { return kNames[static_cast<std::size_t>(mode)]; }

// The match is exact and case-sensitive, so "Browse" yields nullopt.
std::optional<EditMode> mode_from_name(std::string_view name) {
    for (EditMode mode : kEditModes)
        if (mode_name(mode) == name) return mode;
    return std::nullopt;
}

}  // namespace layer
