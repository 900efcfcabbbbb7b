/*
 * Shared plumbing of the editing tools. The layer pointer is used only while the layer's liveness
 * token lives, and a press is reduced to a document, its page point, origin and store address.
 * Erasing deletes hit objects that may_edit allows. Objects just made are cloned into lingering_
 * and painted by draw_lingering until the view's paint callback removes them.
 */
#include "layer/edit/ToolBase.h"

#include <algorithm>

#include "layer/edit/LockRule.h"
#include "layer/edit/PageLayer.h"
#include "layer/render/PaintBounds.h"
#include "memo/LocalMemoStore.h"

namespace layer {

ToolBase::ToolBase(ToolServices& services, ObjectPainter& painter) : services_(services), feedback_(painter) {}

ToolBase::~ToolBase() { *alive_ = false; }

// Lingering objects belong to the previous layer's documents, so every attach drops them.
void ToolBase::Attach(PageLayer* layer) {
    layer_ = layer;
    layer_alive_ = layer != nullptr ? layer->liveness() : std::weak_ptr<const bool>();
    lingering_.clear();
}

// Null once the layer's token has expired, even though layer_ still holds the pointer.
PageLayer* ToolBase::layer() const { return layer_alive_.expired() ? nullptr : layer_; }

bool ToolBase::is_document_of(const FrameDocument& document, const std::string& address) {
    return memo::LocalMemoStore::store_address(document.url) == address;
}

memo::Point ToolBase::page_origin(const std::string& address, memo::Point fallback) const {
    PageLayer* page = layer();
    const FrameDocument* document = page != nullptr ? page->FindDocumentByUrl(address) : nullptr;
    return document != nullptr ? document->PageOrigin() : fallback;
}

std::optional<ToolBase::Press> ToolBase::press_on_page(std::int32_t x, std::int32_t y, ToolCursor cursor) {
    // The cursor is set before any check, so even a press left to the page shows the tool's
    // cursor.
    services_.set_cursor(cursor);
    PageLayer* page = layer();
    if (page == nullptr) return std::nullopt;
    const FrameDocument* document = page->FindDocumentAt({x, y});
    if (document == nullptr || !document->frame_rect.contains({x, y})) return std::nullopt;
    std::string address = memo::LocalMemoStore::store_address(document->url);
    // An empty store address means the document cannot hold memos.
    if (address.empty()) return std::nullopt;
    page->Focus();
    return Press{{x, y}, document->to_page({x, y}), document->PageOrigin(), std::move(address)};
}

memo::MemoPackage* ToolBase::package_at(const std::string& address) const {
    PageLayer* page = layer();
    return page != nullptr ? page->store().package_for(address, true) : nullptr;
}

void ToolBase::erase_at(std::int32_t x, std::int32_t y, std::uint32_t type) {
    PageLayer* page = layer();
    if (page == nullptr) return;
    const std::optional<ObjectRef> hit = page->HitObject({x, y});
    if (!hit) return;
    const memo::MemoObject* object = page->find_object(*hit);
    // A type of 0 matches every kind; an object that may_edit refuses for this user is kept.
    if (object == nullptr || (type != 0 && object->TypeId() != type) || !may_edit(*object, page->user_name())) return;
    page->edits().DeleteObjectWithUndo(*hit);
}

void ToolBase::begin_erasing(std::int32_t x, std::int32_t y, std::uint32_t type) {
    erasing_ = type;
    services_.set_cursor(ToolCursor::Eraser);
    erase_at(x, y, type);
}

void ToolBase::end_erasing(ToolCursor cursor) {
    erasing_ = 0;
    services_.set_cursor(cursor);
}

bool ToolBase::erase_moving(std::int32_t x, std::int32_t y) {
    if (erasing_ == 0) return false;
    services_.set_cursor(ToolCursor::Eraser);
    erase_at(x, y, erasing_);
    return true;
}

void ToolBase::linger(const memo::MemoObject& object, const std::string& address) {
    PageLayer* page = layer();
    if (page == nullptr) return;
    // Each entry gets its own serial, so a paint callback removes only its own entry: two objects
    // lingered in a row get serials 1 and 2 and leave separately.
    const std::uint64_t serial = ++next_serial_;
    lingering_.push_back({object.Clone(), address, serial});
    std::weak_ptr<bool> alive = alive_;
    std::weak_ptr<const bool> layer_alive = layer_alive_;
    page->view().when_painted([this, alive, layer_alive, serial] {
        if (alive.expired()) return;
        std::erase_if(lingering_, [serial](const Lingering& l) { return l.serial == serial; });
        // The overlay is redrawn only while the layer captured at linger time still lives, so the
        // removed object stops being painted.
        if (PageLayer* shown = layer(); shown != nullptr && !layer_alive.expired()) shown->RedrawFeedback();
    });
}

void ToolBase::draw_lingering(cairo_t* cr, const FrameDocument& document, const memo::Rect& clip) {
    for (const Lingering& l : lingering_)
        if (is_document_of(document, l.address)) feedback_.paint(cr, clip, document.PageOrigin(), *l.object);
}

}  // namespace layer
