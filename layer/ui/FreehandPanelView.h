#pragma once

#include <gtkmm.h>

#include "layer/edit/FreehandTool.h"
#include "layer/ui/CellGrid.h"
#include "layer/ui/ColourSwatch.h"

namespace layer {

// The freehand tool's panel: pen and border colour, the grid of pen widths and types, the
// arrow check boxes. Edits the tool's options at once (strokes have no panel of their own,
// so nothing else is bound). `options` must outlive the view. UI thread only.
class FreehandPanelView : public Gtk::Box {
public:
    explicit FreehandPanelView(FreehandOptions& options);

private:
    void paint_cell(const Cairo::RefPtr<Cairo::Context>& cr, int column, int row, double x, double y, double w,
                    double h);
    void show_pen();

    FreehandOptions& options_;
    ColourSwatch pen_;
    ColourSwatch border_;
    CellGrid grid_;
    Gtk::CheckButton arrow_start_;
    Gtk::CheckButton arrow_end_;
};

}  // namespace layer
