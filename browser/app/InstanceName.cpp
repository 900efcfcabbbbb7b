/*
 * Derives the bus name: the plain application id, or, for an overridden data folder, the id with a
 * hash suffix.
 */
#include "browser/app/InstanceName.h"

#include <cstdint>
#include <cstdio>

#include "foundation/util/Hash.h"

namespace pelko {

std::string instance_name(const std::string& data_folder, bool data_overridden) {
    if (!data_overridden) return kApplicationId;
    std::uint64_t hash = tarn::stable_hash(data_folder);
    // Seventeen bytes hold sixteen zero-padded hex digits and the terminating null, so hash 0x1f
    // gives "000000000000001f".
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    return std::string(kApplicationId) + ".d" + digits;
}

}  // namespace pelko
