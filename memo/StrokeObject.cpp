/*
 * Hit-tests, moves, bounds and saves a polyline stroke. A point hits when it lies within `width` +
 * 1 of any segment, using a single-precision point-to-segment distance. The bounds are the points'
 * box grown by an amount that depends on the width, and more when there are arrows. The points go
 * out as one PNTS sub-chunk, a count followed by 8 bytes per point, built in a single buffer; they
 * are read back only after the count is checked against what the payload still holds.
 */
#include "memo/StrokeObject.h"

#include <algorithm>
#include <cmath>

#include "foundation/stream/Coding.h"
#include "memo/ChunkValues.h"
#include "memo/ObjectVisitor.h"

namespace memo {

namespace {
// Two 32-bit coordinates per point, x then y.
constexpr std::size_t kPointBytes = 8;

// Distance from p to the segment ab, in single precision as the hit rule is defined.
float segment_distance(Point p, Point a, Point b) {
    float abx = static_cast<float>(b.x - a.x), aby = static_cast<float>(b.y - a.y);
    float apx = static_cast<float>(p.x - a.x), apy = static_cast<float>(p.y - a.y);
    float length = std::sqrt(abx * abx + aby * aby);
    if (length > 0.000001f) {
        // `t` is the projection of ap onto ab in pixels along ab, not a fraction, so it is
        // compared with `length`; inside the segment the distance is the cross product divided by
        // `length`.
        float t = (apx * abx + apy * aby) / length;
        if (t >= 0.0f && t <= length) return std::fabs(abx * apy - aby * apx) / length;
    }
    // A near-zero segment, or a projection outside it, falls back to the nearer endpoint: with
    // a=(0,0), b=(10,0) and p=(13,4), `t` is 13 > 10, giving min(13.6, 5) = 5.
    float pa = std::sqrt(apx * apx + apy * apy);
    float bpx = static_cast<float>(p.x - b.x), bpy = static_cast<float>(p.y - b.y);
    float pb = std::sqrt(bpx * bpx + bpy * bpy);
    return std::min(pa, pb);
}
}  // namespace

std::uint32_t StrokeObject::chunk_tag() const { return tags::STRK; }

void StrokeObject::accept(ObjectVisitor& visitor) const { visitor.visit(*this); }

bool StrokeObject::HitTest(Point p) const {
    // A stroke with fewer than two points has no segment and never hits.
    for (std::size_t i = 1; i < points.size(); ++i) {
        // A width of 1 reaches 2 pixels from the line.
        if (static_cast<float>(width + 1) >= segment_distance(p, points[i - 1], points[i])) return true;
    }
    return false;
}

void StrokeObject::MoveBy(std::int32_t dx, std::int32_t dy) {
    for (Point& point : points) {
        point.x += dx;
        point.y += dy;
    }
    set_time(now());
}

void StrokeObject::ResizeBy(std::int32_t, std::int32_t) { set_time(now()); }

Rect StrokeObject::GetBounds() const {
    if (points.empty()) return Rect{};
    // From the first point, so a stroke anywhere on a long page gets its own bounds. The
    // growth is computed in 64 bits and kept within 32: widths come from files.
    std::int64_t left = points[0].x, top = points[0].y, right = points[0].x, bottom = points[0].y;
    for (const Point& p : points) {
        left = std::min<std::int64_t>(left, p.x);
        top = std::min<std::int64_t>(top, p.y);
        right = std::max<std::int64_t>(right, p.x);
        bottom = std::max<std::int64_t>(bottom, p.y);
    }
    const std::int64_t w = width;
    // Arrowheads reach further than the line itself: a width of 3 grows the box by 20 with an
    // arrow and by 6 without.
    const std::int64_t grow = (arrow_start || arrow_end) ? 4 * w + 8 : w + 3;
    auto fit = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    };
    return Rect{fit(left - grow), fit(top - grow), fit(right + grow), fit(bottom + grow)};
}

void StrokeObject::write_body(tarn::BaseOStream& payload) const {
    // Points are the bulk of a package: encode them in one piece.
    std::vector<std::uint8_t> bytes(4 + points.size() * kPointBytes);
    tarn::put_u32(bytes.data(), static_cast<std::uint32_t>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) {
        tarn::put_u32(&bytes[4 + i * kPointBytes], static_cast<std::uint32_t>(points[i].x));
        tarn::put_u32(&bytes[8 + i * kPointBytes], static_cast<std::uint32_t>(points[i].y));
    }
    // The PNTS header, its tag then its byte length, is written by hand around the prepared
    // buffer; 2 points give a length of 4 + 16 = 20.
    payload << tags::PNTS << static_cast<std::uint32_t>(bytes.size());
    payload.write(bytes.data(), bytes.size());
    put_chunk(payload, tags::BOLD, width);
    put_chunk(payload, tags::TYPE, style);
    put_chunk(payload, tags::COLR, color);
    put_chunk(payload, tags::BCOL, border_color);
    put_chunk(payload, tags::ARRW, static_cast<std::uint32_t>(arrow_start), static_cast<std::uint32_t>(arrow_end));
}

MemoObject::SubChunk StrokeObject::read_body(tarn::Chunk& sub) {
    tarn::MemoryStream& in = sub.payload();
    switch (sub.tag()) {
    case tags::PNTS: {
        std::uint32_t count = 0;
        in >> count;
        // A count the payload cannot hold is corruption, not a request for memory.
        auto left = in.remaining();
        // An unknown remaining size, or a count over the remaining bytes divided by 8, gives
        // Corrupt before anything is allocated; with 12 bytes left, at most 1 point fits.
        if (!left || count > *left / kPointBytes) return SubChunk::Corrupt;
        points.assign(count, Point{});
        for (Point& p : points) in >> p.x >> p.y;
        return SubChunk::Taken;
    }
    case tags::BOLD: in >> width; return SubChunk::Taken;
    case tags::TYPE: in >> style; return SubChunk::Taken;
    case tags::COLR: in >> color; return SubChunk::Taken;
    case tags::BCOL: in >> border_color; return SubChunk::Taken;
    case tags::ARRW: {
        std::uint32_t start = arrow_start, end = arrow_end;
        in >> start >> end;
        // Any nonzero stored number reads as true.
        arrow_start = start != 0;
        arrow_end = end != 0;
        return SubChunk::Taken;
    }
    default: return SubChunk::Unknown;
    }
}

}  // namespace memo
