#include "browser/ui/BrowserTab.h"

#include <algorithm>

namespace pelko {

BrowserTab::BrowserTab(WebEngine& engine, TabHost& host, PageView* related)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), host_(host), view_(engine, related) {
    pack_start(view_.widget(), Gtk::PACK_EXPAND_WIDGET);
    view_.widget().show();
    view_.signal_before_navigate().connect(sigc::mem_fun(*this, &BrowserTab::on_before_navigate));
    view_.signal_new_window().connect(sigc::mem_fun(*this, &BrowserTab::on_new_window));
    view_.signal_authenticate().connect(
        [this](WebKitAuthenticationRequest* request) { return host_.answer_authentication(request); });
    view_.signal_document_complete().connect(
        [this](const std::string& address) { host_.document_completed(*this, address); });
    view_.signal_title_change().connect([this](const std::string&) { host_.tab_changed(*this); });
    view_.signal_navigate_complete().connect([this](const std::string&) { host_.tab_changed(*this); });
}

BrowserTab::~BrowserTab() { reload_timer_.disconnect(); }

void BrowserTab::navigate(const std::string& address) { view_.navigate(address); }

void BrowserTab::go_back() {
    if (view_.can_go_back()) {
        view_.go_back();
        return;
    }
    if (carried_back_.empty()) return;
    TravelLogEntry entry = std::move(carried_back_.back());
    carried_back_.pop_back();
    view_.navigate(entry.url);
}

void BrowserTab::set_reload_interval(std::int32_t seconds) {
    reload_seconds_ = std::max<std::int32_t>(seconds, 0);
    reload_timer_.disconnect();
    if (reload_seconds_ > 0) {
        reload_timer_ = Glib::signal_timeout().connect_seconds(
            sigc::mem_fun(*this, &BrowserTab::on_reload_timer), static_cast<unsigned>(reload_seconds_));
    }
}

bool BrowserTab::on_reload_timer() {
    if (reload_seconds_ == 0) return false;
    view_.reload(false);
    return true;
}

std::vector<TravelLogEntry> BrowserTab::back_history() const {
    std::vector<TravelLogEntry> history = carried_back_;
    std::vector<TravelLogEntry> recent = view_.back_list();  // nearest first
    history.insert(history.end(), recent.rbegin(), recent.rend());
    return history;
}

TabSession BrowserTab::session(bool with_history) const {
    TabSession session;
    session.address = view_.location();
    session.navigation_lock = navigation_lock_;
    session.reload_seconds = reload_seconds_;
    if (with_history) session.travel_log = back_history();
    return session;
}

bool BrowserTab::on_before_navigate(const std::string& address) {
    // A locked tab keeps its page: navigations started from it open new tabs.
    if (!navigation_lock_ || view_.location().empty()) return false;
    if (address == view_.location()) return false;  // reloads stay
    host_.open_in_new_tab(address);
    return true;
}

PageView* BrowserTab::on_new_window() {
    if (host_.block_popups()) {
        const std::int64_t now_ms = g_get_monotonic_time() / 1000;
        const std::int64_t last = view_.last_left_release_ms();
        if (last == 0 || now_ms - last > kPopupClickWindowMs) return nullptr;
    }
    BrowserTab* tab = host_.new_tab_for_window(*this);
    return tab != nullptr ? &tab->view() : nullptr;
}

}  // namespace pelko
