#pragma once

#include <vector>

#include "memo/Clock.h"
#include "share/protocol/InstantMessage.h"

namespace server {

// Instant messages waiting for their recipients, in order of arrival; memory only.
// Caller holds the store lock.
class MessageStore {
public:
    void store(const share::InstantMessage& message);
    // Takes every message for `recipient` (exact match), newest first, then drops the
    // remaining ones older than `keep_days` whole days.
    std::vector<share::InstantMessage> collect(const std::string& recipient, int keep_days);
    std::size_t size() const { return messages_.size(); }

private:
    struct Stored {
        share::InstantMessage message;
        memo::Time received;
    };
    std::vector<Stored> messages_;
};

}  // namespace server
