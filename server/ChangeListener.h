#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "memo/Clock.h"

namespace server {

// The seam through which a package store and the server core report changes to whoever
// tells browsers about them (the notifier thread of the notice connections). A store that
// learns of changes another way (another server process writing the same store) calls the
// same functions.
//
// Told of every stored change, after it is stored; any thread. An implementation never
// blocks on a socket and never calls back into the store.
class ChangeListener {
public:
    virtual ~ChangeListener() = default;
    // `committer` is the subscriber id a CLID named on that connection, if any.
    virtual void package_changed(const std::string& address, memo::Time time,
                                 std::optional<std::uint32_t> committer) = 0;
    virtual void message_waiting(const std::string& user) = 0;
    // Notices may have been lost (a store outage ended): every subscriber gets RSYN.
    virtual void notices_lost() = 0;
};

}  // namespace server
