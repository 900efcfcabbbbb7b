/*
 * Checks how layer::layout_for_loaded_page picks a page's locked width and text size from a list
 * of memo packages, and that layer::needs_width_lock agrees with that width. Each case builds
 * packages in memory and compares the returned PageLayout with the expected one. Going by the
 * expected values, a text size comes back only when it differs from the second argument, so
 * nullopt means the current size stays.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

#include "foundation/stream/MemoryStream.h"
#include "layer/edit/PageLayout.h"
#include "memo/OpaqueObject.h"
#include "memo/PrimitiveObject.h"

namespace {

// Widths below 0 or above 16384 drop to 0, meaning no lock, and a small positive width is raised
// to layer::kMinLockedWidth. A text size of four billion is cut down to 4.
TEST(PageLayout, TheFirstPackageWithObjectsDecidesAndHostileValuesAreClamped) {
    struct Case {
        std::int32_t width;
        std::uint32_t text_size;
        bool has_objects;
        layer::PageLayout expected;
    } cases[] = {
        {1000, 2, true, {1000, std::nullopt}},
        {1000, 3, true, {1000, 3u}},
        {0, 2, true, {0, std::nullopt}},        // never recorded: free
        {-5, 2, true, {0, std::nullopt}},
        {INT32_MAX, 2, true, {0, std::nullopt}},
        {16385, 2, true, {0, std::nullopt}},
        {16384, 2, true, {16384, std::nullopt}},
        {3, 2, true, {layer::kMinLockedWidth, std::nullopt}},
        {1000, 4000000000u, true, {1000, 4u}},
        {1000, 3, false, {0, std::nullopt}},    // an empty package (a deletion record) is no memo
    };
    for (const Case& c : cases) {
        memo::MemoPackage package;
        package.page_width = c.width;
        package.text_size = c.text_size;
        if (c.has_objects) package.add_object(std::make_unique<memo::PrimitiveObject>());
        // The leading null entry has to be skipped, which leaves the real package as the first one
        // able to decide.
        const memo::MemoPackage* list[] = {nullptr, &package};
        EXPECT_EQ(layer::layout_for_loaded_page(list, 2, 2), c.expected) << c.width << " " << c.text_size;
    }
}

// With no packages, the third argument is the result: 1 differs from the current 4 and is
// returned, but it matches the current 1 in the second call.
TEST(PageLayout, APageWithoutMemosReturnsToTheConfiguredTextSize) {
    EXPECT_EQ(layer::layout_for_loaded_page({}, 4, 1), (layer::PageLayout{0, 1u}));
    EXPECT_EQ(layer::layout_for_loaded_page({}, 1, 1), (layer::PageLayout{0, std::nullopt}));
}

// Anchored objects follow their words, so only objects without a usable anchor hold the
// page at the width they were drawn at; the stored width is used as before for those.
TEST(PageLayout, OnlyObjectsWithoutAnAnchorLockTheWidth) {
    memo::Anchor anchor;
    // A quoted passage gives the anchor something usable, so boxes made by anchored() never hold
    // the width.
    anchor.start.quote = memo::AnchorQuote{"words of the page", "", ""};
    auto anchored = [&] {
        auto box = std::make_unique<memo::PrimitiveObject>();
        box->set_anchor(anchor);
        return box;
    };
    auto broken = [] {
        // An anchor of a later version: kept, but no anchor this program can use.
        auto box = std::make_unique<memo::PrimitiveObject>();
        const std::string bytes = std::string("\x02\0\0\0", 4);
        // The PRIM length of 12 covers the nested ANCH chunk: four tag bytes, four length bytes
        // and four payload bytes.
        const std::string chunk =
            "PRIM" + std::string("\x0c\0\0\0", 4) + "ANCH" + std::string("\x04\0\0\0", 4) + bytes;
        tarn::MemoryStream in(chunk);
        // read must succeed and keep the anchor, or this case would only test an object with no
        // anchor at all.
        EXPECT_TRUE(box->read(in));
        EXPECT_TRUE(box->has_anchor());
        return box;
    };
    const struct {
        const char* name;
        std::vector<std::function<std::unique_ptr<memo::MemoObject>()>> top, frame;
        layer::PageLayout expected;
    } cases[] = {
        {"every object anchored", {anchored, anchored}, {anchored}, {0, 1u}},
        {"one object in a frame without",
         {anchored},
         {[] { return std::make_unique<memo::PrimitiveObject>(); }},
         {800, std::nullopt}},
        {"an anchor this program cannot read", {broken}, {}, {800, std::nullopt}},
        {"an object of an unknown kind",
         {anchored, [] { return std::make_unique<memo::OpaqueObject>(99); }},
         {},
         {0, 1u}},
    };
    for (const auto& c : cases) {
        memo::MemoPackage top, frame;
        // Both packages are 800 wide at size 2. A locking object therefore yields {800, nullopt},
        // because 2 is already current. When nothing locks, the configured 1 is returned.
        top.page_width = frame.page_width = 800;
        top.text_size = frame.text_size = 2;
        for (const auto& make : c.top) top.add_object(make());
        for (const auto& make : c.frame) frame.add_object(make());
        const memo::MemoPackage* list[] = {&top, &frame};
        EXPECT_EQ(layer::layout_for_loaded_page(list, 2, 1), c.expected) << c.name;
        // A lock is needed exactly when the chosen width is non-zero.
        EXPECT_EQ(layer::needs_width_lock(list), c.expected.width != 0) << c.name;
    }
}

}  // namespace
