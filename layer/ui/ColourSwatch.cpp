/*
 * Paints its whole area with the colour. A left-button release opens a palette popup of
 * kPaletteSize × kPaletteSize cells near the pointer, and a picked cell sets the colour and emits
 * chosen_. The popup's callback holds a weak_ptr to alive_, which expires when the swatch is
 * destroyed, so a pick that arrives after the swatch is gone is dropped.
 */
#include "layer/ui/ColourSwatch.h"

#include "layer/edit/PanelValues.h"
#include "layer/ui/PanelPainting.h"
#include "layer/ui/ValuePopup.h"

namespace layer {

namespace {

constexpr int kPaletteCell = 12;
// The palette opens this far left of the pointer.
constexpr int kPaletteOffset = 72;

}  // namespace

ColourSwatch::ColourSwatch(memo::Color colour) : colour_(colour) {
    set_size_request(40, 18);
    add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
}

void ColourSwatch::set_colour(memo::Color colour) {
    colour_ = colour;
    queue_draw();
}

bool ColourSwatch::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
    set_source_colour(cr, colour_);
    cr->paint();
    return true;
}

bool ColourSwatch::on_button_release_event(GdkEventButton* event) {
    if (event->button != 1) return false;
    std::weak_ptr<bool> alive = alive_;
    // Root coordinates, shifted kPaletteOffset to the left, place the palette relative to the
    // screen rather than to the swatch.
    ValuePopup::open(
        *this, static_cast<int>(event->x_root) - kPaletteOffset, static_cast<int>(event->y_root), kPaletteSize,
        kPaletteSize, kPaletteCell,
        [](const Cairo::RefPtr<Cairo::Context>& cr, int column, int row, double x, double y, double w, double h) {
            // Each palette cell is filled with the colour that palette_colour gives its column and
            // row.
            set_source_colour(cr, palette_colour(column, row));
            cr->rectangle(x, y, w, h);
            cr->fill();
        },
        [this, alive](std::optional<std::pair<int, int>> cell) {
            // The panel may have gone while the palette was open.
            if (!cell || alive.expired()) return;
            set_colour(palette_colour(cell->first, cell->second));
            chosen_.emit(colour_);
        });
    return true;
}

}  // namespace layer
