#pragma once

#include <cstdint>
#include <string>

namespace share {

// PCHG: the server's package of `address` changed (a commit or a delete); `time` is the
// package's new time. It carries no memo data: the browser fetches the package as usual.
struct PackageChange {
    std::string address;
    std::int64_t time = 0;
    bool operator==(const PackageChange&) const = default;
};

}  // namespace share
