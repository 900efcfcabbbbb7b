#pragma once

// GTK for GUI tests: one display per test program (xvfb-run gives it), and a bounded wait
// on the main loop.
#include <gtkmm.h>

#include <chrono>
#include <functional>

#include "server/ui/DesktopSession.h"

namespace testing_support {

// True when a display could be opened; GUI tests skip otherwise.
inline bool gtk_available() {
    static const bool available = server::DesktopSession::open_display();
    return available;
}

// Runs the main loop until `done` answers true or `seconds` have passed; answers `done()`.
inline bool run_until(const std::function<bool()>& done, double seconds = 5.0) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < end) {
        while (Gtk::Main::events_pending()) Gtk::Main::iteration(false);
        if (!done()) g_usleep(10 * 1000);
    }
    return done();
}

// Lets pending work (mapping, focus, redraws) happen.
inline void settle(double seconds = 0.2) {
    run_until([] { return false; }, seconds);
}

}  // namespace testing_support
