#include "memo/ChangeNotice.h"

#include <algorithm>

namespace memo {

void ChangeNotice::Subscription::reset() {
    // Emptying the handler is what unsubscribes: delivery skips empty handlers and the
    // notice drops them.
    if (std::shared_ptr<Handler> handler = handler_.lock()) *handler = nullptr;
    handler_.reset();
}

ChangeNotice::Subscription ChangeNotice::subscribe(Handler handler) {
    std::erase_if(handlers_, [](const std::shared_ptr<Handler>& h) { return !*h; });
    handlers_.push_back(std::make_shared<Handler>(std::move(handler)));
    return Subscription(handlers_.back());
}

ChangeNotice::Generation ChangeNotice::generation(std::string_view key) const {
    auto found = generations_.find(key);
    return found != generations_.end() ? found->second : 0;
}

ChangeNotice::Generation ChangeNotice::bump(std::string_view key, bool tell) {
    auto found = generations_.find(key);
    if (found == generations_.end()) found = generations_.emplace(std::string(key), 0).first;
    found->second = ++last_;
    if (tell && std::find(pending_.begin(), pending_.end(), key) == pending_.end()) pending_.emplace_back(key);
    return last_;
}

void ChangeNotice::deliver() {
    std::vector<std::string> keys;
    keys.swap(pending_);
    // A handler may subscribe, unsubscribe or change packages (which bump and queue the next
    // delivery): the list of this delivery is fixed now.
    const std::vector<std::shared_ptr<Handler>> handlers = handlers_;
    for (const std::string& key : keys)
        for (const std::shared_ptr<Handler>& handler : handlers)
            if (*handler) {
                // A copy: the handler may unsubscribe itself while it runs.
                const Handler call = *handler;
                call(key);
            }
    std::erase_if(handlers_, [](const std::shared_ptr<Handler>& h) { return !*h; });
}

}  // namespace memo
