#include <gtest/gtest.h>

#include "browser/app/TabStripInput.h"
#include "browser/app/TabStripLayout.h"

using namespace pelko;

namespace {

TEST(TabStripLayout, CellsPerRowRowsAndHeight) {
    const struct {
        int width;
        int tabs;
        int per_row;
        int height;
    } cases[] = {
        {449, 5, 2, 75},   // 2 per row, 3 rows of 25 pixels
        {450, 5, 3, 50},
        {449, 0, 2, 0},    // no tabs, no strip
        {149, 3, 1, 75},   // narrower than a cell: one per row
        {0, 1, 1, 25},
        {-20, 2, 1, 50},
        {1500, 10, 10, 25},
        {1500, 11, 10, 50},
    };
    for (const auto& c : cases) {
        TabStripLayout layout(c.width, c.tabs);
        EXPECT_EQ(layout.cells_per_row(), c.per_row) << c.width << " " << c.tabs;
        EXPECT_EQ(layout.height(), c.height) << c.width << " " << c.tabs;
    }
}

TEST(TabStripLayout, TabAtFindsCellsAndNothingBesideThem) {
    TabStripLayout layout(449, 5);  // 2 per row
    EXPECT_EQ(layout.TabRect(3), (StripRect{150, 27, 150, 20}));
    EXPECT_EQ(layout.TabRect(5), StripRect{});
    const struct {
        int x, y, tab;
    } cases[] = {
        {0, 2, 0},     {149, 21, 0}, {150, 2, 1},  {160, 30, 3},
        {10, 55, 4},   {160, 55, -1},  // the third row holds one tab
        {10, 23, -1},  // between two rows
        {300, 5, -1},  // right of the last column
        {10, 1, -1},   {-1, 5, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(layout.TabAt(c.x, c.y), c.tab) << c.x << "," << c.y;
}

TEST(TabStripLayout, CellParts) {
    TabStripLayout layout(300, 2);
    const StripRect cell = layout.TabRect(1);
    EXPECT_EQ(layout.close_box(1), (StripRect{cell.right() - 18, cell.y + 1, 16, 16}));
    EXPECT_EQ(layout.title_rect(1).x, cell.x + 20);
    EXPECT_EQ(layout.title_rect(1).right(), cell.right() - 18);
    EXPECT_EQ(layout.icon_rect(1).width, 16);
}

class LayoutGeometry : public TabStripInput::Geometry {
public:
    explicit LayoutGeometry(const TabStripLayout& layout) : layout_(layout) {}
    int tab_at(int x, int y) const override { return layout_.TabAt(x, y); }
    bool in_close_box(int index, int x, int y) const override { return layout_.close_box(index).contains(x, y); }

private:
    const TabStripLayout& layout_;
};

TEST(TabStripInput, CloseBoxClosesOnlyWithinTheDragThreshold) {
    TabStripLayout layout(600, 3);
    LayoutGeometry geometry(layout);
    const StripRect box = layout.close_box(1);
    const int x = box.x + 6, y = box.y + 6;
    const struct {
        int dx, dy;
        int selected;
        int closed;
    } cases[] = {
        {0, 0, 1, 1},  {3, 0, 1, 1},  {-3, 3, 1, 1},  // up to 3 pixels: a click
        {4, 0, 1, -1}, {0, -4, 1, -1},                // 4 pixels: a drag start
        {0, 0, 0, -1},                                // the box of a tab that is not selected
        {-20, 0, 1, -1},                              // released on the title
    };
    for (const auto& c : cases) {
        TabStripInput input(geometry);
        EXPECT_EQ(input.press(x, y), 1);
        const bool drag = input.motion(x + c.dx, y + c.dy);
        EXPECT_EQ(drag, std::abs(c.dx) > 3 || std::abs(c.dy) > 3);
        EXPECT_EQ(input.release(x + c.dx, y + c.dy, c.selected), c.closed) << c.dx << "," << c.dy;
    }
}

TEST(TabStripInput, ADragStartsOnceAndEndsWithTheButton) {
    TabStripLayout layout(600, 3);
    LayoutGeometry geometry(layout);
    TabStripInput input(geometry);
    EXPECT_FALSE(input.motion(50, 50));  // no button
    input.press(10, 10);
    EXPECT_TRUE(input.motion(20, 10));
    EXPECT_FALSE(input.motion(40, 10));
    // Back over the close box does not make the drag a click.
    const StripRect box = layout.close_box(0);
    EXPECT_EQ(input.release(box.x + 1, box.y + 1, 0), -1);
    EXPECT_EQ(input.release(box.x + 1, box.y + 1, 0), -1);  // no press
}

TEST(TabStripInput, WheelStepsWithoutWrapping) {
    EXPECT_EQ(TabStripInput::wheel(-1, 0, 3), 1);  // towards the user: next
    EXPECT_EQ(TabStripInput::wheel(-1, 2, 3), 2);
    EXPECT_EQ(TabStripInput::wheel(1, 2, 3), 1);
    EXPECT_EQ(TabStripInput::wheel(1, 0, 3), 0);
    EXPECT_EQ(TabStripInput::wheel(1, -1, 0), -1);
}

}  // namespace
