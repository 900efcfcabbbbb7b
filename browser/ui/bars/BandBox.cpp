/*
 * Builds the window's band rows from a saved layout and reports the live layout back. The
 * constructor records the four band widgets by name and applies an empty layout. apply_layout
 * tears down the old row boxes, orders the bands with arrange_bands, and packs each row into a
 * fresh horizontal box. layout() copies arranged_ and overlays the widths the bands now have, so
 * user resizing is what gets saved. A right press on the box pops up the bar menu.
 */
#include "browser/ui/bars/BandBox.h"

#include <array>

#include "browser/app/BandArrangement.h"

namespace pelko {

namespace {

// These must be the same keys as in widgets_: widgets_.at throws on any name arrange_bands returns
// that is not among them.
const std::array<std::string, 4> kNames = {BandBox::kMenuBar, BandBox::kNaviBar, BandBox::kAddressBar,
                                           BandBox::kLinkBar};

}  // namespace

BandBox::BandBox(Gtk::Widget& menu_bar, Gtk::Widget& navi_bar, Gtk::Widget& address_bar, Gtk::Widget& link_bar,
                 Gtk::Widget& busy, const Glib::RefPtr<Gio::MenuModel>& bar_menu)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), busy_(busy), bar_menu_(bar_menu) {
    widgets_ = {{kMenuBar, &menu_bar}, {kNaviBar, &navi_bar}, {kAddressBar, &address_bar}, {kLinkBar, &link_bar}};
    add_events(Gdk::BUTTON_PRESS_MASK);
    // The false argument runs the handler before the box's own default handler.
    signal_button_press_event().connect(sigc::mem_fun(*this, &BandBox::on_button_press), false);
    bar_menu_.attach_to_widget(*this);
    // With an empty saved layout, arrange_bands chooses the order, so rows exist from construction
    // on.
    apply_layout({});
}

void BandBox::apply_layout(const BandLayout& saved) {
    // Take the bands out of the old rows before the rows go.
    for (Gtk::Widget* row : get_children()) {
        if (auto* box = dynamic_cast<Gtk::Box*>(row))
            for (Gtk::Widget* band : box->get_children()) box->remove(*band);
        remove(*row);
        delete row;
    }
    arranged_ = arrange_bands(saved, kNames);
    bool first_row = true;
    for (const BandLayout& row : band_rows(arranged_)) {
        auto* line = new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 0);
        for (std::size_t i = 0; i < row.size(); ++i) {
            Gtk::Widget& band = *widgets_.at(row[i].name);
            const bool last = i + 1 == row.size();
            // A band keeps its saved width; the last of a row takes what is left.
            band.set_size_request(last || row[i].cx <= 0 ? -1 : row[i].cx, -1);
            line->pack_start(band, last ? Gtk::PACK_EXPAND_WIDGET : Gtk::PACK_SHRINK);
        }
        // Only the first row gets the busy indicator, at its right end with 6 pixels of padding.
        if (first_row) line->pack_end(busy_, Gtk::PACK_SHRINK, 6);
        first_row = false;
        pack_start(*line, Gtk::PACK_SHRINK);
        line->show();
    }
}

BandLayout BandBox::layout() const {
    BandLayout bands = arranged_;
    for (BandInfo& band : bands) {
        const Gtk::Widget& widget = *widgets_.at(band.name);
        // Hidden bands, and bands with a width of 1 or less (not yet allocated), keep the width
        // from the arranged layout.
        if (widget.get_visible() && widget.get_allocated_width() > 1) band.cx = widget.get_allocated_width();
    }
    return bands;
}

void BandBox::set_band_visible(const std::string& name, bool visible) {
    auto found = widgets_.find(name);
    if (found != widgets_.end()) found->second->set_visible(visible);
}

bool BandBox::band_visible(const std::string& name) const {
    auto found = widgets_.find(name);
    return found != widgets_.end() && found->second->get_visible();
}

bool BandBox::on_button_press(GdkEventButton* event) {
    // Only a single press of button 3 opens the menu; double presses and other buttons pass on.
    if (event->type != GDK_BUTTON_PRESS || event->button != 3) return false;
    bar_menu_.popup_at_pointer(reinterpret_cast<GdkEvent*>(event));
    return true;
}

}  // namespace pelko
