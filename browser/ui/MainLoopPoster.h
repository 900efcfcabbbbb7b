#pragma once

#include <glibmm/dispatcher.h>

#include <functional>

#include "share/worker/NoticePoster.h"
#include "share/worker/UiPoster.h"

namespace pelko {

// Carries the share worker's and the notice connection's announcements to the main loop.
// Construct on the user-interface thread (the dispatchers belong to its main context); the
// worker threads call the post functions, the handlers run on the main loop.
class MainLoopPoster : public share::UiPoster, public share::NoticePoster {
public:
    struct Handlers {
        std::function<void()> packages_received;
        std::function<void()> messages_received;
        // The worker's status or the notice connection's live state changed.
        std::function<void()> status_changed;
        std::function<void()> notices;
    };

    explicit MainLoopPoster(Handlers handlers);

    bool post_packages_received() override;
    bool post_messages_received() override;
    void post_status_changed() override;
    bool post_notices() override;
    void post_live_state_changed() override;

private:
    Glib::Dispatcher packages_;
    Glib::Dispatcher messages_;
    Glib::Dispatcher status_;
    Glib::Dispatcher notices_;
};

}  // namespace pelko
