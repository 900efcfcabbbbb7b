/*
 * Builds the GVariant requests for a document's text, text boxes and anchor points, and reads each
 * reply back into plain structures. Every reader checks the reply's type first, then counts and
 * ranges, and returns nullopt on any mismatch instead of a partial answer. Builders cap their
 * lists at the message limits. A boxes reply is flat: per range one first box and one line count,
 * then every range's lines laid end to end, which the reader walks with a running index.
 * fixed_child and rect_of do the per-child copying and per-box checking.
 */
#include "layer/ui/AnchorMessages.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "layer/webext/LayerMessages.h"

namespace layer {

namespace {

// One box entry on the wire: four 32-bit integers, so fixed_child can copy a reply array straight
// into Box4 elements.
struct Box4 {
    gint32 x, y, width, height;
};
// The memcpy in fixed_child relies on Box4 being exactly the 16-byte element size.
static_assert(sizeof(Box4) == 16);

// The elements of a child array of fixed-size entries; nullopt when it is no such array.
template <typename T>
std::optional<std::vector<T>> fixed_child(GVariant* tuple, gsize index) {
    // The child is a new reference, released at the end, after the elements were copied out.
    GVariant* child = g_variant_get_child_value(tuple, index);
    gsize count = 0;
    const void* data = g_variant_get_fixed_array(child, &count, sizeof(T));
    std::optional<std::vector<T>> out;
    // An empty array may come back with null data, so a zero count still counts as an array; null
    // data with a nonzero count does not.
    if (data != nullptr || count == 0) {
        out.emplace(count);
        if (count > 0) std::memcpy(out->data(), data, count * sizeof(T));
    }
    g_variant_unref(child);
    return out;
}

// A page box of (x, y, width, height); nullopt for a negative size or one past the
// coordinates' range.
std::optional<memo::Rect> rect_of(const Box4& box) {
    // Right and bottom are summed in 64 bits so a large x cannot overflow: x = 2147483600 with
    // width 100 gives 2147483700, past the int32 maximum, so the box is refused.
    if (box.width < 0 || box.height < 0) return std::nullopt;
    const std::int64_t right = std::int64_t{box.x} + box.width;
    const std::int64_t bottom = std::int64_t{box.y} + box.height;
    if (right > std::numeric_limits<std::int32_t>::max() || bottom > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return memo::Rect{box.x, box.y, static_cast<std::int32_t>(right), static_cast<std::int32_t>(bottom)};
}

// A null reply reads as the wrong type.
bool of_type(GVariant* value, const char* type) {
    return value != nullptr && g_variant_is_of_type(value, G_VARIANT_TYPE(type));
}

}  // namespace

GVariant* text_request(DocumentId document) {
    return g_variant_new(messages::kTextType, static_cast<guint64>(document));
}

std::optional<DocumentText> read_text_reply(GVariant* reply) {
    if (!of_type(reply, messages::kTextReplyType)) return std::nullopt;
    DocumentText text;
    // `bytes` points into this child, so the text must be assigned before it is unreffed.
    GVariant* utf8 = g_variant_get_child_value(reply, 2);
    gsize length = 0;
    const char* bytes = g_variant_get_string(utf8, &length);
    // The generations and text are only read when the string fits kMaxTextBytes; a text generation
    // of 0 then reads as no answer.
    if (length <= messages::kMaxTextBytes) {
        g_variant_get_child(reply, 0, "u", &text.text_generation);
        g_variant_get_child(reply, 1, "u", &text.layout_generation);
        text.utf8.assign(bytes, length);
    }
    g_variant_unref(utf8);
    if (text.text_generation == 0) return std::nullopt;
    return text;
}

GVariant* boxes_request(DocumentId document, std::uint32_t text_generation, const BoxRequest& request) {
    GVariantBuilder ranges, paths;
    g_variant_builder_init(&ranges, G_VARIANT_TYPE("a(uub)"));
    g_variant_builder_init(&paths, G_VARIANT_TYPE("as"));
    // Ranges past kMaxRanges are left out; the CSS paths are capped by the same limit below.
    for (std::size_t i = 0; i < request.ranges.size() && i < messages::kMaxRanges; ++i) {
        const BoxRequest::Range& r = request.ranges[i];
        g_variant_builder_add(&ranges, "(uub)", r.start, r.end, r.lines ? TRUE : FALSE);
    }
    for (std::size_t i = 0; i < request.css.size() && i < messages::kMaxRanges; ++i) {
        // A path that is no UTF-8 or too long finds nothing.
        const std::string& path = request.css[i];
        const bool usable = path.size() <= messages::kMaxPathBytes &&
                            g_utf8_validate(path.data(), static_cast<gssize>(path.size()), nullptr);
        // An unusable path is still sent, as an empty string, so each path keeps the index of its
        // request.css entry.
        g_variant_builder_add(&paths, "s", usable ? path.c_str() : "");
    }
    return g_variant_new(messages::kBoxesType, static_cast<guint64>(document), text_generation, &ranges,
                         &paths);
}

std::optional<BoxAnswer> read_boxes_reply(GVariant* reply, const BoxRequest& request) {
    if (!of_type(reply, messages::kBoxesReplyType)) return std::nullopt;
    BoxAnswer answer;
    g_variant_get_child(reply, 0, "u", &answer.text_generation);
    const auto first = fixed_child<Box4>(reply, 1);
    const auto counts = fixed_child<guint32>(reply, 2);
    const auto lines = fixed_child<Box4>(reply, 3);
    const auto elements = fixed_child<Box4>(reply, 4);
    // A child that is not a fixed array of the expected element type refuses the whole reply.
    if (!first || !counts || !lines || !elements) return std::nullopt;
    // Another generation: the page's text changed since, and nothing else was answered.
    if (first->empty() && counts->empty() && lines->empty() && elements->empty() &&
        !(request.ranges.empty() && request.css.empty()))
        return answer;
    const std::size_t ranges = request.ranges.size();
    // First boxes and counts must match the ranges asked one for one, and element boxes the paths
    // asked.
    if (first->size() != ranges || counts->size() != ranges || elements->size() != request.css.size())
        return std::nullopt;
    std::size_t line_total = 0;
    for (guint32 count : *counts) {
        if (count > messages::kMaxLines) return std::nullopt;
        line_total += count;
    }
    if (lines->size() != line_total) return std::nullopt;
    std::size_t next_line = 0;
    for (std::size_t i = 0; i < ranges; ++i) {
        // A bad first box becomes an empty Rect, keeping its slot; bad line boxes are dropped; bad
        // element boxes stay as nullopt at their index.
        answer.first.push_back(rect_of((*first)[i]).value_or(memo::Rect{}));
        std::vector<memo::Rect> own;
        for (guint32 n = 0; n < (*counts)[i]; ++n, ++next_line)
            if (std::optional<memo::Rect> line = rect_of((*lines)[next_line])) own.push_back(*line);
        answer.lines.push_back(std::move(own));
    }
    for (const Box4& box : *elements) answer.elements.push_back(rect_of(box));
    return answer;
}

GVariant* anchor_request(DocumentId document, const std::vector<memo::Point>& points) {
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE("a(ii)"));
    // Points past kMaxAnchorPoints are not sent.
    for (std::size_t i = 0; i < points.size() && i < messages::kMaxAnchorPoints; ++i)
        g_variant_builder_add(&list, "(ii)", points[i].x, points[i].y);
    return g_variant_new(messages::kAnchorType, static_cast<guint64>(document), &list);
}

std::optional<std::vector<RecordedPoint>> read_anchor_reply(GVariant* reply, std::size_t points) {
    if (!of_type(reply, messages::kAnchorReplyType)) return std::nullopt;
    GVariant* list = g_variant_get_child_value(reply, 0);
    std::optional<std::vector<RecordedPoint>> out;
    // A list of any other length than the points asked gives nullopt.
    if (g_variant_n_children(list) == points) {
        out.emplace();
        for (gsize i = 0; i < points; ++i) {
            gboolean found = FALSE;
            const char *exact = nullptr, *prefix = nullptr, *suffix = nullptr, *css = nullptr;
            RecordedPoint point;
            gint32 left = 0, top = 0, width = 0, height = 0;
            // The &s strings are borrowed from `list`, which stays referenced until after the
            // loop.
            g_variant_get_child(list, i, "(b&s&s&suu&siiiiii)", &found, &exact, &prefix, &suffix,
                                &point.start, &point.end, &css, &point.offset.x, &point.offset.y, &left, &top,
                                &width, &height);
            point.text = found != FALSE;
            point.exact = exact;
            point.prefix = prefix;
            point.suffix = suffix;
            point.css = css;
            point.element = {left, top, width, height};
            out->push_back(std::move(point));
        }
    }
    g_variant_unref(list);
    return out;
}

}  // namespace layer
