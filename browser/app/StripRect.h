#pragma once

namespace pelko {

// A rectangle of the tab strip, in the strip's own pixels. Plain data.
struct StripRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    int right() const { return x + width; }
    int bottom() const { return y + height; }
    // Half-open: the right and bottom edges belong to the next rectangle.
    bool contains(int px, int py) const { return px >= x && px < right() && py >= y && py < bottom(); }

    bool operator==(const StripRect&) const = default;
};

}  // namespace pelko
