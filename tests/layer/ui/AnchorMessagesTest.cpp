// The anchor replies come from a web process that runs pages: a reply of the wrong shape,
// count or bounds is no answer, never part of one; requests carry only what the web
// process accepts.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>

#include "layer/ui/AnchorMessages.h"
#include "layer/webext/LayerMessages.h"

namespace {

namespace messages = layer::messages;

// Owns a floating variant the way a received message's parameters are owned.
struct Variant {
    // g_variant_ref_sink turns a floating reference into one this struct owns, so the destructor's
    // single unref frees the variant whether or not the reader under test kept it.
    explicit Variant(GVariant* v) : value(g_variant_ref_sink(v)) {}
    ~Variant() { g_variant_unref(value); }
    GVariant* value;
};

using Box4 = std::array<gint32, 4>;

// Builds a boxes reply from plain arrays. Boxes go in as four ints each (the reader turns them
// into edges), counts give each range's number of line boxes, and the line boxes of all ranges
// follow one another in a single array.
GVariant* boxes_reply(guint32 generation, const std::vector<Box4>& first, const std::vector<guint32>& counts,
                      const std::vector<Box4>& lines, const std::vector<Box4>& elements) {
    // One builder per array; they are passed by address to g_variant_new, which ends them, so they
    // are never cleared here.
    GVariantBuilder f, c, l, e;
    g_variant_builder_init(&f, G_VARIANT_TYPE("a(iiii)"));
    g_variant_builder_init(&c, G_VARIANT_TYPE("au"));
    g_variant_builder_init(&l, G_VARIANT_TYPE("a(iiii)"));
    g_variant_builder_init(&e, G_VARIANT_TYPE("a(iiii)"));
    for (const Box4& b : first) g_variant_builder_add(&f, "(iiii)", b[0], b[1], b[2], b[3]);
    for (guint32 n : counts) g_variant_builder_add(&c, "u", n);
    for (const Box4& b : lines) g_variant_builder_add(&l, "(iiii)", b[0], b[1], b[2], b[3]);
    for (const Box4& b : elements) g_variant_builder_add(&e, "(iiii)", b[0], b[1], b[2], b[3]);
    return g_variant_new(messages::kBoxesReplyType, generation, &f, &c, &l, &e);
}

}  // namespace

// The request fixes the reply's shape: two ranges need two first boxes and two counts, and two CSS
// paths need two element boxes. Any mismatch refuses the whole reply.
TEST(AnchorMessages, ABoxesReplyIsReadWholeOrNotAtAll) {
    layer::BoxRequest request;
    request.ranges = {{10, 11, false}, {20, 60, true}};
    request.css = {"img", "p"};
    // Boxes are sent as x, y, width, height; {5, 6, 8, 16} is read as the edges {5, 6, 13, 22}. An
    // all-zero box stays all zero.
    const std::vector<Box4> first = {{5, 6, 8, 16}, {0, 0, 0, 0}};
    // Both line boxes belong to the second range, because the counts sent with them are {0, 2}.
    const std::vector<Box4> two_lines = {{5, 100, 300, 16}, {5, 116, 120, 16}};
    // A negative width and height read as no element box: std::nullopt, not a rectangle.
    const std::vector<Box4> elements = {{1, 2, 30, 40}, {0, 0, -1, -1}};

    // Counts {0, 2} split the two line boxes: range 0 gets none, range 1 gets both in order.
    Variant good(boxes_reply(7, first, {0, 2}, two_lines, elements));
    const std::optional<layer::BoxAnswer> answer = layer::read_boxes_reply(good.value, request);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->text_generation, 7u);
    EXPECT_EQ(answer->first, (std::vector<memo::Rect>{{5, 6, 13, 22}, {0, 0, 0, 0}}));
    ASSERT_EQ(answer->lines.size(), 2u);
    EXPECT_TRUE(answer->lines[0].empty());
    // {5, 100, 300, 16} becomes right edge 5 + 300 = 305 and bottom edge 100 + 16 = 116.
    EXPECT_EQ(answer->lines[1], (std::vector<memo::Rect>{{5, 100, 305, 116}, {5, 116, 125, 132}}));
    EXPECT_EQ(answer->elements,
              (std::vector<std::optional<memo::Rect>>{memo::Rect{1, 2, 31, 42}, std::nullopt}));

    // Another text generation: the page answers nothing else, and says so.
    Variant other(boxes_reply(8, {}, {}, {}, {}));
    // An all-empty reply does not match the request's two ranges, yet it is still an answer: the
    // reader returns it with its generation.
    const std::optional<layer::BoxAnswer> moved_on = layer::read_boxes_reply(other.value, request);
    ASSERT_TRUE(moved_on);
    EXPECT_EQ(moved_on->text_generation, 8u);
    EXPECT_TRUE(moved_on->first.empty());

    // Each bad reply is built by a lambda inside the loop, so each one is a fresh floating variant
    // taken by its own Variant.
    const struct {
        const char* name;
        std::function<GVariant*()> reply;
    } bad[] = {
        {"a box missing",
         [&] {
             // One first box for two ranges.
             return boxes_reply(7, {first[0]}, {0, 2}, two_lines, elements);
         }},
        {"a count missing", [&] { return boxes_reply(7, first, {2}, two_lines, elements); }},
        {"more lines than counted",
         [&] {
             // The counts add up to 1 while two line boxes are sent: the line array must hold
             // exactly the counted number.
             return boxes_reply(7, first, {0, 1}, two_lines, elements);
         }},
        {"a count past the bound",
         [&] {
             // A single count above kMaxLines refuses the reply.
             return boxes_reply(7, first, {0, messages::kMaxLines + 1}, two_lines, elements);
         }},
        {"an element missing",
         [&] {
             // One element box for two CSS paths.
             return boxes_reply(7, first, {0, 2}, two_lines, {elements[0]});
         }},
        {"another type", [] { return g_variant_new("(u)", 7u); }},
    };
    for (const auto& c : bad) {
        Variant reply(c.reply());
        EXPECT_FALSE(layer::read_boxes_reply(reply.value, request)) << c.name;
    }
    // A null reply is no answer either.
    EXPECT_FALSE(layer::read_boxes_reply(nullptr, request));

    // A box whose far edge is past the coordinates' range is no box.
    Variant huge(boxes_reply(7, {{INT32_MAX - 2, 0, 8, 16}, {0, 0, 0, 0}}, {0, 0}, {}, elements));
    // INT32_MAX - 2 plus a width of 8 would pass the int32 range. That one box becomes an empty
    // Rect while the rest of the reply is still read.
    const std::optional<layer::BoxAnswer> clipped = layer::read_boxes_reply(huge.value, request);
    ASSERT_TRUE(clipped);
    EXPECT_EQ(clipped->first[0], memo::Rect{});
}

