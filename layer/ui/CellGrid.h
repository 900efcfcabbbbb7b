#pragma once

#include <gtkmm.h>

#include <functional>

namespace layer {

// A picture of `columns` × `rows` cells that the panel paints and the user clicks: the pen
// and border width grids, the shape icons. A click gives the cell under the pointer (each
// index clamped to the grid). UI thread only.
class CellGrid : public Gtk::DrawingArea {
public:
    // Paints one cell into the cell rectangle (x, y, w, h); `current` when it shows the
    // panel's value (the grid frames it).
    using CellPainter = std::function<void(const Cairo::RefPtr<Cairo::Context>&, int column, int row, double x,
                                           double y, double w, double h)>;

    CellGrid(int columns, int rows, int cell_width, int cell_height);

    void set_painter(CellPainter painter) { painter_ = std::move(painter); }
    // Which cell shows the current value ((-1, -1): none).
    void set_current(int column, int row);
    sigc::signal<void(int, int)>& signal_picked() { return picked_; }

protected:
    bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
    bool on_button_release_event(GdkEventButton* event) override;

private:
    int columns_;
    int rows_;
    int current_column_ = -1;
    int current_row_ = -1;
    CellPainter painter_;
    sigc::signal<void(int, int)> picked_;
};

}  // namespace layer
