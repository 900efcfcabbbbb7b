/*
 * Index 0 is the newest message; newer and older move the index only when can_go_newer or
 * can_go_older allows, so the index stays valid for a non-empty list.
 */
#include "share/view/MessagePager.h"

namespace share {

void MessagePager::replace(std::vector<InstantMessage> messages) {
    messages_ = std::move(messages);
    index_ = 0;
}

void MessagePager::newer() {
    if (can_go_newer()) --index_;
}

void MessagePager::older() {
    if (can_go_older()) ++index_;
}

}  // namespace share
