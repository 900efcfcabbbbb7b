#include "browser/ui/MainLoopPoster.h"

namespace pelko {

MainLoopPoster::MainLoopPoster(std::function<void()> packages_received,
                               std::function<void()> messages_received) {
    packages_.connect(std::move(packages_received));
    messages_.connect(std::move(messages_received));
}

bool MainLoopPoster::post_packages_received() {
    packages_.emit();
    return true;
}

bool MainLoopPoster::post_messages_received() {
    messages_.emit();
    return true;
}

}  // namespace pelko
