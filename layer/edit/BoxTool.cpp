/*
 * Drives the drag that creates a box-shaped object from a template. A press on a page collapses
 * the template shape to a point at the page position and records the package address and page
 * origin. Each move stretches the right and bottom edges and redraws the old and new painted areas
 * together. The release normalises the rectangle and calls finish, which adds a copy with undo.
 * The shape stays in page coordinates of the press document; origin_ converts it to client
 * coordinates and is refreshed at every event, so scrolling during a drag keeps the edge under the
 * pointer.
 */
#include "layer/edit/BoxTool.h"

#include <algorithm>
#include <utility>

#include "layer/edit/PageLayer.h"
#include "layer/render/PaintBounds.h"

namespace layer {

namespace {

// The bounding box of both rectangles, so one redraw erases where the feedback was and paints
// where it now is.
memo::Rect unite(const memo::Rect& a, const memo::Rect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

}  // namespace

void BoxTool::Activate() {
    active_ = true;
    services_.set_cursor(behaviour_.cursor);
    if (PageLayer* page = layer()) {
        if (behaviour_.clears_selection) page->ClearSelection();
        page->Focus();
    }
}

void BoxTool::Deactivate() {
    active_ = false;
    // Taken before dragging_ is cleared: only a drag that was on screen needs its feedback erased.
    const bool shown = dragging_;
    dragging_ = false;
    address_.clear();
    if (PageLayer* page = layer()) {
        if (behaviour_.clears_selection) page->ClearSelection();
        if (shown) page->RedrawFeedback();
    }
}

memo::Rect BoxTool::template_client_area() {
    // The 2-pixel margin covers antialiasing around the painted bounds; each edge is clamped into
    // the 32-bit range of memo::Rect.
    const Box painted = paint_bounds(shape()).inflate(2).offset(origin_.x, origin_.y);
    return {static_cast<std::int32_t>(std::clamp<std::int64_t>(painted.left, INT32_MIN, INT32_MAX)),
            static_cast<std::int32_t>(std::clamp<std::int64_t>(painted.top, INT32_MIN, INT32_MAX)),
            static_cast<std::int32_t>(std::clamp<std::int64_t>(painted.right, INT32_MIN, INT32_MAX)),
            static_cast<std::int32_t>(std::clamp<std::int64_t>(painted.bottom, INT32_MIN, INT32_MAX))};
}

void BoxTool::DrawFeedback(cairo_t* cr, const FrameDocument& document, const memo::Rect& clip) {
    draw_lingering(cr, document, clip);
    PageLayer* page = layer();
    // The dragged shape is drawn only for the document it was pressed on, and not while the page
    // has a selection.
    if (!dragging_ || page == nullptr || page->selected() || !is_document_of(document, address_)) return;
    feedback_.paint(cr, clip, document.PageOrigin(), shape());
}

bool BoxTool::OnLButtonDown(std::uint32_t, std::int32_t x, std::int32_t y) {
    std::optional<Press> press = press_on_page(x, y, behaviour_.cursor);
    if (!press) return true;
    apply_options();
    // A zero-size rectangle at the press point; later events move only its right and bottom edges.
    shape().set_rect({press->page.x, press->page.y, press->page.x, press->page.y});
    address_ = std::move(press->address);
    origin_ = press->origin;
    press_ = press->client;
    dragging_ = true;
    return false;
}

bool BoxTool::OnMouseMove(std::uint32_t flags, std::int32_t x, std::int32_t y) {
    PageLayer* page = layer();
    if (page == nullptr) return true;
    services_.set_cursor(behaviour_.cursor);
    if (!dragging_ || address_.empty()) return false;
    // Measured with the old origin_, so it is the area actually painted by the last redraw.
    const memo::Rect before = template_client_area();
    origin_ = page_origin(address_, origin_);
    memo::Rect r = shape().rect();
    r.right = x - origin_.x;
    r.bottom = y - origin_.y;
    if (behaviour_.min_size > 0) {
        // The rectangle does not flip while dragging.
        r.right = std::max(r.right, r.left + behaviour_.min_size);
        r.bottom = std::max(r.bottom, r.top + behaviour_.min_size);
    }
    if (behaviour_.squares && (flags & kShiftHeld) != 0) r.bottom = r.top + (r.right - r.left);
    // An unchanged rectangle needs no redraw.
    if (r == shape().rect()) return false;
    shape().set_rect(r);
    page->RedrawFeedback(unite(before, template_client_area()));
    return false;
}

bool BoxTool::OnLButtonUp(std::uint32_t flags, std::int32_t x, std::int32_t y) {
    services_.set_cursor(behaviour_.cursor);
    PageLayer* page = layer();
    if (!dragging_) {
        release_without_drag(x, y);
        return false;
    }
    dragging_ = false;
    if (address_.empty() || page == nullptr) return false;
    const memo::Rect before = template_client_area();
    origin_ = page_origin(address_, origin_);
    const memo::Point point{x - origin_.x, y - origin_.y};
    // Empties address_ at once, so DrawFeedback and later moves see no press document.
    const std::string address = std::exchange(address_, std::string());
    if (point.x >= 0) {
        memo::Rect r = shape().rect();
        r.right = point.x;
        r.bottom = point.y;
        // The release takes the true rectangle: a drag up or left swaps the edges, e.g. left 100
        // and right 60 become 60 and 100.
        if (r.left > r.right) std::swap(r.left, r.right);
        if (r.top > r.bottom) std::swap(r.top, r.bottom);
        if (behaviour_.squares && (flags & kShiftHeld) != 0) r.bottom = r.top + (r.right - r.left);
        shape().set_rect(r);
        // A release at (x 103, y 104) from a press at (100, 100) gives 3 x 4 and creates the
        // object; 2 x 2 or smaller does not.
        if (r.right - r.left > 2 && r.bottom - r.top > 2) finish(address);
    }
    // Erases the outline as it was painted before the release.
    if (PageLayer* shown = layer()) shown->RedrawFeedback(before);
    return false;
}

void BoxTool::finish(const std::string& address) {
    PageLayer* page = layer();
    memo::MemoPackage* package = package_at(address);
    if (page == nullptr || package == nullptr) return;
    std::unique_ptr<memo::MemoObject> object = shape().Clone();
    // Each created object gets a fresh id, so the template can be cloned again for the next drag.
    object->set_id(memo::ObjectId());
    linger(*object, address);
    page->edits().AddObjectWithUndo(*package, std::move(object));
    services_.switch_mode(EditMode::Select);
}

}  // namespace layer
