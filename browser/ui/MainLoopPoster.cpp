/*
 * Each post function wakes one Glib::Dispatcher, whose handler then runs on the main context the
 * poster was built in. Status and live-state changes share one dispatcher, so they reach the same
 * handler.
 */
#include "browser/ui/MainLoopPoster.h"

namespace pelko {

MainLoopPoster::MainLoopPoster(Handlers handlers) {
    packages_.connect(std::move(handlers.packages_received));
    messages_.connect(std::move(handlers.messages_received));
    status_.connect(std::move(handlers.status_changed));
    notices_.connect(std::move(handlers.notices));
}

void MainLoopPoster::post_status_changed() { status_.emit(); }

void MainLoopPoster::post_live_state_changed() { status_.emit(); }

bool MainLoopPoster::post_packages_received() {
    packages_.emit();
    return true;
}

bool MainLoopPoster::post_messages_received() {
    messages_.emit();
    return true;
}

bool MainLoopPoster::post_notices() {
    notices_.emit();
    return true;
}

}  // namespace pelko
