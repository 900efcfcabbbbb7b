/*
 * Runs select mode from mouse events: a left press chooses between resizing, moving and starting
 * an area, later moves apply deltas in page coordinates, and the release anchors a changed object
 * or settles the area. The drag flags and press state live in the tool and end_drag clears them at
 * each press and release. The first real movement of a drag notes one undo record and bakes the
 * placement before any change. Delete works on the same selection and area.
 */
#include "layer/edit/SelectTool.h"

#include <algorithm>
#include <cstdlib>

#include "layer/edit/LockRule.h"
#include "layer/edit/PageLayer.h"
#include "layer/edit/TextEditing.h"
#include "memo/LocalMemoStore.h"

namespace layer {

namespace {

memo::Rect normalised(const memo::Rect& r) {
    return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

}  // namespace

memo::Rect SelectTool::released_area(const memo::Rect& area) {
    memo::Rect r = normalised(area);
    // Example: {10, 10, 12, 40} is 2 wide, so it becomes the empty {10, 10, 10, 10}; a width of
    // exactly 3 is kept.
    if (r.right - r.left < 3 || r.bottom - r.top < 3) r = {r.left, r.top, r.left, r.top};
    // Left and top are raised to 0 and right and bottom kept no lower: {-5, 20, 30, 40} gives {0,
    // 20, 30, 40}, and {-10, 0, -4, 9} gives {0, 0, 0, 9}.
    const std::int32_t dx = std::max(0, -r.left);
    const std::int32_t dy = std::max(0, -r.top);
    r.left += dx;
    r.top += dy;
    r.right = std::max(r.right, r.left);
    r.bottom = std::max(r.bottom, r.top);
    return r;
}

void SelectTool::Activate() {
    services_.set_cursor(ToolCursor::Select);
    if (PageLayer* page = layer()) page->Focus();
}

void SelectTool::Deactivate() {
    // Drops any drag in progress before the text edit is finished and the selection cleared.
    end_drag();
    // Leaving the mode confirms a text being edited.
    services_.finish_text_edit();
    if (PageLayer* page = layer()) {
        page->ClearSelection();
        page->Redraw();
    }
}

void SelectTool::end_drag() {
    dragging_ = moving_ = resizing_ = noted_ = false;
}

bool SelectTool::OnLButtonDown(std::uint32_t, std::int32_t x, std::int32_t y) {
    services_.set_cursor(ToolCursor::Select);
    PageLayer* page = layer();
    if (page == nullptr) return true;
    // Kept even when the press is outside every document, for the click test on release.
    press_ = {x, y};
    const FrameDocument* document = page->FindDocumentAt({x, y});
    // Outside every document's frame no drag starts and true is returned.
    if (document == nullptr || !document->frame_rect.contains({x, y})) return true;
    page->Focus();
    const memo::Point point = document->to_page({x, y});
    origin_ = document->PageOrigin();
    last_ = point;
    const std::string address = memo::LocalMemoStore::store_address(document->url);
    address_ = address;
    const memo::MemoPackage* package = page->store().package_for(address, false);
    end_drag();
    const std::string user = page->user_name();
    bool on_object = false;
    // With no package for the document no object can be hit, so the press starts an area.
    if (package != nullptr) {
        const std::optional<ObjectRef> selected = page->selected();
        const memo::MemoObject* object = selected ? page->find_object(*selected) : nullptr;
        // The handle is tested on the bounds as shown, falling back to the stored bounds when
        // shown_bounds has none.
        const memo::Rect shown =
            object != nullptr ? page->shown_bounds(*selected).value_or(object->GetBounds()) : memo::Rect{};
        // Example: shown bottom-right (200, 120) and a press at page (198, 123) is within 3 on
        // both axes and resizes; (196, 120) is not and falls to the hit test. Only the selected
        // object of the press document qualifies.
        if (object != nullptr && selected->address == address && object->IsResizable() &&
            std::abs(shown.right - point.x) <= 3 && std::abs(shown.bottom - point.y) <= 3) {
            // Authors' locks hold: another user's locked object stays as it is.
            on_object = true;
            // on_object is set even when the lock forbids the change, so a press on a locked
            // object never starts an area.
            resizing_ = may_edit(*object, user);
        } else if (std::optional<ObjectRef> hit = page->HitObject({x, y})) {
            on_object = true;
            // A press on another object selects it; a locked one is selected while moving_ stays
            // false.
            if (selected != hit) page->Select(*hit);
            const memo::MemoObject* target = page->find_object(*hit);
            moving_ = target != nullptr && may_edit(*target, user);
        }
    }
    // An empty area at the press point; its url is kept for the updates during the drag.
    if (!on_object) {
        page->ClearSelection();
        area_url_ = document->url;
        page->set_selected_area(document->url, {point.x, point.y, point.x, point.y});
    }
    dragging_ = true;
    return false;
}

bool SelectTool::OnMouseMove(std::uint32_t, std::int32_t x, std::int32_t y) {
    services_.set_cursor(ToolCursor::Select);
    PageLayer* page = layer();
    if (!dragging_ || page == nullptr) return false;
    // In page coordinates: the page may scroll under a dragged object.
    origin_ = page_origin(address_, origin_);
    const memo::Point point{x - origin_.x, y - origin_.y};
    const std::optional<ObjectRef> selected = page->selected();
    if (selected) {
        // Nothing changes until the page point moves, so a press held still notes no undo record.
        if ((moving_ || resizing_) && (point.x != last_.x || point.y != last_.y)) {
            if (!noted_) {
                // A refused record ends the drag and leaves the object unchanged.
                if (!page->edits().NoteModification(*selected)) {
                    end_drag();
                    return false;
                }
                // The drag starts where the user sees the object.
                page->bake_placement(*selected);
                noted_ = true;
            }
            // Looked up after the record and the bake; the drag ends if the object went.
            memo::MemoObject* object = page->find_object(*selected);
            if (object == nullptr) {
                end_drag();
                return false;
            }
            // Deltas from the previous event: going from page (50, 50) to (54, 48) moves or
            // resizes by (4, -2).
            if (resizing_)
                object->ResizeBy(point.x - last_.x, point.y - last_.y);
            else
                object->MoveBy(point.x - last_.x, point.y - last_.y);
            page->object_changed(*selected);
        }
    } else if (!page->selected_area_url().empty()) {
        const memo::Rect client = page->client_rect();
        // The pointer is clamped to the client rect, so an area dragged past the window edge stops
        // at its last pixel; right and bottom are then stored in page coordinates of the press
        // document.
        const std::int32_t cx = std::clamp(x, client.left, std::max(client.left, client.right - 1));
        const std::int32_t cy = std::clamp(y, client.top, std::max(client.top, client.bottom - 1));
        memo::Rect area = page->selected_area();
        area.right = cx - origin_.x;
        area.bottom = cy - origin_.y;
        page->set_selected_area(area_url_, area);
    }
    // last_ follows every event, also those that changed nothing.
    last_ = point;
    return false;
}

bool SelectTool::OnLButtonUp(std::uint32_t, std::int32_t x, std::int32_t y) {
    services_.set_cursor(ToolCursor::Select);
    PageLayer* page = layer();
    if (page == nullptr) return false;
    // Read before end_drag clears the flags.
    const bool was_dragging = dragging_;
    const bool changed = noted_;
    end_drag();
    const std::optional<ObjectRef> selected = page->selected();
    // A moved or resized object is anchored where it now lies.
    if (changed && selected) page->record_anchor(*selected);
    // dragging_ is false here when the press started no drag or OnLButtonDblClk ended it; a
    // release within 3 pixels of the press then opens the editor on a selected object the user may
    // edit.
    if (!was_dragging && selected && std::abs(x - press_.x) <= 3 && std::abs(y - press_.y) <= 3) {
        const memo::MemoObject* object = page->find_object(*selected);
        if (object != nullptr && may_edit(*object, page->user_name())) edit_text_box(*page, services_, *selected);
    }
    // The area is settled only when no object is selected.
    if (!page->selected_area_url().empty() && !selected)
        page->set_selected_area(area_url_, released_area(page->selected_area()));
    return false;
}

bool SelectTool::OnLButtonDblClk(std::uint32_t, std::int32_t, std::int32_t) {
    // The second press of a double click is a click on the object, not a drag: a move it
    // began has not moved yet (a moved object is recorded already and stays a drag).
    if (!noted_) end_drag();
    return false;
}

bool SelectTool::OnRButtonUp(std::uint32_t, std::int32_t x, std::int32_t y) {
    PageLayer* page = layer();
    if (page == nullptr) return true;
    const FrameDocument* document = page->FindDocumentAt({x, y});
    if (document == nullptr || !document->frame_rect.contains({x, y})) return true;
    page->Focus();
    // A right click on an object selects it when needed and offers its menu; elsewhere in the
    // document it clears the selection.
    if (std::optional<ObjectRef> hit = page->HitObject({x, y})) {
        if (page->selected() != hit) page->Select(*hit);
        services_.object_menu(*hit);
    } else {
        page->ClearSelection();
    }
    return false;
}

void SelectTool::Delete() {
    PageLayer* page = layer();
    if (page == nullptr) return;
    if (const std::optional<ObjectRef> selected = page->selected()) {
        const memo::MemoObject* object = page->find_object(*selected);
        if (object != nullptr) {
            // A refusal leaves the object and any area in place; only the message is shown.
            if (const char* refusal = deletion_refusal(*object, page->user_name())) {
                services_.show_message(refusal);
                return;
            }
            page->ClearSelection();
            page->edits().DeleteObjectWithUndo(*selected);
        }
    }
    // Normalised first, so an area dragged up or left still counts; a zero width or height means
    // no area.
    const memo::Rect area = normalised(page->selected_area());
    const std::string area_url = page->selected_area_url();
    if (area_url.empty() || area.right <= area.left || area.bottom <= area.top) {
        page->ClearSelection();
        page->Redraw();
        return;
    }
    const std::string user = page->user_name();
    // The objects the area touches where they are shown, topmost first.
    std::vector<ObjectRef> doomed;
    for (const ObjectRef& ref : page->shown_objects_touching(area_url, area)) {
        const memo::MemoObject* object = page->find_object(ref);
        if (object != nullptr && object->known_kind() && may_edit(*object, user)) doomed.push_back(ref);
    }
    page->ClearSelection();
    // The selection is cleared first, then each listed object goes through DeleteObjectWithUndo,
    // topmost first.
    for (const ObjectRef& ref : doomed) page->edits().DeleteObjectWithUndo(ref);
    page->Redraw();
}

}  // namespace layer
