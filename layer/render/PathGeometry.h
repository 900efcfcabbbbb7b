#pragma once

#include <cairo.h>

#include <vector>

#include "layer/render/Box.h"

namespace layer {

// Geometry handed to cairo must stay small: its paths are 24.8 fixed point, so a device
// coordinate past about 8 million pixels wraps around. Page sizes from files reach 2^31,
// so everything is cut to a window around the clip first, in double precision.
inline constexpr double kSafeCoordinate = 1 << 22;

struct PointD {
    double x = 0;
    double y = 0;
};

// The clip grown by `margin`, the window outside which nothing needs to be drawn exactly.
Box safe_window(const Box& clip, std::int64_t margin);
// True when every coordinate of the box can go to cairo as it is.
bool within_safe_range(const Box& device);

// Cuts the segment a-b to the window (Liang-Barsky). False when nothing of it is inside.
bool clip_segment(PointD& a, PointD& b, const Box& window);

// Appends the rectangle (right/bottom exclusive, in pixel edges) cut to the window.
void rect_path(cairo_t* cr, const Box& box, const Box& window);
// A rectangle with round corners of the given radius (a 10 x 10 corner ellipse is radius 5).
// A box beyond the window is cut to it; corners that were cut off stay square, which is
// invisible since they lie outside the window.
void rounded_rect_path(cairo_t* cr, const Box& box, double radius, const Box& window);
// The ellipse inscribed in the box. False (no path) when the box is too large for cairo.
bool ellipse_path(cairo_t* cr, double left, double top, double right, double bottom);
// A closed polygon cut to the window (Sutherland-Hodgman); nothing when it lies outside.
void polygon_path(cairo_t* cr, std::vector<PointD> points, const Box& window);

}  // namespace layer
