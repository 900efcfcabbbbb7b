/*
 * Paints the current opacity over the background colour supplied by the owner. On release of the
 * left button it opens a one-row popup of transparency cells, and a picked cell sets the new
 * value.
 */
#include "layer/ui/TransparencyBox.h"

#include "layer/edit/PanelValues.h"
#include "layer/ui/PanelPainting.h"
#include "layer/ui/ValuePopup.h"

namespace layer {

TransparencyBox::TransparencyBox(std::uint8_t opacity, std::function<memo::Color()> background)
    : opacity_(opacity), background_(std::move(background)) {
    set_size_request(40, 18);
    add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
}

void TransparencyBox::set_opacity(std::uint8_t opacity) {
    opacity_ = opacity;
    queue_draw();
}

bool TransparencyBox::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
    paint_transparency(cr, 0, 0, get_allocated_width(), get_allocated_height(), background_(), opacity_);
    return true;
}

bool TransparencyBox::on_button_release_event(GdkEventButton* event) {
    if (event->button != 1) return false;
    // The popup may answer after this box is gone; the weak pointer expires with `alive_` and
    // turns that answer into a no-op.
    std::weak_ptr<bool> alive = alive_;
    // The preview colour is fixed when the popup opens.
    const memo::Color preview = background_();
    // The popup opens 72 pixels left of the pointer, level with it.
    ValuePopup::open(
        *this, static_cast<int>(event->x_root) - 72, static_cast<int>(event->y_root), kTransparencyCells, 1, 12,
        [preview](const Cairo::RefPtr<Cairo::Context>& cr, int column, int, double x, double y, double w, double h) {
            paint_transparency(cr, x, y, w, h, preview, transparency_value(column));
        },
        [this, alive](std::optional<std::pair<int, int>> cell) {
            if (!cell || alive.expired()) return;
            // The picked column maps to its opacity through transparency_value, and listeners then
            // hear the new value.
            set_opacity(transparency_value(cell->first));
            chosen_.emit(opacity_);
        });
    return true;
}

}  // namespace layer