TEST(AnchorMessages, AnchorAndTextRepliesAnswerEveryPointOrNone) {
    GVariantBuilder list;
    // Each point is a tuple: a flag, three strings, two unsigned values, a CSS path, then six
    // ints: two for the offset and four for the element box.
    g_variant_builder_init(&list, G_VARIANT_TYPE("a(bsssuusiiiiii)"));
    g_variant_builder_add(&list, "(bsssuusiiiiii)", TRUE, "quoted words", "before ", " after", 40u, 52u,
                          "body > p", 2, 3, 10, 20, 300, 400);
    Variant reply(g_variant_new(messages::kAnchorReplyType, &list));
    // The second argument is the number of points asked for; the reply must answer that many
    // exactly.
    const auto points = layer::read_anchor_reply(reply.value, 1);
    ASSERT_TRUE(points);
    ASSERT_EQ(points->size(), 1u);
    const layer::RecordedPoint& p = (*points)[0];
    EXPECT_TRUE(p.text);
    EXPECT_EQ(p.exact, "quoted words");
    EXPECT_EQ(p.start, 40u);
    EXPECT_EQ(p.css, "body > p");
    EXPECT_EQ(p.offset, (memo::Point{2, 3}));
    // Unlike the boxes reply, the element box is stored as its four ints as sent, with no
    // width-to-edge conversion.
    EXPECT_EQ(p.element, (memo::AnchorBox{10, 20, 300, 400}));
    // Asked for two points, answered one: nothing is recorded from it.
    EXPECT_FALSE(layer::read_anchor_reply(reply.value, 2));

    // The second unsigned value becomes layout_generation.
    Variant text(g_variant_new(messages::kTextReplyType, 3u, 9u, "the page's text"));
    const auto read = layer::read_text_reply(text.value);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->utf8, "the page's text");
    EXPECT_EQ(read->layout_generation, 9u);
    Variant none(g_variant_new(messages::kTextReplyType, 0u, 0u, ""));
    // Zero values with empty text read as no text reply.
    EXPECT_FALSE(layer::read_text_reply(none.value));
}

TEST(AnchorMessages, RequestsCarryOnlyWhatTheWebProcessAccepts) {
    // A path from a file that is no UTF-8, or too long, goes as an empty one (it finds nothing).
    layer::BoxRequest request;
    // The second path ends in a lone UTF-8 lead byte; the third is one byte over kMaxPathBytes.
    request.css = {"body > p", "bad \xC3", std::string(messages::kMaxPathBytes + 1, 'p')};
    Variant boxes(layer::boxes_request(5, 2, request));
    // The request must have exactly the type the web process accepts.
    ASSERT_TRUE(g_variant_is_of_type(boxes.value, G_VARIANT_TYPE(messages::kBoxesType)));
    // Child 3 holds the CSS paths. g_variant_get_child_value returns a new reference, released at
    // 147.
    GVariant* paths = g_variant_get_child_value(boxes.value, 3);
    // Refused paths are sent as empty strings, not dropped, so the paths keep their positions and
    // the element boxes in the reply still line up with request.css.
    ASSERT_EQ(g_variant_n_children(paths), 3u);
    const char* second = nullptr;
    const char* third = nullptr;
    // "&s" borrows the string inside paths, so both checks run before paths is unreffed.
    g_variant_get_child(paths, 1, "&s", &second);
    g_variant_get_child(paths, 2, "&s", &third);
    EXPECT_STREQ(second, "");
    EXPECT_STREQ(third, "");
    g_variant_unref(paths);

    // Three points more than kMaxAnchorPoints; the request carries only the first kMaxAnchorPoints
    // of them.
    std::vector<memo::Point> many(messages::kMaxAnchorPoints + 3, memo::Point{1, 2});
    Variant anchor(layer::anchor_request(5, many));
    GVariant* points = g_variant_get_child_value(anchor.value, 1);
    EXPECT_EQ(g_variant_n_children(points), messages::kMaxAnchorPoints);
    g_variant_unref(points);
}
