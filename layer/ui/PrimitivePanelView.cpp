/*
 * Builds the option panel for primitive memos: colour pickers for the border and background, an
 * opacity picker, a grid of border widths and a row of shape icons. Each control writes its choice
 * straight into the panel's values and then calls repaint_and_apply, which redraws the previews
 * that depend on those values and notifies the panel through Changed.
 */
#include "layer/ui/PrimitivePanelView.h"

#include "layer/edit/PanelValues.h"
#include "layer/ui/PanelPainting.h"

namespace layer {

namespace {

constexpr ShapeIcon kShapes[] = {ShapeIcon::Rectangle, ShapeIcon::Ellipse, ShapeIcon::RoundedRectangle,
                                 ShapeIcon::ClosingBrace, ShapeIcon::OpeningBrace};

}  // namespace

PrimitivePanelView::PrimitivePanelView(PrimitivePropertyPanel& panel)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4),
      panel_(panel),
      border_(panel.values.line_color),
      background_(panel.values.fill_color),
      transparency_(panel.values.opacity, [this] { return panel_.values.fill_color; }),
      width_(4, 2, 28, 20),
      shape_(5, 1, 22, 22) {
    set_border_width(4);
    pack_start(*panel_label("ふちの色"), Gtk::PACK_SHRINK);
    pack_start(border_, Gtk::PACK_SHRINK);
    pack_start(*panel_label("背景色"), Gtk::PACK_SHRINK);
    pack_start(background_, Gtk::PACK_SHRINK);
    pack_start(*panel_label("透明度"), Gtk::PACK_SHRINK);
    pack_start(transparency_, Gtk::PACK_SHRINK);
    pack_start(*panel_label("ふちの太さ"), Gtk::PACK_SHRINK);
    pack_start(width_, Gtk::PACK_SHRINK);
    pack_start(shape_, Gtk::PACK_SHRINK);

    width_.set_painter([](const Cairo::RefPtr<Cairo::Context>& cr, int column, int row, double x, double y, double w,
                          double h) {
        cr->set_source_rgb(1, 1, 1);
        cr->rectangle(x, y, w, h);
        cr->fill();
        cr->set_source_rgb(0, 0, 0);
        cr->arc(x + w / 2, y + h / 2, border_width_at_cell(column, row) / 2.0, 0, 2 * M_PI);
        cr->fill();
    });
    // Widths outside 1 to 8 are clamped first; width 6 gives index 5, which is column 1 of row 1,
    // four widths to a row.
    const int width_index = std::clamp(panel.values.width, 1, 8) - 1;
    width_.set_current(width_index % 4, width_index / 4);
    shape_.set_painter([this](const Cairo::RefPtr<Cairo::Context>& cr, int column, int, double x, double y, double w,
                              double h) {
        // Each icon uses the current border and fill colours, so the row previews the memo as it
        // would look.
        paint_shape_icon(cr, kShapes[column], x, y, w, h, panel_.values.line_color, &panel_.values.fill_color);
    });
    // Capping at 4 keeps a stored shape index within the five entries of kShapes.
    shape_.set_current(static_cast<int>(std::min<std::uint32_t>(panel.values.shape, 4)), 0);

    border_.signal_chosen().connect([this](memo::Color colour) {
        panel_.values.line_color = colour;
        repaint_and_apply();
    });
    background_.signal_chosen().connect([this](memo::Color colour) {
        panel_.values.fill_color = colour;
        repaint_and_apply();
    });
    transparency_.signal_chosen().connect([this](std::uint8_t opacity) {
        panel_.values.opacity = opacity;
        repaint_and_apply();
    });
    width_.signal_picked().connect([this](int column, int row) {
        // The stored width comes from the cell itself, not from the index arithmetic used to set
        // the initial selection.
        panel_.values.width = border_width_at_cell(column, row);
        width_.set_current(column, row);
        repaint_and_apply();
    });
    shape_.signal_picked().connect([this](int column, int) {
        panel_.values.shape = static_cast<std::uint32_t>(column);
        shape_.set_current(column, 0);
        repaint_and_apply();
    });
    show_all_children();
}

void PrimitivePanelView::repaint_and_apply() {
    transparency_.queue_draw();
    // The width grid is not redrawn because its painter uses fixed black and white rather than the
    // panel's colours.
    shape_.queue_draw();
    panel_.Changed();
}

}  // namespace layer
