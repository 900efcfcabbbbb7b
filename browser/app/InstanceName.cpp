#include "browser/app/InstanceName.h"

#include <cstdint>
#include <cstdio>

namespace pelko {

std::string instance_name(const std::string& data_folder, bool data_overridden) {
    if (!data_overridden) return kApplicationId;
    // FNV-1a: stable across runs and builds, unlike std::hash.
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : data_folder) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    return std::string(kApplicationId) + ".d" + digits;
}

}  // namespace pelko
