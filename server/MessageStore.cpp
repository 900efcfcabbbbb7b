/*
 * Messages sit in a vector in order of arrival, each stamped with the clock time it was stored.
 * Both loops walk from the back, so results come newest first and an erase never shifts an element
 * still to be visited.
 */
#include "server/MessageStore.h"

namespace server {

void MessageStore::store(const share::InstantMessage& message) { messages_.push_back({message, memo::now()}); }

std::vector<share::InstantMessage> MessageStore::collect(const std::string& recipient, int keep_days) {
    std::vector<share::InstantMessage> result;
    for (std::size_t i = messages_.size(); i-- > 0;) {
        if (messages_[i].message.recipient != recipient) continue;
        result.push_back(std::move(messages_[i].message));
        messages_.erase(messages_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    memo::Time current = memo::now();
    for (std::size_t i = messages_.size(); i-- > 0;) {
        if ((current - messages_[i].received) / (24 * 60 * 60) > keep_days) messages_.erase(messages_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return result;
}

}  // namespace server
