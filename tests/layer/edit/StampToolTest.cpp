/*
 * Tests the stamp tool in three ways: the static stamp_rect that centres a picture on a point at a
 * size choice, left clicks placing the picture named in the tool's options, and a right drag that
 * erases stamps. Pictures come from the fixture's MapStamps, which the tool and the painter share.
 */
#include <gtest/gtest.h>

#include "ToolFixture.h"
#include "memo/StampObject.h"

using namespace layer_testing;

namespace {

TEST(StampTool, TheRectangleIsCentredOnTheClickAtTheChosenSize) {
    struct Case {
        std::int32_t size;
        memo::Rect expected;
    } cases[] = {
        {layer::StampOptions::kDouble, {60, 70, 140, 130}},
        {layer::StampOptions::kNatural, {80, 85, 120, 115}},
        {layer::StampOptions::kHalf, {90, 93, 110, 108}},  // 40/4 = 10, 30/4 = 7 (rounding down)
    };
    // Each case uses a 40 x 30 picture centred on (100, 100). kDouble makes it 80 x 60, giving
    // (60, 70)-(140, 130). kNatural keeps 40 x 30, giving (80, 85)-(120, 115).
    for (const Case& c : cases)
        EXPECT_EQ(layer::StampTool::stamp_rect({100, 100}, 40, 30, c.size), c.expected) << c.size;
}

TEST(StampTool, EveryClickPlacesTheChosenStampAndTheModeStays) {
    ToolFixture f;
    // A 40 x 30 picture registered under "ok"; the placement cases below rely on that size.
    f.stamps.pictures["ok"] = tarn::RasterImage(40, 30);
    f.use(EditMode::Stamp);
    f.press({100, 100});  // no stamp chosen: nothing
    f.release({100, 100});
    EXPECT_EQ(f.object_count(), 0u);

    f.stamp->options.name = "ok";
    f.stamp->options.size = layer::StampOptions::kDouble;
    for (memo::Point p : {memo::Point{100, 100}, memo::Point{300, 200}}) {
        // Each placing press must make on_mouse return false.
        EXPECT_FALSE(f.press(p));
        f.release(p);
    }
    ASSERT_EQ(f.object_count(), 2u);
    const auto& first = static_cast<const memo::StampObject&>(*f.object(0));
    EXPECT_EQ(first.name, "ok");
    EXPECT_EQ(first.rect(), (memo::Rect{60, 70, 140, 130}));
    EXPECT_EQ(first.owner(), "me");
    EXPECT_EQ(f.host.undo.size(), 2u);
    // Unlike the text tool, the stamp tool stays in its mode after placing.
    EXPECT_EQ(f.modes.mode(), EditMode::Stamp);

    f.stamp->options.name = "missing";  // a name the library does not know places nothing
    f.press({500, 500});
    EXPECT_EQ(f.object_count(), 2u);
}

TEST(StampTool, ARightDragErasesStampsOnly) {
    ToolFixture f;
    auto stamp = std::make_unique<memo::StampObject>();
    stamp->set_rect({0, 0, 100, 100});
    f.add(kPage, std::move(stamp));
    f.add(kPage, box({0, 200, 100, 300}));
    f.use(EditMode::Stamp);
    // The right press lands on the box at (0, 200)-(100, 300), and the drag then crosses the
    // stamp. Only the stamp goes.
    f.mouse(layer::MouseAction::Press, layer::MouseButton::Right, {50, 250});
    f.move({50, 50}, layer::kRightHeld);
    f.mouse(layer::MouseAction::Release, layer::MouseButton::Right, {50, 50});
    ASSERT_EQ(f.object_count(), 1u);
    // The survivor is the box made by box(), which reports kPrimitive.
    EXPECT_EQ(f.object(0)->TypeId(), memo::kPrimitive);
}

}  // namespace
