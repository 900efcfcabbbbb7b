/*
 * Keeps at most one pending single click as a one-shot timeout. click replaces any pending one,
 * and cancel drops it.
 */
#include "browser/ui/places/ClickTimer.h"

#include <gtkmm/settings.h>

namespace pelko {

namespace {

constexpr unsigned kFallbackWaitMs = 200;

}  // namespace

void ClickTimer::click(const std::string& key, std::function<void(const std::string&)> single) {
    // Cancelling first means only the latest click's key can fire.
    cancel();
    timer_ = Glib::signal_timeout().connect(
        [key, single = std::move(single)] {
            single(key);
            // Returning false makes the timeout run just once.
            return false;
        },
        wait_ms());
}

void ClickTimer::cancel() { timer_.disconnect(); }

unsigned ClickTimer::wait_ms() {
    Glib::RefPtr<Gtk::Settings> settings = Gtk::Settings::get_default();
    if (!settings) return kFallbackWaitMs;
    const int time = settings->property_gtk_double_click_time().get_value();
    // For example, a double-click time of 400 ms gives a 200 ms wait. A value of zero or less
    // falls back to 200 ms.
    return time > 0 ? static_cast<unsigned>(time) / 2 : kFallbackWaitMs;
}

}  // namespace pelko
