#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "share/client/ShareAccess.h"

namespace share {

// The settings the share worker reads before each round: a copy the browser fills from its
// own settings record, so the worker does not depend on the browser. Texts are Shift_JIS.
struct ShareSettings {
    std::string server_address;
    std::int32_t server_port = 18707;
    std::int32_t check_time = 20;  // seconds between two message polls
    std::string user_name;
    // Keep a notice connection, so that changes of open pages and waiting messages are heard
    // of at once (on unless the user turned it off).
    bool live_sharing = true;
    // TLS, the trusted certificates, the login and its token; null: plain, no login. A new
    // one (a changed server, login or TLS switch) is a change of the settings.
    std::shared_ptr<ShareAccess> access{};
    bool operator==(const ShareSettings&) const = default;
};

}  // namespace share
