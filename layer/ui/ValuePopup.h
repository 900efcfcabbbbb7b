#pragma once

#include <gtkmm.h>

#include <functional>
#include <optional>

#include "layer/ui/CellGrid.h"

namespace layer {

// A borderless popup of cells that picks one value: the colour palette and the
// transparency strip. It takes the pointer at once; a left button release inside picks the
// cell under it, one outside cancels. `done` runs once, after the popup closed, with the
// picked cell or nullopt. The popup deletes itself. UI thread only.
class ValuePopup : public Gtk::Window {
public:
    using Done = std::function<void(std::optional<std::pair<int, int>>)>;

    // Opens the popup with its top-left at the screen point (x, y).
    static void open(Gtk::Widget& near, int x, int y, int columns, int rows, int cell_size,
                     CellGrid::CellPainter painter, Done done);

private:
    ValuePopup(int columns, int rows, int cell_size, CellGrid::CellPainter painter, Done done);
    bool on_release(GdkEventButton* event);
    void finish(std::optional<std::pair<int, int>> cell);

    int columns_;
    int rows_;
    CellGrid grid_;
    Done done_;
    bool finished_ = false;
};

}  // namespace layer
