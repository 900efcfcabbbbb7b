#pragma once

namespace share {

// Whether the browser hears of changes at once (a notice connection holds) or finds them as
// before (a query when a page has loaded, a message poll every `check_time` seconds).
enum class LiveState : int {
    Off = 0,         // live sharing is turned off, or no server is set
    Connecting = 1,  // the notice connection is being opened; polling meanwhile
    Live = 2,        // subscribed: notices arrive as changes happen
    Polling = 3,     // the server is unreachable or does not know notices; polling, trying again later
};

}  // namespace share
