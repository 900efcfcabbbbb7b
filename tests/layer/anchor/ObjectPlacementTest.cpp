// Placing an anchored object where its words are now: the displacement of its anchor,
// strokes whose ends moved apart (underlines follow the lines, other strokes get a frame),
// and objects whose anchor is lost.
#include <gtest/gtest.h>

#include "layer/anchor/ObjectPlacement.h"
#include "memo/PrimitiveObject.h"

using layer::ObjectPlacement;
using layer::PointFix;
using Method = layer::TextMatch::Method;
using State = layer::ObjectPlacement::State;

namespace {

// A text anchor point recorded with its point `offset` away from its character.
memo::AnchorPoint text_point(memo::Point recorded, memo::Point offset) {
    memo::AnchorPoint point;
    point.quote = memo::AnchorQuote{"words", "", ""};
    point.has_offset = true;
    point.offset = offset;
    point.recorded = recorded;
    return point;
}

// A character box of 8 x 16 at that page point.
PointFix char_at(std::int32_t x, std::int32_t y, Method method = Method::Position) {
    return PointFix{method, {x, y, x + 8, y + 16}};
}

memo::StrokeObject stroke(std::vector<memo::Point> points, std::int32_t width = 3) {
    memo::StrokeObject s;
    s.points = std::move(points);
    s.width = width;
    s.set_id(memo::ObjectId(1, 2, 3, 4));
    return s;
}

}  // namespace

