/*
 * A drawing area split into equal cells. Each cell is painted by the panel's painter under a clip
 * to that cell, the current cell gets a one-pixel black frame, and a left-button release emits the
 * clicked column and row. Cell sizes come from the allocated size rather than the requested cell
 * size, so the cells stretch with the widget.
 */
#include "layer/ui/CellGrid.h"

#include "layer/edit/PanelValues.h"

namespace layer {

CellGrid::CellGrid(int columns, int rows, int cell_width, int cell_height) : columns_(columns), rows_(rows) {
    set_size_request(columns * cell_width, rows * cell_height);
    add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
}

void CellGrid::set_current(int column, int row) {
    current_column_ = column;
    current_row_ = row;
    queue_draw();
}

bool CellGrid::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
    // A 120-pixel-wide grid of 4 columns gives cells 30 wide.
    const double w = static_cast<double>(get_allocated_width()) / columns_;
    const double h = static_cast<double>(get_allocated_height()) / rows_;
    for (int row = 0; row < rows_; ++row)
        for (int column = 0; column < columns_; ++column) {
            cr->save();
            cr->rectangle(column * w, row * h, w, h);
            cr->clip();
            if (painter_) painter_(cr, column, row, column * w, row * h, w, h);
            cr->restore();
        }
    if (current_column_ >= 0 && current_row_ >= 0) {
        cr->set_source_rgb(0, 0, 0);
        cr->set_line_width(1);
        // The half-pixel offset puts the 1-pixel line on whole pixels, and w − 1 keeps the frame
        // inside its cell.
        cr->rectangle(current_column_ * w + 0.5, current_row_ * h + 0.5, w - 1, h - 1);
        cr->stroke();
    }
    return true;
}

bool CellGrid::on_button_release_event(GdkEventButton* event) {
    if (event->button != 1) return false;
    // cell_at turns a pixel position into a clamped cell index.
    picked_.emit(cell_at(static_cast<int>(event->x), get_allocated_width(), columns_),
                 cell_at(static_cast<int>(event->y), get_allocated_height(), rows_));
    return true;
}

}  // namespace layer
