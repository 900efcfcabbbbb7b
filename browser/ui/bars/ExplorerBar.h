#pragma once

#include <gtkmm.h>

namespace pelko {

// The explorer bar docked at the left: at most one of its three panels shows, under a title
// with a close button. The panels are slots: each starts as a placeholder until its owner
// puts its widget in with `set_panel`. User-interface thread only.
class ExplorerBar : public Gtk::Box {
public:
    enum class Panel { Favorites, History, Memo };

    ExplorerBar();

    // Puts a panel's widget in place of its placeholder. The caller keeps the widget, which
    // must outlive the bar or be taken out before it goes.
    void set_panel(Panel panel, Gtk::Widget& widget);
    Gtk::Widget* panel_widget(Panel panel);

    // Shows a panel, or none.
    void show_panel(Panel panel);
    Panel current() const { return current_; }

    // The close button was pressed.
    sigc::signal<void()>& signal_close() { return close_; }

private:
    static const char* name_of(Panel panel);

    Gtk::Box header_;
    Gtk::Label title_;
    Gtk::Button close_button_;
    Gtk::Stack stack_;
    Panel current_ = Panel::Favorites;
    sigc::signal<void()> close_;
};

}  // namespace pelko
