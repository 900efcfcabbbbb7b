#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "browser/input/TabFunction.h"  // kTabFunctionCount

namespace pelko {

// The 14 tab functions that gestures, rocker clicks and keys run by id (the ids are written
// in the settings file), and the application action of each. Plain logic.

// The action name ("close-tab", "back", …) of a function id; none for any other id.
std::optional<std::string_view> tab_function_action(std::int32_t id);

}  // namespace pelko
