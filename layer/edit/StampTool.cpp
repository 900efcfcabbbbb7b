/*
 * Places stamp objects on left presses and erases stamps with a right drag through the base tool's
 * erasing helpers. A placed stamp takes its rectangle from stamp_rect, lingers for the feedback
 * drawing, then is added to the package under the press with an undo record.
 */
#include "layer/edit/StampTool.h"

#include "layer/edit/PageLayer.h"

namespace layer {

// Example for a 40 x 20 picture at (100, 100): kDouble gives {60, 80, 140, 120}, kHalf {90, 95,
// 110, 105}, any other size the natural {80, 90, 120, 110}. Halves round down, so a 41-wide
// natural stamp spans 80 to 121.
memo::Rect StampTool::stamp_rect(memo::Point p, std::int32_t w, std::int32_t h, std::int32_t size) {
    switch (size) {
        case StampOptions::kDouble:
            return {p.x - w, p.y - h, p.x - w + 2 * w, p.y - h + 2 * h};
        case StampOptions::kHalf:
            return {p.x - w / 4, p.y - h / 4, p.x - w / 4 + w / 2, p.y - h / 4 + h / 2};
        default:
            return {p.x - w / 2, p.y - h / 2, p.x - w / 2 + w, p.y - h / 2 + h};
    }
}

void StampTool::Activate() {
    services_.set_cursor(ToolCursor::Stamp);
    if (PageLayer* page = layer()) {
        page->ClearSelection();
        page->Focus();
    }
}

void StampTool::DrawFeedback(cairo_t* cr, const FrameDocument& document, const memo::Rect& clip) {
    draw_lingering(cr, document, clip);
}

bool StampTool::OnLButtonDown(std::uint32_t, std::int32_t x, std::int32_t y) {
    std::optional<Press> press = press_on_page(x, y, ToolCursor::Stamp);
    if (!press) return true;
    PageLayer* page = layer();
    // No library, an empty name or a name the library lacks places nothing.
    const tarn::RasterImage* picture =
        stamps_ != nullptr && !options.name.empty() ? stamps_->find(options.name) : nullptr;
    if (picture == nullptr || page == nullptr) return false;
    memo::MemoPackage* package = package_at(press->address);
    if (package == nullptr) return false;
    auto stamp = std::make_unique<memo::StampObject>();
    stamp->name = options.name;
    stamp->set_rect(stamp_rect(press->page, picture->width(), picture->height(), options.size));
    // linger runs before the stamp is moved into the package, while it is still owned here.
    linger(*stamp, press->address);
    page->edits().AddObjectWithUndo(*package, std::move(stamp));
    return false;
}

bool StampTool::OnMouseMove(std::uint32_t, std::int32_t x, std::int32_t y) {
    // The cursor is reset only when erase_moving returns false.
    if (!erase_moving(x, y)) services_.set_cursor(ToolCursor::Stamp);
    return false;
}

bool StampTool::OnLButtonUp(std::uint32_t, std::int32_t, std::int32_t) {
    services_.set_cursor(ToolCursor::Stamp);
    return false;
}

bool StampTool::OnRButtonDown(std::uint32_t, std::int32_t x, std::int32_t y) {
    begin_erasing(x, y, memo::kStamp);
    return false;
}

bool StampTool::OnRButtonUp(std::uint32_t, std::int32_t, std::int32_t) {
    end_erasing(ToolCursor::Stamp);
    return false;
}

}  // namespace layer
