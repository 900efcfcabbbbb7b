#include <gtest/gtest.h>

#include <climits>

#include "layer/edit/PageLayout.h"
#include "memo/PrimitiveObject.h"

namespace {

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
        const memo::MemoPackage* list[] = {nullptr, &package};
        EXPECT_EQ(layer::layout_for_loaded_page(list, 2, 2), c.expected) << c.width << " " << c.text_size;
    }
}

TEST(PageLayout, APageWithoutMemosReturnsToTheConfiguredTextSize) {
    EXPECT_EQ(layer::layout_for_loaded_page({}, 4, 1), (layer::PageLayout{0, 1u}));
    EXPECT_EQ(layer::layout_for_loaded_page({}, 1, 1), (layer::PageLayout{0, std::nullopt}));
}

}  // namespace
