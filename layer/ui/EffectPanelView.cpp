/*
 * Builds a title, a combo box of the effect names and a 3 × 1 grid of area shape icons, all loaded
 * from the panel's values. Both handlers write back into panel.values and call Changed. loading_
 * stays true until the constructor ends, so a change signal fired while building is not taken as
 * an edit.
 */
#include "layer/ui/EffectPanelView.h"

#include "layer/edit/PanelValues.h"
#include "layer/ui/PanelPainting.h"

namespace layer {

namespace {

constexpr ShapeIcon kAreas[] = {ShapeIcon::Rectangle, ShapeIcon::Ellipse, ShapeIcon::RoundedRectangle};

}  // namespace

EffectPanelView::EffectPanelView(EffectPropertyPanel& panel)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4), panel_(panel), shape_(3, 1, 30, 26) {
    set_border_width(4);
    auto* title = Gtk::make_managed<Gtk::Label>("領域効果");
    title->set_xalign(0.0f);
    pack_start(*title, Gtk::PACK_SHRINK);
    for (const char* name : kEffectNames) operation_.append(name);
    fit_to_panel(operation_);
    // An out-of-range operation leaves the combo box with no active row; the handler ignores row
    // −1.
    if (panel.values.operation >= 0 && panel.values.operation < static_cast<int>(kEffectNames.size()))
        operation_.set_active(panel.values.operation);
    pack_start(operation_, Gtk::PACK_SHRINK);
    pack_start(shape_, Gtk::PACK_SHRINK);
    shape_.set_painter([](const Cairo::RefPtr<Cairo::Context>& cr, int column, int, double x, double y, double w,
                          double h) { paint_shape_icon(cr, kAreas[column], x, y, w, h, 0x000000, nullptr); });
    // The area is clamped to the three columns of kAreas: 5 shows column 2, and −1 shows column 0.
    shape_.set_current(std::clamp(panel.values.area, 0, 2), 0);

    operation_.signal_changed().connect([this] {
        const int row = operation_.get_active_row_number();
        if (loading_ || row < 0) return;
        panel_.values.operation = row;
        panel_.Changed();
    });
    shape_.signal_picked().connect([this](int column, int) {
        // The grid clamps its column, so it always indexes kAreas.
        panel_.values.area = column;
        shape_.set_current(column, 0);
        panel_.Changed();
    });
    show_all_children();
    loading_ = false;
}

}  // namespace layer
