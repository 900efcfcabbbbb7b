/*
 * Two colour swatches, a 4 × 4 grid of pens and two arrow check boxes, each writing straight into
 * the tool's options. paint_cell draws every grid cell with the current pen and border colours, so
 * a colour change redraws the grid. Picking a cell sets the width and type through pen_at_cell,
 * and show_pen maps them back through cell_of_pen to move the frame.
 */
#include "layer/ui/FreehandPanelView.h"

#include "layer/edit/PanelValues.h"
#include "layer/ui/PanelPainting.h"

namespace layer {

FreehandPanelView::FreehandPanelView(FreehandOptions& options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4),
      options_(options),
      pen_(options.color),
      border_(options.border_color),
      grid_(4, 4, 28, 22),
      arrow_start_("始点に矢印"),
      arrow_end_("終点に矢印") {
    set_border_width(4);
    pack_start(*panel_label("ペンの色"), Gtk::PACK_SHRINK);
    pack_start(pen_, Gtk::PACK_SHRINK);
    pack_start(*panel_label("ふちの色"), Gtk::PACK_SHRINK);
    pack_start(border_, Gtk::PACK_SHRINK);
    pack_start(grid_, Gtk::PACK_SHRINK);
    // Set before the handlers are connected: loading the values is no edit.
    arrow_start_.set_active(options.arrow_start);
    arrow_end_.set_active(options.arrow_end);
    pack_start(arrow_start_, Gtk::PACK_SHRINK);
    pack_start(arrow_end_, Gtk::PACK_SHRINK);
    pack_start(*panel_label("左ドラッグで線を描きます。"), Gtk::PACK_SHRINK);
    pack_start(*panel_label("書いた線は右クリックで消去できます。"), Gtk::PACK_SHRINK);

    // The grid is a member of this view, so the bound painter cannot outlive it.
    grid_.set_painter(sigc::mem_fun(*this, &FreehandPanelView::paint_cell));
    // Frames the cell of the loaded width and type before the first draw.
    show_pen();
    pen_.signal_chosen().connect([this](memo::Color colour) {
        options_.color = colour;
        grid_.queue_draw();
    });
    border_.signal_chosen().connect([this](memo::Color colour) {
        options_.border_color = colour;
        grid_.queue_draw();
    });
    grid_.signal_picked().connect([this](int column, int row) {
        // The picked cell decides width and type together; the colours are kept.
        const PenChoice pen = pen_at_cell(column, row);
        options_.width = pen.width;
        options_.type = pen.type;
        show_pen();
    });
    arrow_start_.signal_toggled().connect([this] { options_.arrow_start = arrow_start_.get_active(); });
    arrow_end_.signal_toggled().connect([this] { options_.arrow_end = arrow_end_.get_active(); });
    show_all_children();
}

void FreehandPanelView::show_pen() {
    const auto [column, row] = cell_of_pen({options_.width, options_.type});
    grid_.set_current(column, row);
}

void FreehandPanelView::paint_cell(const Cairo::RefPtr<Cairo::Context>& cr, int column, int row, double x,
                                   double y, double w, double h) {
    // White first, because the cell is painted fresh on each draw.
    cr->set_source_rgb(1, 1, 1);
    cr->rectangle(x, y, w, h);
    cr->fill();
    const PenChoice pen = pen_at_cell(column, row);
    const double cx = x + w / 2;
    const double cy = y + h / 2;
    // A soft pen is shown as a ring of border colour: for width 6, a border disk of radius 4.5 is
    // filled first, then the pen disk of radius 3 on top.
    if (pen.type != 0) {
        // The soft pen: its border around the pen colour.
        set_source_colour(cr, options_.border_color);
        cr->arc(cx, cy, pen.width / 2.0 + 1.5, 0, 2 * M_PI);
        cr->fill();
    }
    set_source_colour(cr, options_.color);
    cr->arc(cx, cy, pen.width / 2.0, 0, 2 * M_PI);
    cr->fill();
}

}  // namespace layer
