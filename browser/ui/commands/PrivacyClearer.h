#pragma once

#include <functional>

namespace pelko {

class WebEngine;

// What privacy clearing removes.
struct PrivacyChoices {
    bool cookies = false;
    bool history = false;          // our address history
    bool temporary_files = false;  // the engine's disk and memory caches
    bool closed_tabs = false;      // the recently closed pages
};

// The clearing routine of the privacy dialog and of the end of a run. Our own lists are
// emptied at once; the engine clears its data asynchronously, and `done` runs once, on the
// main loop, when it has finished or after `limit_ms` (an engine that never answers must
// not hold the dialog or the exit forever). UI thread only.
class PrivacyClearer {
public:
    struct Lists {
        std::function<void()> clear_history;  // may be empty until the history exists
        std::function<void()> clear_closed_tabs;
    };

    PrivacyClearer(WebEngine& engine, Lists lists) : engine_(engine), lists_(std::move(lists)) {}

    void clear(const PrivacyChoices& choices, unsigned limit_ms, std::function<void()> done);

private:
    WebEngine& engine_;
    Lists lists_;
};

}  // namespace pelko
