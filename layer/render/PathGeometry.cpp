/*
 * Builds cairo paths cut to a window around the clip, so coordinates from huge pages never reach
 * cairo's fixed-point range. safe_window gives that window. Segments are cut parametrically, and
 * rectangles and polygons by intersection with the window. Ellipses are refused outright when any
 * edge is too far out. Each path function only appends to the current path of `cr` and never fills
 * or strokes, so the caller chooses the operation and starts a new path itself when needed.
 */
#include "layer/render/PathGeometry.h"

#include <cmath>
#include <numbers>

namespace layer {

Box safe_window(const Box& clip, std::int64_t margin) { return clip.inflate(margin); }

// The bounds are exclusive: a coordinate equal to plus or minus kSafeCoordinate is rejected.
bool within_safe_range(const Box& d) {
    auto ok = [](std::int64_t v) { return v > -kSafeCoordinate && v < kSafeCoordinate; };
    return ok(d.left) && ok(d.top) && ok(d.right) && ok(d.bottom);
}

bool clip_segment(PointD& a, PointD& b, const Box& window) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    // t0 and t1 are the fractions of a-b still inside, and each window side narrows them. Example:
    // a = (-10, 0), b = (10, 0), window left 0, right 5. The left side gives t = 10 / 20 = 0.5
    // into t0. The right side gives t = 15 / 20 = 0.75 into t1. The result is a = (0, 0), b = (5,
    // 0).
    double t0 = 0.0, t1 = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - static_cast<double>(window.left), static_cast<double>(window.right) - a.x,
                         a.y - static_cast<double>(window.top), static_cast<double>(window.bottom) - a.y};
    for (int i = 0; i < 4; ++i) {
        // A segment parallel to this side lies wholly outside it when q is negative; otherwise
        // this side cannot cut it.
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0) {
            if (t > t1) return false;
            if (t > t0) t0 = t;
        } else {
            if (t < t0) return false;
            if (t < t1) t1 = t;
        }
    }
    // Both new ends are derived from the original start, so b must be computed before a is
    // overwritten.
    const PointD start = a;
    if (t1 < 1.0) b = PointD{start.x + t1 * dx, start.y + t1 * dy};
    if (t0 > 0.0) a = PointD{start.x + t0 * dx, start.y + t0 * dy};
    return true;
}

void rect_path(cairo_t* cr, const Box& box, const Box& window) {
    const Box r = box.intersect(window);
    if (r.empty()) return;
    cairo_rectangle(cr, static_cast<double>(r.left), static_cast<double>(r.top), static_cast<double>(r.width()),
                    static_cast<double>(r.height()));
}

void rounded_rect_path(cairo_t* cr, const Box& box, double radius, const Box& window) {
    const Box r = box.intersect(window);
    if (r.empty()) return;
    const double l = static_cast<double>(r.left), t = static_cast<double>(r.top);
    const double rt = static_cast<double>(r.right), b = static_cast<double>(r.bottom);
    // The radius is limited to half of each side of the cut box, so the arcs of opposite corners
    // never overlap.
    radius = std::min({radius, (rt - l) / 2, (b - t) / 2});
    // A corner keeps its rounding only when neither of its edges was cut.
    const bool cut_l = r.left != box.left, cut_t = r.top != box.top;
    const bool cut_r = r.right != box.right, cut_b = r.bottom != box.bottom;
    constexpr double kQuarter = std::numbers::pi / 2;
    // The corners are traced from top right through bottom right, bottom left and top left. A cut
    // corner becomes a sharp vertex at the box corner, and each arc is joined to the previous
    // point by a straight edge.
    cairo_new_sub_path(cr);
    if (cut_t || cut_r) cairo_line_to(cr, rt, t);
    else cairo_arc(cr, rt - radius, t + radius, radius, -kQuarter, 0);
    if (cut_b || cut_r) cairo_line_to(cr, rt, b);
    else cairo_arc(cr, rt - radius, b - radius, radius, 0, kQuarter);
    if (cut_b || cut_l) cairo_line_to(cr, l, b);
    else cairo_arc(cr, l + radius, b - radius, radius, kQuarter, 2 * kQuarter);
    if (cut_t || cut_l) cairo_line_to(cr, l, t);
    else cairo_arc(cr, l + radius, t + radius, radius, 2 * kQuarter, 3 * kQuarter);
    cairo_close_path(cr);
}

bool ellipse_path(cairo_t* cr, double left, double top, double right, double bottom) {
    auto ok = [](double v) { return std::fabs(v) < kSafeCoordinate; };
    if (!ok(left) || !ok(top) || !ok(right) || !ok(bottom)) return false;
    const double rx = (right - left) / 2, ry = (bottom - top) / 2;
    // A box with zero or inverted width or height yields no path.
    if (rx <= 0 || ry <= 0) return false;
    // The unit circle is scaled to the radii. Save and restore return the caller's matrix, while
    // the path keeps its device coordinates.
    cairo_save(cr);
    cairo_translate(cr, left + rx, top + ry);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
    cairo_close_path(cr);
    cairo_restore(cr);
    return true;
}

void polygon_path(cairo_t* cr, std::vector<PointD> points, const Box& window) {
    const double edges[4] = {static_cast<double>(window.left), static_cast<double>(window.top),
                             static_cast<double>(window.right), static_cast<double>(window.bottom)};
    // One pass is made per window side, in the order left, top, right, bottom, each keeping the
    // inside part of the polygon. The loop stops early once a pass leaves nothing.
    for (int side = 0; side < 4 && !points.empty(); ++side) {
        auto inside = [&](const PointD& p) {
            switch (side) {
            case 0: return p.x >= edges[0];
            case 1: return p.y >= edges[1];
            case 2: return p.x <= edges[2];
            default: return p.y <= edges[3];
            }
        };
        auto cross = [&](const PointD& a, const PointD& b) {
            const bool vertical = side == 0 || side == 2;
            const double edge = edges[side];
            // cross is called only for an edge whose ends lie on opposite sides, so the
            // denominator is never zero.
            const double t = vertical ? (edge - a.x) / (b.x - a.x) : (edge - a.y) / (b.y - a.y);
            return PointD{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
        };
        std::vector<PointD> kept;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const PointD& cur = points[i];
            // For i = 0, prev wraps to the last point, which closes the polygon.
            const PointD& prev = points[(i + points.size() - 1) % points.size()];
            if (inside(cur)) {
                if (!inside(prev)) kept.push_back(cross(prev, cur));
                kept.push_back(cur);
            } else if (inside(prev)) {
                kept.push_back(cross(prev, cur));
            }
        }
        points.swap(kept);
    }
    // Fewer than three points left after cutting enclose no area, so no path is added.
    if (points.size() < 3) return;
    cairo_move_to(cr, points[0].x, points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].x, points[i].y);
    cairo_close_path(cr);
}

}  // namespace layer
