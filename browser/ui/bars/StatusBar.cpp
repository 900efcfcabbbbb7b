/*
 * Lays out the status bar in one horizontal box: the message label takes the spare width, the
 * offline mark sits beside it, and three fixed-width panes follow behind vertical separators. The
 * share and page-width labels sit in event boxes, because a plain label receives no button
 * presses; a click there emits pane_clicked_ with that pane. The setters only change label texts
 * or the mark's visibility.
 */
#include "browser/ui/bars/StatusBar.h"

namespace pelko {

namespace {

// The other panes keep their widths; the message pane takes the rest.
constexpr int kPaneChars = 12;

void set_up_pane(Gtk::Label& label) {
    label.set_width_chars(kPaneChars);
    label.set_ellipsize(Pango::ELLIPSIZE_END);
    label.set_xalign(0.0f);
}

}  // namespace

StatusBar::StatusBar() : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 6) {
    set_border_width(2);
    message_.set_ellipsize(Pango::ELLIPSIZE_END);
    message_.set_xalign(0.0f);
    message_.set_single_line_mode(true);
    pack_start(message_, Gtk::PACK_EXPAND_WIDGET);
    // Beside the message, which links and the program's texts overwrite all the time.
    offline_.set_text("オフライン作業中");
    // Without this, show_all_children below would show the mark; it appears only through
    // set_offline.
    offline_.set_no_show_all(true);
    pack_start(offline_, Gtk::PACK_SHRINK);
    // Each pane asks for 12 characters, is left aligned and cuts longer text with an ellipsis.
    for (Gtk::Label* pane : {&share_, &buffering_, &width_}) set_up_pane(*pane);
    share_box_.add(share_);
    width_box_.add(width_);
    pack_start(*Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_VERTICAL), Gtk::PACK_SHRINK);
    pack_start(share_box_, Gtk::PACK_SHRINK);
    pack_start(*Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_VERTICAL), Gtk::PACK_SHRINK);
    pack_start(buffering_, Gtk::PACK_SHRINK);
    pack_start(*Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_VERTICAL), Gtk::PACK_SHRINK);
    pack_start(width_box_, Gtk::PACK_SHRINK);
    share_box_.signal_button_press_event().connect([this](GdkEventButton*) {
        pane_clicked_.emit(Pane::Share);
        // Returning true stops the press from being handled any further.
        return true;
    });
    width_box_.signal_button_press_event().connect([this](GdkEventButton*) {
        pane_clicked_.emit(Pane::PageWidth);
        return true;
    });
    show_all_children();
}

void StatusBar::set_offline(bool offline) { offline_.set_visible(offline); }

void StatusBar::set_message(const std::string& text) { message_.set_text(text); }

Gtk::Label& StatusBar::label_of(Pane pane) {
    switch (pane) {
        case Pane::Share:
            return share_;
        case Pane::Buffering:
            return buffering_;
        case Pane::PageWidth:
            // PageWidth leaves the switch and reaches the return after it, as any value outside
            // the enum would.
            break;
    }
    return width_;
}

void StatusBar::set_pane_text(Pane pane, const std::string& text) { label_of(pane).set_text(text); }

}  // namespace pelko
