/*
 * A borderless popup shows a CellGrid and reports a single pick, or a cancel, through its Done
 * callback. open creates the popup, makes it transient for the caller's toplevel, shows it and
 * grabs every pointing device on the default seat. Picks come from the grid's picked signal or
 * from button releases routed here by the grab, and a broken or refused grab cancels. Every path
 * ends in finish, which runs once: it drops the grab, hides the window, schedules deletion on
 * idle, then calls Done.
 */
#include "layer/ui/ValuePopup.h"

#include "layer/edit/PanelValues.h"

namespace layer {

ValuePopup::ValuePopup(int columns, int rows, int cell_size, CellGrid::CellPainter painter, Done done)
    : Gtk::Window(Gtk::WINDOW_POPUP),
      columns_(columns),
      rows_(rows),
      grid_(columns, rows, cell_size, cell_size),
      done_(std::move(done)) {
    grid_.set_painter(std::move(painter));
    // A pick reported by the grid itself ends the popup with that column and row.
    grid_.signal_picked().connect([this](int column, int row) { finish(std::make_pair(column, row)); });
    add(grid_);
    add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
    // The false argument makes this handler run before the default one; returning true stops
    // further handling.
    signal_button_release_event().connect(sigc::mem_fun(*this, &ValuePopup::on_release), false);
    // Losing the grab to anything else counts as a cancel.
    signal_grab_broken_event().connect([this](GdkEventGrabBroken*) {
        finish(std::nullopt);
        return true;
    });
}

void ValuePopup::open(Gtk::Widget& near, int x, int y, int columns, int rows, int cell_size,
                      CellGrid::CellPainter painter, Done done) {
    // No caller keeps the pointer: the popup owns itself, and finish schedules its deletion.
    auto* popup = new ValuePopup(columns, rows, cell_size, std::move(painter), std::move(done));
    // When near's toplevel is not a Gtk::Window, the cast yields null and no transient parent is
    // set.
    if (auto* top = dynamic_cast<Gtk::Window*>(near.get_toplevel())) popup->set_transient_for(*top);
    popup->move(x, y);
    popup->show_all();
    // Every release goes to the popup, wherever the pointer is (over our other windows too),
    // until it closed.
    GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
    // The grab needs the GdkWindow that show_all has just realised. With owner_events FALSE, the
    // events come to this window.
    const GdkGrabStatus status =
        gdk_seat_grab(seat, popup->get_window()->gobj(), GDK_SEAT_CAPABILITY_ALL_POINTING, FALSE, nullptr, nullptr,
                      nullptr, nullptr);
    // A refused grab cancels at once, so Done still runs exactly once and the popup still deletes
    // itself.
    if (status != GDK_GRAB_SUCCESS) popup->finish(std::nullopt);
}

bool ValuePopup::on_release(GdkEventButton* event) {
    // Releases of other buttons are swallowed and leave the popup open.
    if (event->button != 1) return true;
    const int width = grid_.get_allocated_width();
    const int height = grid_.get_allocated_height();
    // The grab reports releases outside the popup too: place them by screen position.
    int origin_x = 0;
    int origin_y = 0;
    get_window()->get_origin(origin_x, origin_y);
    // Example: with the window origin at (100, 200), a release at root (130, 215) gives (30, 15).
    const int x = static_cast<int>(event->x_root) - origin_x;
    const int y = static_cast<int>(event->y_root) - origin_y;
    if (x < 0 || y < 0 || x >= width || y >= height) {
        finish(std::nullopt);
        return true;
    }
    // Each coordinate becomes a column or row index from the grid's allocated size.
    finish(std::make_pair(cell_at(x, width, columns_), cell_at(y, height, rows_)));
    return true;
}

void ValuePopup::finish(std::optional<std::pair<int, int>> cell) {
    // A grid pick and a release, or a release and a broken grab, can both arrive; only the first
    // counts.
    if (finished_) return;
    finished_ = true;
    gdk_seat_ungrab(gdk_display_get_default_seat(gdk_display_get_default()));
    hide();
    // Moved to a local because done_ dies with the object, and the callback should run after hide.
    Done done = std::move(done_);
    // The popup goes once the event that closed it is handled.
    Glib::signal_idle().connect_once([this] { delete this; });
    if (done) done(cell);
}

}  // namespace layer
