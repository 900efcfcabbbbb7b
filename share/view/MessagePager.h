#pragma once

#include <cstddef>
#include <vector>

#include "share/protocol/InstantMessage.h"

namespace share {

// The received-message window's list and position: newest first; "<<" goes to the newer
// message, ">>" to the older one. A new delivery replaces the list and shows the newest.
// UI thread only.
class MessagePager {
public:
    void replace(std::vector<InstantMessage> messages);

    bool empty() const { return messages_.empty(); }
    std::size_t index() const { return index_; }
    std::size_t size() const { return messages_.size(); }
    // The shown message; the list must not be empty.
    const InstantMessage& shown() const { return messages_[index_]; }

    bool can_go_newer() const { return index_ > 0; }
    bool can_go_older() const { return index_ + 1 < messages_.size(); }
    void newer();
    void older();

private:
    std::vector<InstantMessage> messages_;
    std::size_t index_ = 0;
};

}  // namespace share
