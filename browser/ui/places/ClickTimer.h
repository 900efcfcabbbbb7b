#pragma once

#include <glibmm/main.h>

#include <functional>
#include <string>

namespace pelko {

// Tells a single click from a double click on a list item: a click waits half the
// desktop's double-click time before it counts; a double click meanwhile cancels it. The
// panels open an entry on the single click and in a new tab on the double click.
// User-interface thread only.
class ClickTimer {
public:
    ClickTimer() = default;
    ~ClickTimer() { cancel(); }
    ClickTimer(const ClickTimer&) = delete;
    ClickTimer& operator=(const ClickTimer&) = delete;

    // Runs `single` for `key` once the wait has passed without a double click.
    void click(const std::string& key, std::function<void(const std::string&)> single);
    // A double click: the waiting single click is dropped.
    void cancel();

    // Half of "gtk-double-click-time" (200 ms when the setting cannot be read).
    static unsigned wait_ms();

private:
    sigc::connection timer_;
};

}  // namespace pelko
