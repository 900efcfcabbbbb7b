#pragma once

#include <gtkmm.h>

#include <functional>
#include <vector>

#include "browser/ui/BrowserTab.h"

namespace pelko {

// The main window: for now a notebook with one page per tab. Closing it runs the
// application's closing sequence (the handler given here) instead of destroying it at
// once. User-interface thread only.
class MainWindow : public Gtk::ApplicationWindow {
public:
    explicit MainWindow(std::function<void()> close_requested);

    // Adds a tab (the notebook manages it) after the last one and makes it current.
    void add_tab(BrowserTab* tab);
    void remove_tab(BrowserTab* tab);
    // Closes every tab, the last first.
    void close_all_tabs();

    BrowserTab* active_tab() const;
    // The tabs in the order of the strip.
    std::vector<BrowserTab*> tabs() const;

    // Caption and label of a tab follow its page.
    void update_tab(BrowserTab& tab);

    // Another tab came to the front.
    sigc::signal<void()>& signal_tab_switched() { return tab_switched_; }

protected:
    bool on_delete_event(GdkEventAny* event) override;

private:
    void on_switch_page(Gtk::Widget* page, guint number);

    Gtk::Notebook notebook_;
    std::function<void()> close_requested_;
    sigc::signal<void()> tab_switched_;
};

}  // namespace pelko
