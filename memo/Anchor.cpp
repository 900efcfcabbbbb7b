/*
 * Reads and writes the payload of an "ANCH" chunk: a u32 version followed by tagged sub-chunks for
 * the start point, with an optional nested AEND chunk for the end point and an AFRM frame address.
 * `read` copies the payload into a chunk, checks the version and walks the sub-chunks through
 * `read_point`, passing the anchor as `top` so that only the outer level may take AEND and AFRM. A
 * failed bound, malformed UTF-8, an unfindable point or an IOException from a short read all give
 * nullopt. `write` emits only the values that are present, so absent optionals and empty strings
 * read back as absent and empty.
 */
#include "memo/Anchor.h"

#include "foundation/stream/Chunk.h"
#include "foundation/stream/IOException.h"
#include "foundation/stream/MemoryStream.h"
#include "foundation/stream/StringValue.h"
#include "foundation/util/DisplayText.h"
#include "memo/ChunkValues.h"

namespace memo {

namespace {

namespace anchor_tags {
constexpr std::uint32_t AQUO = tarn::make_tag("AQUO");
constexpr std::uint32_t APOS = tarn::make_tag("APOS");
constexpr std::uint32_t ACSS = tarn::make_tag("ACSS");
constexpr std::uint32_t AOFF = tarn::make_tag("AOFF");
constexpr std::uint32_t APNT = tarn::make_tag("APNT");
constexpr std::uint32_t AEND = tarn::make_tag("AEND");
constexpr std::uint32_t AFRM = tarn::make_tag("AFRM");
}  // namespace anchor_tags

// A string value of UTF-8 of at most `max_points` code points and `max_bytes` bytes.
bool read_text(tarn::BaseIStream& in, std::string& out, std::size_t max_points, std::size_t max_bytes) {
    std::uint32_t length = 0;
    in >> length;
    // The length is checked before `assign`, so a forged length cannot allocate up to 4 GiB; for
    // `exact` the cap is 64 × 4 = 256 bytes, the most that 64 UTF-8 code points can take.
    if (length > max_bytes) return false;
    in.check_length(length, "read error(string length)");
    out.assign(length, '\0');
    // A short read fails the string rather than leaving trailing zero bytes in it.
    if (in.read(out.data(), length) != length) return false;
    // Both rules must hold: whole UTF-8 (`utf8_length` gives nullopt otherwise) and at most
    // `max_points` code points.
    const std::optional<std::size_t> points = utf8_length(out);
    return points && *points <= max_points;
}

// Whether a sub-chunk holds its fixed values whole (a cut value would keep a default).
bool holds(const tarn::MemoryStream& in, std::size_t bytes) {
    // An unknown remaining length counts as too short.
    const std::optional<std::uint64_t> left = in.remaining();
    return left && *left >= bytes;
}

// Reads the sub-chunks of one point; `top` also takes AEND and AFRM into `anchor`.
bool read_point(tarn::Chunk& parent, AnchorPoint& point, Anchor* top) {
    tarn::Chunk sub;
    while (tarn::next_subchunk(parent, sub)) {
        tarn::MemoryStream& in = sub.payload();
        switch (sub.tag()) {
            case anchor_tags::AQUO: {
                AnchorQuote quote;
                if (!read_text(in, quote.exact, Anchor::kMaxExact, Anchor::kMaxExact * 4) ||
                    !read_text(in, quote.prefix, Anchor::kMaxContext, Anchor::kMaxContext * 4) ||
                    !read_text(in, quote.suffix, Anchor::kMaxContext, Anchor::kMaxContext * 4))
                    return false;
                point.quote = std::move(quote);
                break;
            }
            case anchor_tags::APOS: {
                // Two u32 values, 8 bytes.
                if (!holds(in, 8)) return false;
                std::uint32_t start = 0, end = 0;
                in >> start >> end;
                // An empty range (start == end) is accepted; only a reversed one fails.
                if (end < start) return false;
                point.position = {start, end};
                break;
            }
            case anchor_tags::ACSS:
                if (!read_text(in, point.css, Anchor::kMaxCssBytes, Anchor::kMaxCssBytes)) return false;
                break;
            case anchor_tags::AOFF:
                // Six i32 values, 24 bytes.
                if (!holds(in, 24)) return false;
                in >> point.offset.x >> point.offset.y >> point.element.left >> point.element.top >>
                    point.element.width >> point.element.height;
                // Set only after all six values were read, so a partial AOFF fails the whole read
                // instead of half-filling the point.
                point.has_offset = true;
                break;
            case anchor_tags::APNT: {
                if (!holds(in, 8)) return false;
                Point p;
                in >> p.x >> p.y;
                point.recorded = p;
                break;
            }
            case anchor_tags::AEND: {
                // AEND is allowed only at the top level and only once: the nested call passes
                // nullptr, so AEND or AFRM inside AEND fails, and a second AEND fails too.
                if (top == nullptr || top->end) return false;
                AnchorPoint end;
                // Recurses over the AEND chunk's own sub-chunks; that call returns false when the
                // end point has nothing findable.
                if (!read_point(sub, end, nullptr)) return false;
                top->end = std::move(end);
                break;
            }
            case anchor_tags::AFRM:
                if (top == nullptr ||
                    !read_text(in, top->frame, Anchor::kMaxFrameBytes, Anchor::kMaxFrameBytes))
                    return false;
                break;
            default:
                break;  // a newer writer's addition: this reader finds the point without it
        }
    }
    // A point with a position, an offset or a recorded point but neither a non-empty quote nor a
    // CSS path fails the whole read.
    return point.findable();
}

void write_text(tarn::BaseOStream& out, const std::string& text) { tarn::write_string(out, text); }

void write_point(tarn::BaseOStream& out, const AnchorPoint& point) {
    if (point.quote) {
        const AnchorQuote& q = *point.quote;
        // The header is written by hand because `put_chunk` takes only fixed-size values: 12
        // covers the three u32 string lengths. For exact "ab", prefix "" and suffix "c", the
        // length is 12 + 3 = 15.
        out << anchor_tags::AQUO
            << static_cast<std::uint32_t>(12 + q.exact.size() + q.prefix.size() + q.suffix.size());
        write_text(out, q.exact);
        write_text(out, q.prefix);
        write_text(out, q.suffix);
    }
    if (point.position) put_chunk(out, anchor_tags::APOS, point.position->first, point.position->second);
    if (!point.css.empty()) put_string_chunk(out, anchor_tags::ACSS, point.css);
    if (point.has_offset)
        put_chunk(out, anchor_tags::AOFF, point.offset.x, point.offset.y, point.element.left,
                  point.element.top, point.element.width, point.element.height);
    if (point.recorded) put_chunk(out, anchor_tags::APNT, point.recorded->x, point.recorded->y);
}

}  // namespace

std::optional<std::size_t> utf8_length(std::string_view text) {
    std::size_t points = 0;
    // `points` counts each decoded character; an empty string gives 0.
    for (std::size_t pos = 0; pos < text.size(); ++points) {
        char32_t code = 0;
        const std::size_t length = tarn::decode_utf8(text, pos, code);
        // `decode_utf8` returning 0 consumed bytes marks a malformed sequence.
        if (length == 0) return std::nullopt;
        pos += length;
    }
    return points;
}

std::optional<Anchor> Anchor::read(std::string_view payload) {
    // Fewer than 4 bytes cannot hold the version; an oversized payload is refused before it is
    // copied.
    if (payload.size() < 4 || payload.size() > kMaxPayload) return std::nullopt;
    try {
        tarn::Chunk chunk(tags::ANCH);
        // The bytes are copied into the chunk's payload, so the same sub-chunk walker used for
        // stored chunks reads them.
        chunk.payload().write(payload.data(), payload.size());
        std::uint32_t version = 0;
        chunk.payload() >> version;
        if (version != kVersion) return std::nullopt;
        Anchor anchor;
        // Passing `&anchor` lets the start level take AEND and AFRM into the anchor.
        if (!read_point(chunk, anchor.start, &anchor)) return std::nullopt;
        if (anchor.end && !anchor.end->findable()) return std::nullopt;
        return anchor;
    } catch (const tarn::IOException&) {
        return std::nullopt;
    }
}

std::string Anchor::write() const {
    tarn::MemoryStream out;
    out << kVersion;
    write_point(out, start);
    // The end point goes into a nested AEND chunk built in memory first, because its length is
    // known only once its sub-chunks are written.
    if (end) {
        tarn::Chunk chunk(anchor_tags::AEND);
        write_point(chunk.payload(), *end);
        tarn::write_chunk(out, chunk);
    }
    // An empty frame is not written, and an anchor without AFRM reads back with an empty frame.
    if (!frame.empty()) put_string_chunk(out, anchor_tags::AFRM, frame);
    return std::string(out.bytes());
}

}  // namespace memo
