/*
 * Small drawing and layout helpers for the option panels: captions and drop-downs sized to a
 * narrow panel, a colour swatch over a checkerboard, and outline icons of the memo shapes. Colours
 * arrive as memo::Color integers with red in the low byte, and set_source_colour is the one place
 * that unpacks them. Every painter brackets its work in save/restore, so callers get their clip,
 * line width and transform back unchanged.
 */
#include "layer/ui/PanelPainting.h"

#include <cmath>

namespace layer {

Gtk::Label* panel_label(const char* text) {
    auto* label = Gtk::make_managed<Gtk::Label>(text);
    label->set_xalign(0.0f);
    label->set_line_wrap(true);
    // Wrapping at about ten characters keeps a long caption from widening the panel.
    label->set_max_width_chars(10);
    return label;
}

void fit_to_panel(Gtk::ComboBox& combo) {
    for (Gtk::CellRenderer* cell : combo.get_cells())
        if (auto* text = dynamic_cast<Gtk::CellRendererText*>(cell)) {
            text->property_ellipsize() = Pango::ELLIPSIZE_END;
            // A natural width of one character lets the cell shrink to whatever the combo is
            // given, with the ellipsis showing the cut.
            text->property_width_chars() = 1;
        }
    combo.set_size_request(100, -1);
    combo.set_hexpand(false);
}

void set_source_colour(const Cairo::RefPtr<Cairo::Context>& cr, memo::Color colour) {
    // Red is the low byte, so 0x0000FF gives rgb(1, 0, 0).
    cr->set_source_rgb((colour & 0xFF) / 255.0, (colour >> 8 & 0xFF) / 255.0, (colour >> 16 & 0xFF) / 255.0);
}

void paint_transparency(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, double w, double h,
                        memo::Color colour, std::uint8_t opacity) {
    constexpr double kSquare = 6;
    cr->save();
    cr->rectangle(x, y, w, h);
    // The clip trims the last row and column of squares, which the loops start while any part
    // still lies inside the rectangle.
    cr->clip();
    // For h = 10 the rows start at 0 and 6; a third at 12 is not begun.
    for (int row = 0; row * kSquare < h; ++row)
        for (int column = 0; column * kSquare < w; ++column) {
            set_source_colour(cr, (row + column) % 2 == 0 ? 0x808080 : 0xFFFFFF);
            cr->rectangle(x + column * kSquare, y + row * kSquare, kSquare, kSquare);
            cr->fill();
        }
    cr->set_source_rgba((colour & 0xFF) / 255.0, (colour >> 8 & 0xFF) / 255.0, (colour >> 16 & 0xFF) / 255.0,
                        opacity / 255.0);
    cr->rectangle(x, y, w, h);
    cr->fill();
    cr->restore();
}

namespace {

void rounded(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, double w, double h, double r) {
    // Without a new sub-path, the first arc would be joined by a line from the current point.
    cr->begin_new_sub_path();
    cr->arc(x + w - r, y + r, r, -M_PI / 2, 0);
    cr->arc(x + w - r, y + h - r, r, 0, M_PI / 2);
    cr->arc(x + r, y + h - r, r, M_PI / 2, M_PI);
    cr->arc(x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cr->close_path();
}

}  // namespace

void paint_shape_icon(const Cairo::RefPtr<Cairo::Context>& cr, ShapeIcon shape, double x, double y, double w,
                      double h, memo::Color line, const memo::Color* fill) {
    const double m = 3;
    // A 22-pixel cell leaves a 16-pixel shape after the 3-pixel margin on each side.
    x += m, y += m, w -= 2 * m, h -= 2 * m;
    cr->save();
    cr->set_line_width(1.5);
    switch (shape) {
        case ShapeIcon::Rectangle:
            cr->rectangle(x, y, w, h);
            break;
        case ShapeIcon::Ellipse:
            cr->save();
            cr->translate(x + w / 2, y + h / 2);
            cr->scale(w / 2, h / 2);
            cr->arc(0, 0, 1, 0, 2 * M_PI);
            // The path keeps the ellipse, but restoring the scale before the stroke keeps the 1.5
            // line width even instead of stretched.
            cr->restore();
            break;
        case ShapeIcon::RoundedRectangle:
        case ShapeIcon::RoundedBox:
            rounded(cr, x, y, w, h, std::min(w, h) / 4);
            break;
        case ShapeIcon::Balloon:
            // The body takes the top 70 % of the height and the tail below it is open lines; a
            // fill closes them, so the tail is filled too.
            rounded(cr, x, y, w, h * 0.7, std::min(w, h) / 5);
            cr->move_to(x + w * 0.3, y + h * 0.7);
            cr->line_to(x + w * 0.2, y + h);
            cr->line_to(x + w * 0.5, y + h * 0.7);
            break;
        case ShapeIcon::ClosingBrace:
        case ShapeIcon::OpeningBrace: {
            const bool closing = shape == ShapeIcon::ClosingBrace;
            const double left = closing ? x + w * 0.3 : x + w * 0.7;
            const double tip = closing ? x + w * 0.7 : x + w * 0.3;
            cr->move_to(left, y);
            cr->curve_to(x + w / 2, y, x + w / 2, y + h / 2, tip, y + h / 2);
            cr->curve_to(x + w / 2, y + h / 2, x + w / 2, y + h, left, y + h);
            // A brace is an open curve, so it is stroked only, whatever fill was passed.
            fill = nullptr;
            break;
        }
    }
    if (fill != nullptr) {
        set_source_colour(cr, *fill);
        cr->fill_preserve();
    }
    set_source_colour(cr, line);
    cr->stroke();
    cr->restore();
}

}  // namespace layer