TEST(ObjectPlacement, AnAnchorPointMovesWithItsCharacterOrElement) {
    // Recorded at (110, 45), 10 right of and 5 above its character at (100, 50).
    const memo::AnchorPoint point = text_point({110, 45}, {10, -5});
    memo::AnchorPoint element_point;
    element_point.css = "img";
    element_point.has_offset = true;
    element_point.element = {300, 400, 50, 50};
    memo::AnchorPoint unrecorded = point;
    unrecorded.recorded.reset();

    const struct {
        const char* name;
        const memo::AnchorPoint& point;
        memo::Point object_point;
        PointFix now;
        std::optional<memo::Point> moved;
    } cases[] = {
        {"the character moved", point, {110, 45}, char_at(40, 250), memo::Point{-60, 200}},
        {"the character stayed", point, {110, 45}, char_at(100, 50), memo::Point{0, 0}},
        // An older program moved the object without touching its anchor: it keeps that move.
        {"moved by an older program", point, {115, 50}, char_at(40, 250), memo::Point{-60, 200}},
        {"no recorded point", unrecorded, {130, 45}, char_at(40, 250), memo::Point{-80, 200}},
        {"an element",
         element_point,
         {0, 0},
         PointFix{Method::Element, {320, 380, 370, 430}},
         memo::Point{20, -20}},
        {"hidden text", point, {110, 45}, PointFix{Method::Position, {}}, std::nullopt},
        {"lost", point, {110, 45}, PointFix{}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(layer::displacement(c.point, c.object_point, c.now), c.moved) << c.name;
}

TEST(ObjectPlacement, StrokesWhoseEndsMoveApartFollowTheLinesOrGetAFrame) {
    memo::Anchor anchor;
    anchor.start = text_point({100, 116}, {0, 16});  // an underline under its first character
    anchor.end = text_point({300, 116}, {8, 16});    // ... to the end of its last one
    const std::vector<memo::Rect> lines = {{60, 200, 400, 216}, {20, 220, 400, 236}, {20, 240, 90, 256}};

    const memo::StrokeObject underline = stroke({{100, 116}, {200, 117}, {300, 116}});
    const memo::StrokeObject circle = stroke({{100, 116}, {200, 60}, {300, 116}, {200, 160}, {300, 116}});
    const struct {
        const char* name;
        const memo::StrokeObject& object;
        PointFix end;
        State state;
        memo::Point offset;
    } cases[] = {
        // The line moved down as a whole: both ends moved alike.
        {"an underline, its line moved", underline, char_at(292, 300), State::Placed, {0, 200}},
        // The text wrapped: the first character is at (60, 200), the last at (82, 240).
        {"an underline, its text wrapped", underline, char_at(82, 240), State::Followed, {-40, 100}},
        {"a circle, its text wrapped", circle, char_at(82, 240), State::Reflowed, {-40, 100}},
        {"the end not found", underline, PointFix{}, State::Placed, {-40, 100}},
    };
    for (const auto& c : cases) {
        const PointFix start =
            c.state == State::Placed && c.offset.x == 0 ? char_at(100, 300) : char_at(60, 200);
        const ObjectPlacement placed = layer::place_object(c.object, anchor, start, c.end, lines);
        EXPECT_EQ(placed.state, c.state) << c.name;
        EXPECT_EQ(placed.offset, c.offset) << c.name;
    }

    // Along the lines: from the first point's place to the ends of the lines, then to the
    // last point's place, at the underline's height below each line's top.
    const ObjectPlacement followed =
        layer::place_object(underline, anchor, char_at(60, 200), char_at(82, 240), lines);
    const std::vector<std::vector<memo::Point>> pieces = {
        {{60, 216}, {400, 216}}, {{20, 236}, {400, 236}}, {{20, 256}, {90, 256}}};
    EXPECT_EQ(followed.pieces, pieces);

    // A lost start leaves the object where it was stored.
    const ObjectPlacement lost = layer::place_object(underline, anchor, PointFix{}, char_at(82, 240), lines);
    EXPECT_EQ(lost.state, State::Lost);
    EXPECT_FALSE(lost.moves());
}

TEST(ObjectPlacement, UnderlinesAreLowLongAndGoOneWay) {
    const struct {
        const char* name;
        memo::StrokeObject object;
        bool underline;
    } cases[] = {
        {"a straight underline", stroke({{0, 20}, {200, 20}}), true},
        {"a wavy hand-drawn one", stroke({{0, 20}, {50, 24}, {100, 18}, {150, 23}, {200, 20}}), true},
        {"a thick marker over a line", stroke({{0, 10}, {120, 12}}, 8), true},
        {"a circle", stroke({{0, 20}, {50, 0}, {100, 20}, {50, 40}, {0, 20}}), false},
        {"a scribble back and forth", stroke({{0, 20}, {100, 20}, {0, 22}, {100, 22}, {0, 24}}), false},
        {"a vertical line", stroke({{10, 0}, {10, 200}}), false},
        {"a single point", stroke({{10, 10}}), false},
    };
    for (const auto& c : cases) EXPECT_EQ(layer::is_underline_like(c.object, 16), c.underline) << c.name;
}

TEST(ObjectPlacement, ShownCopiesAreMovedOrCutIntoPiecesAndKeepTheStoredObject) {
    memo::PrimitiveObject box;
    box.set_rect({10, 20, 110, 70});
    box.set_time(1234);
    ObjectPlacement moved;
    moved.offset = {5, -10};
    const auto copies = layer::placed_copies(box, moved);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0]->GetBounds(), (memo::Rect{15, 10, 115, 60}));
    EXPECT_EQ(copies[0]->time(), 1234);
    EXPECT_EQ(box.GetBounds(), (memo::Rect{10, 20, 110, 70}));
    EXPECT_EQ(layer::anchor_points(box), (std::vector<memo::Point>{{10, 20}}));

    memo::StrokeObject arrow = stroke({{0, 0}, {100, 0}});
    arrow.arrow_start = arrow.arrow_end = true;
    ObjectPlacement followed;
    followed.state = State::Followed;
    followed.pieces = {{{0, 10}, {50, 10}}, {{0, 30}, {50, 30}}, {{0, 50}, {20, 50}}};
    const auto pieces = layer::placed_copies(arrow, followed);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0]->id(), arrow.id());
    EXPECT_NE(pieces[1]->id(), arrow.id());
    EXPECT_NE(pieces[1]->id(), pieces[2]->id());
    const auto& first = static_cast<const memo::StrokeObject&>(*pieces[0]);
    const auto& last = static_cast<const memo::StrokeObject&>(*pieces[2]);
    EXPECT_TRUE(first.arrow_start && !first.arrow_end);
    EXPECT_TRUE(!last.arrow_start && last.arrow_end);
    EXPECT_EQ(last.points, (std::vector<memo::Point>{{0, 50}, {20, 50}}));
    EXPECT_EQ(layer::anchor_points(arrow), (std::vector<memo::Point>{{0, 0}, {100, 0}}));
}
