#pragma once

#include <gtkmm.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "browser/settings/TabSession.h"
#include "browser/ui/PageView.h"
#include "browser/ui/TabHost.h"

namespace pelko {

// One tab: a page view with the tab's own state (navigation lock, automatic reload, the
// back history carried over from an earlier run). The widget is managed by the notebook
// that shows it. User-interface thread only.
class BrowserTab : public Gtk::Box {
public:
    // A new window request comes 50 ms after a click at most, or it is a popup.
    static constexpr std::int64_t kPopupClickWindowMs = 50;

    // `related` is the view of the tab whose page asked for this one as a new window.
    BrowserTab(WebEngine& engine, TabHost& host, PageView* related);
    ~BrowserTab() override;

    PageView& view() { return view_; }
    const PageView& view() const { return view_; }

    // Loads an address (Shift_JIS); a locked tab opens it in a new tab instead.
    void navigate(const std::string& address);
    // Back within this run's history, then through the history carried from the last run.
    void go_back();

    bool navigation_lock() const { return navigation_lock_; }
    void set_navigation_lock(bool locked) { navigation_lock_ = locked; }
    std::int32_t reload_interval() const { return reload_seconds_; }
    // Reloads every `seconds` (0 stops; negative counts as 0).
    void set_reload_interval(std::int32_t seconds);

    // Back history of an earlier run: the engine cannot take entries it did not visit, so
    // the tab keeps them and offers them behind its own back list.
    void set_carried_back_history(std::vector<TravelLogEntry> entries) { carried_back_ = std::move(entries); }
    // The whole back history, oldest first as the settings file keeps it.
    std::vector<TravelLogEntry> back_history() const;
    // What the settings file keeps of this tab; `with_history` adds the back history.
    TabSession session(bool with_history) const;

    BrowserTab* opener() const { return opener_; }
    void set_opener(BrowserTab* opener) { opener_ = opener; }

private:
    bool on_before_navigate(const std::string& address);
    PageView* on_new_window();
    bool on_reload_timer();

    TabHost& host_;
    PageView view_;
    bool navigation_lock_ = false;
    std::int32_t reload_seconds_ = 0;
    sigc::connection reload_timer_;
    std::vector<TravelLogEntry> carried_back_;  // oldest first
    BrowserTab* opener_ = nullptr;
};

}  // namespace pelko
