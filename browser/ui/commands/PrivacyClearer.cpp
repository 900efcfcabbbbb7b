#include "browser/ui/commands/PrivacyClearer.h"

#include <glibmm/main.h>

#include <memory>

#include "browser/ui/engine/WebEngine.h"

namespace pelko {

void PrivacyClearer::clear(const PrivacyChoices& choices, unsigned limit_ms, std::function<void()> done) {
    if (choices.history && lists_.clear_history) lists_.clear_history();
    if (choices.closed_tabs && lists_.clear_closed_tabs) lists_.clear_closed_tabs();
    // Whichever comes first, the engine's answer or the limit, finishes; the other finds
    // it finished.
    auto pending = std::make_shared<std::function<void()>>(std::move(done));
    auto finish = [pending] {
        if (!*pending) return;
        auto call = std::move(*pending);
        *pending = nullptr;
        call();
    };
    Glib::signal_timeout().connect_once(finish, limit_ms);
    engine_.clear_website_data(choices.cookies, choices.temporary_files, finish);
}

}  // namespace pelko
