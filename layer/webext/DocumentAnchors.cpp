/*
 * Carries the anchor script's three calls between GVariant messages and JavaScript values. A
 * request is unpacked from its GVariant, checked against the messages::kMax* bounds and copied
 * into engine-allocated typed arrays and string arrays, then passed through call. Each field of
 * the script's answer is checked with whole, text_of or elements before it is copied into the
 * reply, so numbers out of range, overlong or invalid strings and typed arrays of the wrong kind
 * or size all fail. A failure gives an empty or zero-generation reply, never a partial one. Until
 * start has set api_, every call answers empty.
 */
#include "layer/webext/DocumentAnchors.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "layer/webext/AnchorScript.h"
#include "layer/webext/LayerMessages.h"
#include "layer/webext/ScriptApi.h"

namespace layer::webext {

namespace {

// Adopts because jsc_value_object_get_property_at_index returns a new reference. The callers feed
// the value to whole and text_of, which refuse anything that is not a number or a string.
GObjectRef<JSCValue> at(JSCValue* array, guint index) {
    return GObjectRef<JSCValue>::adopt(jsc_value_object_get_property_at_index(array, index));
}

GObjectRef<JSCValue> property(JSCValue* object, const char* name) {
    return GObjectRef<JSCValue>::adopt(jsc_value_object_get_property(object, name));
}

// A whole number within [min, max], or nullopt (not a number, a fraction, out of range).
std::optional<std::int64_t> whole(JSCValue* value, std::int64_t min, std::int64_t max) {
    // A null value or any non-number, such as a string "5" or a boolean, is refused before
    // conversion.
    if (value == nullptr || !jsc_value_is_number(value)) return std::nullopt;
    const double number = jsc_value_to_double(value);
    // Refuses NaN, infinities, fractions and values out of range. For example, 3.5 fails because
    // floor gives 3, and 4294967296 fails against kU32Max.
    if (!std::isfinite(number) || number != std::floor(number) || number < static_cast<double>(min) ||
        number > static_cast<double>(max))
        return std::nullopt;
    // The cast is exact here because the number is whole and lies within [min, max].
    return static_cast<std::int64_t>(number);
}

std::optional<std::int64_t> whole_at(JSCValue* array, guint index, std::int64_t min, std::int64_t max) {
    return whole(at(array, index).get(), min, max);
}

// These are the bounds for the reply fields: signed 32-bit for coordinates and offsets, and
// unsigned 32-bit for generations and text positions.
constexpr std::int64_t kI32Min = INT32_MIN;
constexpr std::int64_t kI32Max = INT32_MAX;
constexpr std::int64_t kU32Max = UINT32_MAX;

// A string of at most `max_bytes` bytes of UTF-8, or nullopt.
std::optional<std::string> text_of(JSCValue* value, std::size_t max_bytes) {
    // jsc_value_to_string returns a newly allocated copy, which must be released with g_free on
    // every path below.
    if (value == nullptr || !jsc_value_is_string(value)) return std::nullopt;
    char* utf8 = jsc_value_to_string(value);
    if (utf8 == nullptr) return std::nullopt;
    // strlen stops at the first NUL, so a script string with an embedded NUL is measured, and
    // kept, only up to it.
    const std::size_t length = std::strlen(utf8);
    std::optional<std::string> out;
    // The size is checked before validation, so an oversized string is never scanned. The UTF-8
    // check is needed because a GVariant "s" must hold valid UTF-8.
    if (length <= max_bytes && g_utf8_validate(utf8, static_cast<gssize>(length), nullptr))
        out.emplace(utf8, length);
    g_free(utf8);
    return out;
}

// The elements of a typed array of that type, when it has `count` of them.
template <typename T>
const T* elements(JSCValue* value, JSCTypedArrayType type, std::size_t count) {
    // The element type must match exactly: a plain Array or a typed array of another element type
    // gives null.
    if (value == nullptr || !jsc_value_is_typed_array(value) || jsc_value_typed_array_get_type(value) != type)
        return nullptr;
    gsize length = 0;
    const void* data = jsc_value_typed_array_get_data(value, &length);
    // kNone gives a non-null pointer for an empty array whose data pointer may be null, so that a
    // null return means only a wrong value.
    static const T kNone{};
    // Both length and count are in elements, not bytes. An array of the right type but the wrong
    // size is refused.
    if (length != count) return nullptr;
    return count == 0 || data == nullptr ? &kNone : static_cast<const T*>(data);
}

// Null builders give empty arrays. This reply tells the browser the generation and nothing else.
GVariant* no_boxes(guint32 generation) {
    return g_variant_new(messages::kBoxesReplyType, generation, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

DocumentAnchors::DocumentAnchors(GObjectRef<JSCContext> context) : context_(std::move(context)) {}

// When start_script gives nothing, api_ stays null and call answers empty for every method.
bool DocumentAnchors::start(JSCValue* bridge) {
    api_ = start_script(context_.get(), kAnchorScript, bridge);
    return static_cast<bool>(api_);
}

GObjectRef<JSCValue> DocumentAnchors::call(const char* method, std::initializer_list<JSCValue*> arguments) {
    if (!api_) return {};
    // The initializer list is copied because invoke_methodv takes a pointer and a count. Zero
    // arguments are passed as null.
    std::vector<JSCValue*> list(arguments);
    auto result = GObjectRef<JSCValue>::adopt(jsc_value_object_invoke_methodv(
        api_.get(), method, static_cast<guint>(list.size()), list.empty() ? nullptr : list.data()));
    // A throwing method leaves its exception on the context. Clearing it keeps the next call on
    // this context from finding it, and any result is dropped.
    if (jsc_context_get_exception(context_.get()) != nullptr) {
        jsc_context_clear_exception(context_.get());
        return {};
    }
    return result;
}

GVariant* DocumentAnchors::text() {
    GObjectRef<JSCValue> result = call("text", {});
    if (result && jsc_value_is_array(result.get())) {
        // A real answer has text generation 1 or more, because the failure reply at the end uses
        // 0. The layout generation may be 0.
        const auto text_generation = whole_at(result.get(), 0, 1, kU32Max);
        const auto layout_generation = whole_at(result.get(), 1, 0, kU32Max);
        // The text is bounded by kMaxTextBytes. An overlong text fails the whole answer rather
        // than being truncated.
        const auto text = text_of(at(result.get(), 2).get(), messages::kMaxTextBytes);
        if (text_generation && layout_generation && text)
            return g_variant_new(messages::kTextReplyType, static_cast<guint32>(*text_generation),
                                 static_cast<guint32>(*layout_generation), text->c_str());
    }
    // This is the reply with nothing read: generations 0, 0 and empty text.
    return g_variant_new(messages::kTextReplyType, 0u, 0u, "");
}

GVariant* DocumentAnchors::boxes(GVariant* request) {
    guint64 id = 0;
    guint32 generation = 0;
    // The request is (t id, u generation, a(uub) ranges, as paths). The caller has already checked
    // its type.
    g_variant_get_child(request, 0, "t", &id);
    g_variant_get_child(request, 1, "u", &generation);
    // These child references are released at the end on every path.
    auto ranges = g_variant_get_child_value(request, 2);
    auto paths = g_variant_get_child_value(request, 3);
    const gsize range_count = g_variant_n_children(ranges);
    const gsize path_count = g_variant_n_children(paths);
    GVariant* reply = nullptr;
    // Both counts are bounded before anything is allocated, which also keeps range_count * 3 from
    // overflowing.
    if (range_count <= messages::kMaxRanges && path_count <= messages::kMaxRanges) {
        auto range_array = GObjectRef<JSCValue>::adopt(
            jsc_value_new_typed_array(context_.get(), JSC_TYPED_ARRAY_UINT32, range_count * 3));
        gsize length = 0;
        auto* numbers = static_cast<guint32*>(jsc_value_typed_array_get_data(range_array.get(), &length));
        // A length other than the one asked for means the engine gave no usable array, and the
        // reply becomes no_boxes(0).
        if (length == range_count * 3) {
            for (gsize i = 0; i < range_count; ++i) {
                gboolean lines = FALSE;
                // Each range becomes three numbers: start, end, and a lines flag of 1 or 0. For
                // example, (10, 20, true) and (30, 35, false) give 10, 20, 1, 30, 35, 0.
                g_variant_get_child(ranges, i, "(uub)", &numbers[3 * i], &numbers[3 * i + 1], &lines);
                numbers[3 * i + 2] = lines ? 1 : 0;
            }
            // A path longer than any we write finds nothing.
            std::vector<std::string> kept(path_count);
            // list points into kept's strings. kept is sized up front and never grows, so those
            // pointers stay valid until path_array is built.
            std::vector<const char*> list;
            for (gsize i = 0; i < path_count; ++i) {
                gsize bytes = 0;
                auto child = g_variant_get_child_value(paths, i);
                const char* path = g_variant_get_string(child, &bytes);
                // An overlong path stays an empty string instead of being removed. This keeps each
                // path at its index, matching the four numbers per path in the elements answer.
                if (bytes <= messages::kMaxPathBytes) kept[i].assign(path, bytes);
                g_variant_unref(child);
                list.push_back(kept[i].c_str());
            }
            // jsc_value_new_array_from_strv needs a null-terminated list.
            list.push_back(nullptr);
            auto path_array =
                GObjectRef<JSCValue>::adopt(jsc_value_new_array_from_strv(context_.get(), list.data()));
            // The requested text generation goes to the script as a number, so its answer can name
            // the generation it actually holds.
            auto asked = GObjectRef<JSCValue>::adopt(jsc_value_new_number(context_.get(), generation));
            GObjectRef<JSCValue> result = call("boxes", {asked.get(), range_array.get(), path_array.get()});
            if (result && jsc_value_is_object(result.get()))
                reply = boxes_reply(result.get(), range_count, path_count);
        }
    }
    g_variant_unref(ranges);
    g_variant_unref(paths);
    // Any failure, including an overflowing request, a bad allocation, a thrown script or a
    // malformed answer, gives generation 0 with empty arrays.
    return reply != nullptr ? reply : no_boxes(0);
}

GVariant* DocumentAnchors::boxes_reply(JSCValue* result, std::size_t range_count, std::size_t path_count) {
    // Without a whole gen, the answer is no answer: null sends the caller to no_boxes(0).
    const auto now = whole(property(result, "gen").get(), 0, kU32Max);
    if (!now) return nullptr;
    const auto generation = static_cast<guint32>(*now);
    auto first_value = property(result, "first");
    auto counts_value = property(result, "counts");
    auto lines_value = property(result, "lines");
    auto elements_value = property(result, "elements");
    // An answer for another text generation holds nothing else.
    if (!jsc_value_is_typed_array(first_value.get())) return no_boxes(generation);
    const auto* first = elements<gint32>(first_value.get(), JSC_TYPED_ARRAY_INT32, range_count * 4);
    const auto* counts = elements<guint32>(counts_value.get(), JSC_TYPED_ARRAY_UINT32, range_count);
    const auto* found = elements<gint32>(elements_value.get(), JSC_TYPED_ARRAY_INT32, path_count * 4);
    if (first == nullptr || counts == nullptr || found == nullptr) return no_boxes(generation);
    std::size_t line_count = 0;
    for (std::size_t i = 0; i < range_count; ++i) {
        // Each count is capped before it is added. This bounds line_count by range_count *
        // kMaxLines and keeps line_count * 4 from overflowing.
        if (counts[i] > messages::kMaxLines) return no_boxes(generation);
        line_count += counts[i];
    }
    const auto* lines = elements<gint32>(lines_value.get(), JSC_TYPED_ARRAY_INT32, line_count * 4);
    if (lines == nullptr) return no_boxes(generation);

    // The engine's arrays are copied into builders here, so the reply does not depend on memory
    // the script context owns.
    GVariantBuilder first_list, count_list, line_list, element_list;
    g_variant_builder_init(&first_list, G_VARIANT_TYPE("a(iiii)"));
    g_variant_builder_init(&count_list, G_VARIANT_TYPE("au"));
    g_variant_builder_init(&line_list, G_VARIANT_TYPE("a(iiii)"));
    g_variant_builder_init(&element_list, G_VARIANT_TYPE("a(iiii)"));
    for (std::size_t i = 0; i < range_count; ++i) {
        const gint32* b = first + 4 * i;
        g_variant_builder_add(&first_list, "(iiii)", b[0], b[1], b[2], b[3]);
        g_variant_builder_add(&count_list, "u", counts[i]);
    }
    for (std::size_t i = 0; i < line_count; ++i) {
        const gint32* b = lines + 4 * i;
        g_variant_builder_add(&line_list, "(iiii)", b[0], b[1], b[2], b[3]);
    }
    for (std::size_t i = 0; i < path_count; ++i) {
        const gint32* b = found + 4 * i;
        g_variant_builder_add(&element_list, "(iiii)", b[0], b[1], b[2], b[3]);
    }
    // The builders are consumed by g_variant_new, so none needs clearing.
    return g_variant_new(messages::kBoxesReplyType, generation, &first_list, &count_list, &line_list,
                         &element_list);
}

GVariant* DocumentAnchors::anchors(GVariant* request) {
    // Child 0 is the document id, which the caller has read. Child 1 is the a(ii) list of points.
    auto points = g_variant_get_child_value(request, 1);
    const gsize count = g_variant_n_children(points);
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE("a(bsssuusiiiiii)"));
    GObjectRef<JSCValue> result;
    // When there are too many points, result stays null and the reply is an empty list.
    if (count <= messages::kMaxAnchorPoints) {
        auto array = GObjectRef<JSCValue>::adopt(
            jsc_value_new_typed_array(context_.get(), JSC_TYPED_ARRAY_INT32, count * 2));
        gsize length = 0;
        auto* numbers = static_cast<gint32*>(jsc_value_typed_array_get_data(array.get(), &length));
        if (length == count * 2) {
            for (gsize i = 0; i < count; ++i)
                g_variant_get_child(points, i, "(ii)", &numbers[2 * i], &numbers[2 * i + 1]);
            // result stays null when the script threw or is not running. The check below then
            // fails, which also covers a failed allocation.
            result = call("anchors", {array.get()});
        }
    }
    g_variant_unref(points);
    // Every point answered well, or none: the browser records nothing from half an answer.
    bool whole_answer =
        result && jsc_value_is_array(result.get()) &&
        whole(property(result.get(), "length").get(), 0, kU32Max) == static_cast<std::int64_t>(count);
    for (gsize i = 0; whole_answer && i < count; ++i) {
        auto entry = at(result.get(), static_cast<guint>(i));
        if (!jsc_value_is_array(entry.get())) {
            whole_answer = false;
            break;
        }
        JSCValue* e = entry.get();
        // found is read through jsc_value_to_boolean, so any value counts by its truthiness and
        // none fails the entry.
        auto found = at(e, 0);
        const auto exact = text_of(at(e, 1).get(), messages::kMaxQuoteBytes);
        const auto prefix = text_of(at(e, 2).get(), messages::kMaxQuoteBytes);
        const auto suffix = text_of(at(e, 3).get(), messages::kMaxQuoteBytes);
        const auto start = whole_at(e, 4, 0, kU32Max);
        const auto end = whole_at(e, 5, 0, kU32Max);
        const auto css = text_of(at(e, 6).get(), messages::kMaxPathBytes);
        std::optional<std::int64_t> numbers[6];
        bool numbers_whole = true;
        for (guint n = 0; n < 6; ++n) {
            // The six trailing fields are dx, dy, left, top, width and height, each required to
            // fit in a signed 32-bit integer.
            numbers[n] = whole_at(e, 7 + n, kI32Min, kI32Max);
            numbers_whole = numbers_whole && numbers[n].has_value();
        }
        // A single bad field ends the loop and discards every entry added before it.
        if (!exact || !prefix || !suffix || !start || !end || !css || !numbers_whole) {
            whole_answer = false;
            break;
        }
        g_variant_builder_add(&list, "(bsssuusiiiiii)", jsc_value_to_boolean(found.get()) ? TRUE : FALSE,
                              exact->c_str(), prefix->c_str(), suffix->c_str(), static_cast<guint32>(*start),
                              static_cast<guint32>(*end), css->c_str(), static_cast<gint32>(*numbers[0]),
                              static_cast<gint32>(*numbers[1]), static_cast<gint32>(*numbers[2]),
                              static_cast<gint32>(*numbers[3]), static_cast<gint32>(*numbers[4]),
                              static_cast<gint32>(*numbers[5]));
    }
    // The builder may already hold entries, so it is cleared and reinitialized to give an empty
    // array of the same type.
    if (!whole_answer) {
        g_variant_builder_clear(&list);
        g_variant_builder_init(&list, G_VARIANT_TYPE("a(bsssuusiiiiii)"));
    }
    return g_variant_new(messages::kAnchorReplyType, &list);
}

}  // namespace layer::webext
