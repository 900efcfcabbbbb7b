#pragma once

#include <cstdint>

namespace share {

// What the server answers to a subscription (SUBA `status`).
enum class SubscriptionStatus : std::uint32_t {
    Subscribed = 0,        // the set is watched; the connection now carries notices
    ServerFull = 1,        // the server holds as many subscribers as it allows
    TooManyAddresses = 2,  // more addresses than `max_addresses`; the earlier set stays
};

// SUBA: the answer to every SUBS. The subscriber id is the one a `CLID` names; the
// heartbeat is the longest time the server lets pass without a notice; the epoch changes
// at every start of the server.
struct SubscriptionReply {
    SubscriptionStatus status = SubscriptionStatus::Subscribed;
    std::uint32_t subscriber_id = 0;
    std::uint32_t heartbeat_seconds = 0;
    std::uint32_t max_addresses = 0;
    std::uint32_t epoch = 0;
    bool operator==(const SubscriptionReply&) const = default;
};

}  // namespace share
