#pragma once

#include <gtkmm.h>

#include <string>

namespace pelko {

// The main window's status bar: the message pane (the hovered link, texts of the program),
// the offline mark (shown only while working offline), then three panes the share code
// fills: the share state, the buffering state and the page width. A click on the share or page-width pane is reported. User-interface thread only.
class StatusBar : public Gtk::Box {
public:
    enum class Pane { Share, Buffering, PageWidth };

    StatusBar();

    void set_message(const std::string& text);  // UTF-8, shown whole
    std::string message() const { return message_.get_text(); }
    void set_pane_text(Pane pane, const std::string& text);
    std::string pane_text(Pane pane) { return label_of(pane).get_text(); }
    sigc::signal<void(Pane)>& signal_pane_clicked() { return pane_clicked_; }
    // Shows or hides the offline mark.
    void set_offline(bool offline);
    bool shows_offline() const { return offline_.get_visible(); }

private:
    Gtk::Label& label_of(Pane pane);

    Gtk::Label message_;
    Gtk::Label offline_;
    Gtk::EventBox share_box_;
    Gtk::Label share_;
    Gtk::Label buffering_;
    Gtk::EventBox width_box_;
    Gtk::Label width_;
    sigc::signal<void(Pane)> pane_clicked_;
};

}  // namespace pelko
