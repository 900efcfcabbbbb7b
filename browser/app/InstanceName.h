#pragma once

#include <string>

namespace pelko {

inline constexpr const char kApplicationId[] = "org.pelko.Pelko";

// The name under which one running browser is unique on the session bus. A data folder
// of its own (PELKO_DATA_DIR) is another user as far as instances go, so it gets a name of
// its own: kApplicationId + ".d" + a hash of the folder. Plain logic.
std::string instance_name(const std::string& data_folder, bool data_overridden);

}  // namespace pelko
