#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "server/PackageStore.h"

namespace server {

// What the requests of one connection tell about the next ones. A browser names its notice
// subscriber (CLID) at the start of a connection. It commits on one connection: it fetches
// the page, merges the fetched package into its own, then commits. The version that fetch
// handed over is what the commit is based on; a commit based on a version that is no
// longer stored was crossed by another one and is merged on the server. Nothing on the
// wire names versions: this is all the server needs. One per connection, used by the
// thread that serves it.
struct ConnectionState {
    // Where the connection comes from: this machine (a loopback address) or not, and the
    // address as text for the log. A request handled alone counts as this machine's.
    bool loopback = true;
    std::string peer;
    bool tls = false;  // the connection is encrypted

    // With accounts: the user an AUTH named, the token it named it by (in memory only, to
    // check it again) and when the token was last found valid.
    std::optional<std::string> user;
    std::string token;
    std::chrono::steady_clock::time_point user_checked{};

    // The subscriber id a CLID named on this connection: the notices of its commits and
    // deletes leave that subscriber out.
    std::optional<std::uint32_t> committer;

    std::string fetched_address;
    // The version the last fetch of `fetched_address` handed over (kNoPackage: it answered
    // that there is none); nullopt when no fetch said, or it failed.
    std::optional<PackageVersion> fetched_version;

    // The base of a commit of `address`.
    std::optional<PackageVersion> base_of(const std::string& address) const {
        return address == fetched_address ? fetched_version : std::nullopt;
    }
    void fetched(const std::string& address, std::optional<PackageVersion> version) {
        fetched_address = address;
        fetched_version = version;
    }
    void forget() { fetched(std::string(), std::nullopt); }
};

}  // namespace server
