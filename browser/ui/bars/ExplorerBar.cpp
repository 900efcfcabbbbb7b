/*
 * Keeps the three panels as named children of a Gtk::Stack, keyed by the titles name_of returns,
 * which also fill the header label. The constructor fills each slot with an empty label and starts
 * on Favorites. set_panel swaps a widget into a slot, then re-shows current_ so the title and
 * visible child stay on the last panel shown. The close button only emits close_; hiding the bar
 * is left to whoever listens.
 */
#include "browser/ui/bars/ExplorerBar.h"

namespace pelko {

ExplorerBar::ExplorerBar() : Gtk::Box(Gtk::ORIENTATION_VERTICAL), header_(Gtk::ORIENTATION_HORIZONTAL) {
    title_.set_xalign(0.0f);
    header_.pack_start(title_, Gtk::PACK_EXPAND_WIDGET, 4);
    close_button_.set_image_from_icon_name("window-close-symbolic", Gtk::ICON_SIZE_MENU);
    close_button_.set_relief(Gtk::RELIEF_NONE);
    close_button_.set_tooltip_text("閉じる");
    close_button_.signal_clicked().connect([this] { close_.emit(); });
    header_.pack_end(close_button_, Gtk::PACK_SHRINK);
    pack_start(header_, Gtk::PACK_SHRINK);
    pack_start(stack_, Gtk::PACK_EXPAND_WIDGET);
    for (Panel panel : {Panel::Favorites, Panel::History, Panel::Memo}) {
        auto* placeholder = Gtk::make_managed<Gtk::Label>();
        placeholder->set_valign(Gtk::ALIGN_START);
        stack_.add(*placeholder, name_of(panel));
    }
    show_all_children();
    show_panel(Panel::Favorites);
}

const char* ExplorerBar::name_of(Panel panel) {
    switch (panel) {
        case Panel::Favorites:
            return "お気に入り";
        case Panel::History:
            return "履歴";
        case Panel::Memo:
            break;
    }
    return "メモ履歴";
}

void ExplorerBar::set_panel(Panel panel, Gtk::Widget& widget) {
    // The old child under that name is taken out first, since a stack child's name identifies one
    // child.
    if (Gtk::Widget* old = stack_.get_child_by_name(name_of(panel))) stack_.remove(*old);
    stack_.add(widget, name_of(panel));
    widget.show();
    // Re-showing current_ keeps the shown panel unchanged even when the swapped slot is a
    // different one.
    show_panel(current_);
}

Gtk::Widget* ExplorerBar::panel_widget(Panel panel) { return stack_.get_child_by_name(name_of(panel)); }

void ExplorerBar::show_panel(Panel panel) {
    current_ = panel;
    title_.set_text(name_of(panel));
    stack_.set_visible_child(name_of(panel));
}

}  // namespace pelko
