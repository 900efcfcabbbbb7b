#pragma once

#include <gtkmm.h>

#include <cstdint>

#include "memo/Geometry.h"

namespace layer {

// Drawing helpers the option panels share.

// A left-aligned caption of a panel control (managed by its container).
Gtk::Label* panel_label(const char* text);
// Keeps a drop-down list as narrow as the panel: long entries are cut with an ellipsis.
void fit_to_panel(Gtk::ComboBox& combo);

// Sets a 0x00BBGGRR colour as the cairo source.
void set_source_colour(const Cairo::RefPtr<Cairo::Context>& cr, memo::Color colour);
// The 6 × 6 checkerboard of grey and white under transparencies, then `colour` at
// `opacity` over it.
void paint_transparency(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, double w, double h,
                        memo::Color colour, std::uint8_t opacity);

// The outlines of the shapes the panels offer, drawn into the rectangle with the current
// source (filled with `fill` first when given).
enum class ShapeIcon { Rectangle, Ellipse, RoundedRectangle, ClosingBrace, OpeningBrace, RoundedBox, Balloon };
void paint_shape_icon(const Cairo::RefPtr<Cairo::Context>& cr, ShapeIcon shape, double x, double y, double w,
                      double h, memo::Color line, const memo::Color* fill);

}  // namespace layer
