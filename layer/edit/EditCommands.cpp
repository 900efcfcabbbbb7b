/*
 * Carries out the edit commands undo, cut, copy, paste, delete and clear on the active tab's layer
 * reached through the host; while browsing, undo, cut, copy and text paste are passed to the page
 * instead. Copying an object puts its bytes and a rendered picture on the clipboard and keeps the
 * object in memo_ for later pastes; copying a selected area waits for an asynchronous snapshot and
 * paints the shown memos over it. Pasting tries a clipboard memo, then a picture, then text, then
 * the kept object. Cut and clear record undo before removing anything, and the layer is redrawn
 * afterwards.
 */
#include "layer/edit/EditCommands.h"

#include <algorithm>

#include "foundation/image/CairoInterop.h"
#include "foundation/image/ImageLimits.h"
#include "foundation/stream/DebugLog.h"
#include "layer/edit/LockRule.h"
#include "layer/edit/PageLayer.h"
#include "layer/edit/PhotoInsertion.h"
#include "layer/edit/UndoStack.h"
#include "layer/render/ObjectPainter.h"
#include "layer/render/PaintBounds.h"
#include "layer/render/PaintTarget.h"
#include "memo/LocalMemoStore.h"

namespace layer {

namespace {

// Orders the corners so left <= right and top <= bottom, whichever direction the rect was given
// in.
memo::Rect normalised(const memo::Rect& r) {
    return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

// A zero width or height counts as empty.
bool is_empty(const memo::Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

bool inside(const memo::Rect& inner, const memo::Rect& outer) {
    return outer.left <= inner.left && outer.top <= inner.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// The selected area, normalised; empty when there is none.
memo::Rect selected_area(const PageLayer& layer) {
    // An area counts only when it has a document url and no object is selected; a selected object
    // takes precedence over the area.
    if (layer.selected_area_url().empty() || layer.selected()) return {};
    const memo::Rect area = normalised(layer.selected_area());
    return is_empty(area) ? memo::Rect{} : area;
}

// Paints the objects of `package` over `page`, a picture of the page area `area`.
void paint_over(tarn::RasterImage& page, const memo::Rect& area, const memo::MemoPackage& package,
                ObjectPainter& painter) {
    tarn::CairoSurfacePtr surface = tarn::wrap_pixels(page);
    if (!surface) return;
    cairo_t* cr = cairo_create(surface.get());
    PaintTarget target;
    target.cr = cr;
    target.pixels = &page;
    // The origin is the negated area corner, so page point (area.left, area.top) lands on pixel
    // (0,0): with area left 100, an object at page x 130 paints at x 30.
    target.origin_x = -static_cast<std::int64_t>(area.left);
    target.origin_y = -static_cast<std::int64_t>(area.top);
    target.clip = Box::sized(0, 0, page.width(), page.height());
    target.holds_page = true;
    // Objects are painted in package order, so later objects cover earlier ones.
    for (std::size_t i = 0; i < package.object_count(); ++i) painter.paint(*package.object_at(i), target);
    cairo_destroy(cr);
    cairo_surface_flush(surface.get());
}

}  // namespace

// Without an active layer every command is disabled; while browsing, copy, cut and undo stay
// enabled because the page handles them, and text on the clipboard enables paste only then.
bool EditCommands::enabled(EditCommand command) const {
    PageLayer* layer = host_.active_layer();
    if (layer == nullptr) return false;
    const bool browse = browsing();
    const bool selected = layer->selected().has_value();
    SystemClipboard& clipboard = host_.clipboard();
    switch (command) {
        case EditCommand::Copy:
            return browse || selected || !is_empty(selected_area(*layer));
        case EditCommand::Cut:
            return browse || selected;
        case EditCommand::Delete:
            return !browse && selected;
        case EditCommand::Paste:
            return clipboard.has_memo() || clipboard.has_picture() || memo_.object() != nullptr ||
                   (browse && clipboard.has_text());
        case EditCommand::Undo:
            return browse || !layer->undo_stack().empty();
        case EditCommand::Clear:
            return true;
    }
    return false;
}

void EditCommands::run(EditCommand command) {
    switch (command) {
        case EditCommand::Undo:
            return undo();
        case EditCommand::Cut:
            return cut();
        case EditCommand::Copy:
            return copy();
        case EditCommand::Paste:
            return paste();
        case EditCommand::Delete:
            return Delete();
        case EditCommand::Clear:
            return clear();
    }
}

void EditCommands::undo() {
    if (browsing()) {
        host_.page_command(EditCommand::Undo);
        return;
    }
    PageLayer* layer = host_.active_layer();
    if (layer == nullptr || layer->undo_stack().empty()) return;
    // The selection is cleared first, then the effect's kind picks the refresh: one changed
    // object, one removed object with its old bounds, or whole packages replaced, which also needs
    // the page layout applied again.
    layer->ClearSelection();
    const UndoEffect effect = layer->undo_stack().undo(layer->store());
    switch (effect.kind) {
        case UndoEffect::Kind::Changed:
            layer->object_changed(effect.object);
            break;
        case UndoEffect::Kind::Removed:
            layer->object_removed(effect.object, effect.bounds);
            break;
        case UndoEffect::Kind::Packages:
            layer->packages_replaced();
            layer->apply_page_layout();
            break;
        case UndoEffect::Kind::None:
            break;
    }
    layer->Redraw();
}

// The picture is sized to the object's paint bounds; empty or unacceptably large bounds, a failed
// surface or any exception all give an empty image.
tarn::RasterImage EditCommands::picture_of(const memo::MemoObject& object) {
    const Box bounds = paint_bounds(object);
    tarn::RasterImage picture;
    if (bounds.empty() || !tarn::image_size_acceptable(bounds.width(), bounds.height())) return picture;
    try {
        tarn::CairoSurfacePtr surface = tarn::create_drawing_surface(picture, static_cast<std::int32_t>(bounds.width()),
                                                                     static_cast<std::int32_t>(bounds.height()));
        if (!surface) return {};
        cairo_t* cr = cairo_create(surface.get());
        PaintTarget target;
        target.cr = cr;
        target.pixels = &picture;
        target.origin_x = -bounds.left;
        target.origin_y = -bounds.top;
        target.clip = Box::sized(0, 0, bounds.width(), bounds.height());
        painter_.paint(object, target);
        cairo_destroy(cr);
        cairo_surface_flush(surface.get());
        surface.reset();
        // Runs after the surface is flushed and released, turning cairo's premultiplied pixels
        // into straight alpha.
        tarn::unpremultiply(picture);
    } catch (const std::exception&) {
        picture.release();
    }
    return picture;
}

void EditCommands::cut() {
    if (browsing()) {
        host_.page_command(EditCommand::Cut);
        return;
    }
    PageLayer* layer = host_.active_layer();
    if (layer == nullptr) return;
    if (const std::optional<ObjectRef> selected = layer->selected()) {
        if (const memo::MemoObject* object = layer->find_object(*selected)) {
            // A refused deletion shows the message and returns before the clipboard, selection or
            // focus change.
            if (const char* refusal = deletion_refusal(*object, layer->user_name())) {
                host_.tool_services().show_message(refusal);
                return;
            }
            // The bytes and picture are made before DeleteObjectWithUndo, while `object` still
            // points into its package.
            memo_.store(*object);
            std::string bytes = MemoClipboard::to_bytes(*object);
            tarn::RasterImage picture = picture_of(*object);
            layer->ClearSelection();
            layer->edits().DeleteObjectWithUndo(*selected);
            host_.clipboard().put_memo(std::move(bytes), std::move(picture));
        }
    }
    layer->Focus();
    layer->Redraw();
}

void EditCommands::copy() {
    if (browsing()) {
        host_.page_command(EditCommand::Copy);
        return;
    }
    PageLayer* layer = host_.active_layer();
    if (layer == nullptr) return;
    const std::optional<ObjectRef> selected = layer->selected();
    if (const memo::MemoObject* object = selected ? layer->find_object(*selected) : nullptr) {
        memo_.store(*object);
        host_.clipboard().put_memo(MemoClipboard::to_bytes(*object), picture_of(*object));
    } else if (!is_empty(selected_area(*layer))) {
        copy_area(*layer);
    }
    layer->Focus();
}

void EditCommands::copy_area(PageLayer& layer) {
    const FrameDocument* document = layer.FindDocumentByUrl(layer.selected_area_url());
    if (document == nullptr) return;
    const memo::Rect area = selected_area(layer);
    const memo::Rect visible = document->visible_page_rect();
    const bool on_screen = inside(area, visible);
    // Only the top document can supply a picture of parts off screen; a frame's document is cut
    // down to its visible rect.
    const bool whole_document = !on_screen && document == layer.view().top_document();
    // What is not on screen comes from a picture of the whole top document; a frame's
    // document offers only what it shows.
    const memo::Point origin = document->PageOrigin();
    // For a frame with area {0,500,200,900} and visible rect {0,0,800,600}, the part taken is
    // {0,500,200,600}.
    const memo::Rect taken = on_screen || whole_document
                                 ? area
                                 : memo::Rect{std::max(area.left, visible.left), std::max(area.top, visible.top),
                                              std::min(area.right, visible.right), std::min(area.bottom, visible.bottom)};
    // Nothing is requested when the area and the visible rect do not overlap.
    if (is_empty(taken)) return;
    const std::string address = memo::LocalMemoStore::store_address(document->url);
    std::weak_ptr<const bool> alive = layer.liveness();
    // Weak references to this object and to the layer let the callback return quietly if either
    // went away before the snapshot arrived.
    std::weak_ptr<bool> self = alive_;
    PageLayer* page = &layer;
    auto deliver = [this, self, page, alive, address, taken, whole_document, origin](tarn::RasterImage pixels) {
        if (self.expired() || alive.expired() || pixels.empty()) return;
        // The picture's point (0, 0) is page (0, 0) of the document, or client (0, 0).
        const memo::Point from = whole_document ? memo::Point{taken.left, taken.top}
                                                : memo::Point{taken.left + origin.x, taken.top + origin.y};
        try {
            tarn::RasterImage picture(taken.right - taken.left, taken.bottom - taken.top);
            picture.copy_rect(0, 0, picture.width(), picture.height(), pixels, from.x, from.y);
            // The memos as the page shows them.
            if (const memo::MemoPackage* package = page->shown_package_for(address))
                paint_over(picture, taken, *package, painter_);
            host_.clipboard().put_picture(std::move(picture));
        } catch (const std::exception& error) {
            // A failure is only logged; the clipboard keeps what it held.
            tarn::dlog() << "Copy: " << error.what() << "\n";
        }
    };
    if (whole_document)
        layer.view().snapshot_document(std::move(deliver));
    else
        layer.view().snapshot_page(false, std::move(deliver));
}

const FrameDocument* EditCommands::paste_target(PageLayer& layer) const {
    // Without a selected area the top document receives the paste; otherwise the document with the
    // area's url, or null when it has gone.
    if (layer.selected_area_url().empty()) return layer.view().top_document();
    return layer.FindDocumentByUrl(layer.selected_area_url());
}

bool EditCommands::paste_object(PageLayer& layer, std::unique_ptr<memo::MemoObject> object) {
    const FrameDocument* target = paste_target(layer);
    if (target == nullptr || object == nullptr) return false;
    memo::MemoPackage* package = layer.store().package_for(target->url, true);
    if (package == nullptr) return false;
    const memo::Rect bounds = object->GetBounds();
    const memo::Point centre = paste_point(*target, host_.pointer());
    // Centres the object on the paste point: bounds {0,0,40,20} and point (100,100) move it by
    // (80,90).
    object->MoveBy(centre.x - (bounds.left + bounds.right) / 2, centre.y - (bounds.top + bounds.bottom) / 2);
    layer.edits().add_pasted(*package, std::move(object));
    layer.Redraw();
    // Select mode is entered after the object is added.
    host_.tool_services().switch_mode(EditMode::Select);
    return true;
}

void EditCommands::paste() {
    PageLayer* layer = host_.active_layer();
    SystemClipboard& clipboard = host_.clipboard();
    bool done = true;
    try {
        if (clipboard.has_memo() && layer != nullptr) {
            std::optional<std::string> bytes = clipboard.memo();
            // done is false when the clipboard gives no bytes or the object cannot be placed.
            done = bytes && paste_object(*layer, MemoClipboard::from_bytes(*bytes));
        } else if (clipboard.has_picture() && layer != nullptr) {
            std::optional<tarn::RasterImage> picture = clipboard.picture();
            const FrameDocument* target = paste_target(*layer);
            done = picture && target != nullptr;
            if (done) {
                // Select mode first: entering it clears the selection the photo gets.
                const FrameDocument copy = *target;
                host_.tool_services().switch_mode(EditMode::Select);
                done = insert_photo_from_picture(*layer, *picture, copy, host_.pointer()).has_value();
            }
        } else if (clipboard.has_text()) {
            // Outside browsing, text alone does nothing and is not reported as an error.
            if (browsing()) host_.page_command(EditCommand::Paste);
        } else if (memo_.object() != nullptr && layer != nullptr) {
            // The kept object is cloned, so it can be pasted again and again.
            done = paste_object(*layer, memo_.object()->Clone());
        }
    } catch (const std::exception&) {
        done = false;
    }
    if (!done) tarn::dlog() << "Paste Error\n";
}

void EditCommands::Delete() {
    // What gets deleted is left to the current tool.
    if (DrawTool* tool = host_.current_tool()) tool->Delete();
}

void EditCommands::clear() {
    PageLayer* layer = host_.active_layer();
    // Nothing changes unless the user confirms.
    if (layer == nullptr || !host_.tool_services().ask_yes_no(kClearQuestion)) return;
    const std::vector<memo::MemoPackage*> packages = layer->CollectPackages();
    if (!packages.empty()) {
        // One undo record gives back every package as it was.
        layer->undo_stack().push_cleared(packages);
        layer->ClearSelection();
        const std::string user = layer->user_name();
        bool foreign = false;
        std::vector<std::pair<memo::MemoPackage*, const memo::MemoObject*>> editable;
        for (memo::MemoPackage* package : packages)
            for (std::size_t i = 0; i < package->object_count(); ++i) {
                const memo::MemoObject& object = *package->object_at(i);
                // Objects of kinds this program does not know leave only with the whole memo.
                if (!object.known_kind()) continue;
                // One known object the user may not edit is enough to switch from dropping whole
                // packages to removing single objects.
                if (may_edit(object, user))
                    editable.emplace_back(package, &object);
                else
                    foreign = true;
            }
        if (foreign) {
            // Another user's locked objects stay, the others go.
            for (const auto& [package, object] : editable) {
                // Each package is stamped before it is changed.
                layer->edits().stamp(*package);
                layer->store().remove_object(*package, object);
            }
        } else {
            // With no foreign objects, whole packages go, including objects of unknown kinds.
            for (memo::MemoPackage* package : packages) {
                layer->edits().stamp(*package);
                layer->store().drop_package(*package);
            }
        }
        // The layer is told its packages changed before it is redrawn and laid out again.
        layer->packages_replaced();
    }
    layer->Redraw();
    // The page is free of its memos' width now (unless locked objects of others remain).
    layer->apply_page_layout();
}

}  // namespace layer
