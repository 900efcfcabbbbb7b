#include "browser/ui/MainLoopPoster.h"

namespace pelko {

MainLoopPoster::MainLoopPoster(std::function<void()> packages_received, std::function<void()> messages_received,
                               std::function<void()> status_changed) {
    packages_.connect(std::move(packages_received));
    messages_.connect(std::move(messages_received));
    status_.connect(std::move(status_changed));
}

void MainLoopPoster::post_status_changed() { status_.emit(); }

bool MainLoopPoster::post_packages_received() {
    packages_.emit();
    return true;
}

bool MainLoopPoster::post_messages_received() {
    messages_.emit();
    return true;
}

}  // namespace pelko
