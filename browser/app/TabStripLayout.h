#pragma once

#include "browser/app/StripRect.h"

namespace pelko {

// Where the tab strip puts its tabs: rows of equal cells 150 × 20 pixels, as many per row as
// the strip's width holds (at least one), rows 25 pixels apart. Inside a cell: the page icon
// at the left, the title between 20 pixels from the left and 18 from the right, and the close
// box, 16 × 16, from 18 to 2 pixels left of the right edge and 1 pixel below the top.
// Plain logic: any thread.
class TabStripLayout {
public:
    static constexpr int kCellWidth = 150;
    static constexpr int kCellHeight = 20;
    static constexpr int kRowHeight = 25;
    static constexpr int kIconSize = 16;
    static constexpr int kCloseBoxSize = 16;

    // A width below zero counts as zero; a negative count as none.
    TabStripLayout(int strip_width, int tab_count);

    int cells_per_row() const { return cells_per_row_; }
    int rows() const;
    // The strip's height: 25 pixels a row, 0 without tabs.
    int height() const { return rows() * kRowHeight; }

    // The cell of a tab; an empty rectangle for an index that is not a tab.
    StripRect TabRect(int index) const;
    // The tab whose cell holds the point, or -1.
    int TabAt(int x, int y) const;
    StripRect close_box(int index) const;
    StripRect icon_rect(int index) const;
    StripRect title_rect(int index) const;

private:
    int cells_per_row_;
    int tab_count_;
};

}  // namespace pelko
