#pragma once

#include <cstdint>
#include <string>

namespace share {

// An address query: is the server's package of `address` newer than `reference_time`
// (seconds since 1970-01-01 00:00 UTC)? `has_objects` tells the server that the client's
// own package holds memo objects. The address is Shift_JIS bytes, compared byte for byte.
struct AddressQuery {
    std::string address;
    std::int64_t reference_time = 0;
    bool has_objects = false;
};

}  // namespace share
