#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace share {

// The only version of the subscription request so far. A later version may only append
// fields, so a server reads the fields of version 1 from any version.
inline constexpr std::uint32_t kSubscriptionVersion = 1;

// A browser's set of watched pages on its notice connection (SUBS): the pages whose changes
// it wants to hear of, and the user name whose waiting messages it wants to hear of (empty:
// none). Texts are Shift_JIS bytes, compared byte for byte. Each SUBS replaces the set.
struct Subscription {
    std::uint32_t version = kSubscriptionVersion;
    std::string user;
    std::vector<std::string> addresses;
    bool operator==(const Subscription&) const = default;
};

}  // namespace share
