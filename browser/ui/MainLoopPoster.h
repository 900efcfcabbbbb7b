#pragma once

#include <glibmm/dispatcher.h>

#include <functional>

#include "share/worker/UiPoster.h"

namespace pelko {

// Carries the share worker's announcements to the main loop. Construct on the
// user-interface thread (the dispatchers belong to its main context); the worker thread
// calls the post functions, the handlers run on the main loop.
class MainLoopPoster : public share::UiPoster {
public:
    MainLoopPoster(std::function<void()> packages_received, std::function<void()> messages_received,
                   std::function<void()> status_changed);

    bool post_packages_received() override;
    bool post_messages_received() override;
    void post_status_changed() override;

private:
    Glib::Dispatcher packages_;
    Glib::Dispatcher messages_;
    Glib::Dispatcher status_;
};

}  // namespace pelko
