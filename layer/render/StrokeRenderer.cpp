/*
 * Paints stroke objects either as a cairo pen polyline or, for the outlined style, by stamping
 * cached soft brushes straight into the target's pixel buffer; both routes take their arrow wings
 * from arrow_head. draw_stroke clamps the width once and picks the route. The pen route gathers
 * the polyline and any arrow heads into one path and strokes it once. The soft route flushes
 * cairo, writes pixels directly, then marks the surface dirty.
 */
#include "layer/render/StrokeRenderer.h"

#include <algorithm>
#include <cmath>

#include "layer/render/Colors.h"
#include "layer/render/PaintBounds.h"
#include "layer/render/PathGeometry.h"
#include "layer/render/SoftBrush.h"

namespace layer {

namespace {

constexpr double kRadiansPerDegree = 0.017453292;
constexpr double kWingAngle = 20 * kRadiansPerDegree;

// Pen lines are centred on pixel centres, as a pixel-grid pen draws them.
PointD device_point(std::int64_t x, std::int64_t y, const PaintTarget& t) {
    return PointD{static_cast<double>(x + t.origin_x) + 0.5, static_cast<double>(y + t.origin_y) + 0.5};
}

// Appends the polyline a0-a1-...-an cut to the window; pieces that leave the window become
// separate sub-paths (their joins lie outside and are never seen).
void polyline_path(cairo_t* cr, const std::vector<PointD>& points, const Box& window) {
    // Lines that cairo can take as they are keep their exact geometry (and joins).
    const bool safe = std::all_of(points.begin(), points.end(), [](const PointD& p) {
        // If every point lies inside the safe range, the points go to cairo unclipped; otherwise
        // each segment is clipped on its own below.
        return std::fabs(p.x) < kSafeCoordinate && std::fabs(p.y) < kSafeCoordinate;
    });
    if (safe) {
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (i == 0) cairo_move_to(cr, points[i].x, points[i].y);
            else cairo_line_to(cr, points[i].x, points[i].y);
        }
        return;
    }
    bool open = false;
    PointD last{};
    for (std::size_t i = 1; i < points.size(); ++i) {
        PointD a = points[i - 1], b = points[i];
        const PointD end = b;
        if (!clip_segment(a, b, window)) {
            open = false;
            continue;
        }
        // A new sub-path starts after a gap, or when clipping moved the segment's start, so no
        // line is drawn across the cut part.
        if (!open || a.x != last.x || a.y != last.y) cairo_move_to(cr, a.x, a.y);
        cairo_line_to(cr, b.x, b.y);
        last = b;
        // The next segment may join this sub-path only if b was not cut, that is, if it still
        // equals the original end point.
        open = b.x == end.x && b.y == end.y;
    }
}

void draw_pen(const memo::StrokeObject& s, const PaintTarget& t, std::int32_t w) {
    cairo_t* cr = t.cr;
    // The margin grows with the pen width, so the ends cut off by clipping lie away from the clip.
    const Box window = safe_window(t.clip, w + 4);
    std::vector<PointD> points;
    points.reserve(s.points.size());
    for (const memo::Point& p : s.points) points.push_back(device_point(p.x, p.y, t));
    cairo_new_path(cr);
    polyline_path(cr, points, window);
    // Each arrow head is appended as its own three-point polyline, wing, tip, wing, to the same
    // path.
    for (bool at_end : {false, true}) {
        if (!(at_end ? s.arrow_end : s.arrow_start)) continue;
        const auto head = arrow_head(s.points, at_end, w);
        if (!head) continue;
        const PointD tip = device_point(head->tip_x, head->tip_y, t);
        polyline_path(cr, {device_point(head->wing1_x, head->wing1_y, t), tip, device_point(head->wing2_x, head->wing2_y, t)},
                      window);
    }
    set_source_color(cr, s.color);
    cairo_set_line_width(cr, w);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

void draw_soft(const memo::StrokeObject& s, const PaintTarget& t, std::int32_t w, SoftBrushCache& brushes) {
    // With no pixel buffer, or fewer than two points, nothing is drawn.
    if (t.pixels == nullptr || s.points.size() < 2) return;
    cairo_surface_t* surface = cairo_get_target(t.cr);
    // Drawing cairo still holds must reach the pixels before they are written directly; mark_dirty
    // at the end reports the direct writes back to cairo.
    cairo_surface_flush(surface);
    // Example: a clip spanning x 0..1000 on a 512-wide buffer becomes 0..512.
    const Box clip = t.clip.intersect(Box::sized(0, 0, t.pixels->width(), t.pixels->height()));
    auto stamp = [&](const tarn::RasterImage& brush, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
        stamp_segment(*t.pixels, clip, brush, x0 + t.origin_x, y0 + t.origin_y, x1 + t.origin_x, y1 + t.origin_y);
    };
    // The outer brush first, then the inner one: the border colour stays as a soft rim.
    for (int pass = 0; pass < 2; ++pass) {
        // A reference into the cache: it stays valid for this pass (the cache only drops
        // brushes when asked for a new one).
        const tarn::RasterImage& brush = pass == 0 ? brushes.get(w + 2, s.border_color) : brushes.get(w, s.color);
        // With w = 3 the border pass stamps radius 5 and the colour pass radius 3 over the same
        // segments, leaving the rim.
        for (std::size_t i = 1; i < s.points.size(); ++i)
            stamp(brush, s.points[i - 1].x, s.points[i - 1].y, s.points[i].x, s.points[i].y);
        for (bool at_end : {false, true}) {
            if (!(at_end ? s.arrow_end : s.arrow_start)) continue;
            const auto head = arrow_head(s.points, at_end, w);
            if (!head) continue;
            stamp(brush, head->tip_x, head->tip_y, head->wing1_x, head->wing1_y);
            stamp(brush, head->tip_x, head->tip_y, head->wing2_x, head->wing2_y);
        }
    }
    cairo_surface_mark_dirty(surface);
}

}  // namespace

std::optional<ArrowHead> arrow_head(const std::vector<memo::Point>& points, bool at_end, std::int32_t width) {
    if (points.size() < 2) return std::nullopt;
    const std::size_t n = points.size();
    const memo::Point tip = at_end ? points[n - 1] : points[0];
    // The nearest point that differs from the tip gives the direction.
    const memo::Point* from = nullptr;
    // Walks inward from the tip and stops at the first differing point, so repeated copies of the
    // tip are skipped.
    for (std::size_t k = 1; k < n && from == nullptr; ++k) {
        const memo::Point& p = at_end ? points[n - 1 - k] : points[k];
        if (!(p == tip)) from = &p;
    }
    if (from == nullptr) return std::nullopt;
    double dx = static_cast<double>(tip.x) - from->x, dy = static_cast<double>(tip.y) - from->y;
    const double length = std::sqrt(dx * dx + dy * dy);
    // length is not zero here, because from differs from the tip.
    dx /= length;
    dy /= length;
    // With a clamped width of 2, the wings sit 8 units back from the tip.
    const double wing = 4.0 * clamp_line_width(width);
    ArrowHead head{tip.x, tip.y};
    auto place = [&](double angle, std::int64_t& x, std::int64_t& y) {
        const double rx = dx * std::cos(angle) - dy * std::sin(angle);
        const double ry = dx * std::sin(angle) + dy * std::cos(angle);
        // Example: a tip at (100, 0) pointing along +x with wing 8 gives x = 100 - 7.52 = 92.48,
        // cut to 92, and y = -2.74, cut toward zero to -2.
        x = static_cast<std::int64_t>(tip.x - wing * rx);
        y = static_cast<std::int64_t>(tip.y - wing * ry);
    };
    place(kWingAngle, head.wing1_x, head.wing1_y);
    place(-kWingAngle, head.wing2_x, head.wing2_y);
    return head;
}

void draw_stroke(const memo::StrokeObject& stroke, const PaintTarget& target, SoftBrushCache& brushes) {
    // The width is clamped once and passed down; any style other than kOutlined goes to the pen.
    const std::int32_t w = clamp_line_width(stroke.width);
    if (stroke.style == memo::StrokeObject::kOutlined) draw_soft(stroke, target, w, brushes);
    else draw_pen(stroke, target, w);
}

}  // namespace layer
