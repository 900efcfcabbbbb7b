#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace layer {

// The program-wide edit mode: browsing (no tool), or one of the tools.
enum class EditMode { Browse, Select, Freehand, Erase, Text, Primitive, Stamp, Effect };

inline constexpr std::array<EditMode, 8> kEditModes = {EditMode::Browse,    EditMode::Select, EditMode::Freehand,
                                                       EditMode::Erase,     EditMode::Text,   EditMode::Primitive,
                                                       EditMode::Stamp,     EditMode::Effect};

// The mode's name as the application action's state carries it: "browse", "select",
// "freehand", "erase", "text", "primitive", "stamp", "effect".
std::string_view mode_name(EditMode mode);
// The mode of a name; nullopt for any other text.
std::optional<EditMode> mode_from_name(std::string_view name);

}  // namespace layer
