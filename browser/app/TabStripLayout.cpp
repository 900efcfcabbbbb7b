/*
 * Computes tab cell rectangles from the strip width and tab count, filling rows left to right. The
 * icon, title and close-box rectangles are all derived from TabRect, so an index that is not a tab
 * gives empty rectangles throughout.
 */
#include "browser/app/TabStripLayout.h"

#include <algorithm>

namespace pelko {

namespace {

// Rows leave room above a cell for the selected tab, drawn a pixel taller.
constexpr int kRowTopMargin = 2;

}  // namespace

TabStripLayout::TabStripLayout(int strip_width, int tab_count)
    : cells_per_row_(std::max(1, std::max(strip_width, 0) / kCellWidth)), tab_count_(std::max(tab_count, 0)) {}

// Ceiling division: 5 tabs at 2 per row give 4 / 2 + 1 = 3 rows.
int TabStripLayout::rows() const { return tab_count_ == 0 ? 0 : (tab_count_ - 1) / cells_per_row_ + 1; }

StripRect TabStripLayout::TabRect(int index) const {
    if (index < 0 || index >= tab_count_) return {};
    // Index 3 at 2 per row is column 1, row 1: x 150, y 25 + 2 = 27.
    return {(index % cells_per_row_) * kCellWidth, (index / cells_per_row_) * kRowHeight + kRowTopMargin,
            kCellWidth, kCellHeight};
}

int TabStripLayout::TabAt(int x, int y) const {
    if (x < 0 || y < 0) return -1;
    const int column = x / kCellWidth;
    // Rows are 25 apart but cells are 20 tall and start 2 down, so points in the gaps fail the
    // contains check and give -1, as do points past the last tab, whose rectangle is empty.
    const int row = y / kRowHeight;
    if (column >= cells_per_row_) return -1;
    const int index = row * cells_per_row_ + column;
    return TabRect(index).contains(x, y) ? index : -1;
}

StripRect TabStripLayout::close_box(int index) const {
    const StripRect cell = TabRect(index);
    if (cell.width == 0) return {};
    // A 150-wide cell at x 0 puts the box at 132 to 148, leaving 2 pixels to the edge.
    return {cell.right() - 18, cell.y + 1, kCloseBoxSize, kCloseBoxSize};
}

StripRect TabStripLayout::icon_rect(int index) const {
    const StripRect cell = TabRect(index);
    if (cell.width == 0) return {};
    // Centred vertically: (20 - 16) / 2 = 2 below the cell top.
    return {cell.x + 2, cell.y + (kCellHeight - kIconSize) / 2, kIconSize, kIconSize};
}

StripRect TabStripLayout::title_rect(int index) const {
    const StripRect cell = TabRect(index);
    if (cell.width == 0) return {};
    // 20 pixels for the icon and 18 for the close box: 150 - 38 = 112 wide.
    return {cell.x + 20, cell.y, cell.width - 20 - 18, cell.height};
}

}  // namespace pelko
