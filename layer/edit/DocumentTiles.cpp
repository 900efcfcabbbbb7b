#include "layer/edit/DocumentTiles.h"

#include "layer/render/PaintBounds.h"
#include "memo/LocalMemoStore.h"

namespace layer {

struct DocumentTiles::Document {
    Document(TileRenderer& renderer, std::size_t memory_limit)
        : cache(renderer, TileCacheOptions{.tile_size = 512, .memory_limit = memory_limit, .prefetch = 256}) {}

    // Takes what the cache now shows of the package, to notice a replaced package later.
    void note(const memo::MemoPackage* from) {
        package = from;
        objects = from != nullptr ? from->object_count() : 0;
        time = from != nullptr ? from->time : 0;
        last_receive = from != nullptr ? from->last_receive : 0;
        built = true;
    }
    bool differs(const memo::MemoPackage* from) const {
        if (!built || from != package) return true;
        return from != nullptr && (from->object_count() != objects || from->time != time ||
                                   from->last_receive != last_receive);
    }

    TileCache cache;
    const memo::MemoPackage* package = nullptr;
    std::size_t objects = 0;
    memo::Time time = 0;
    memo::Time last_receive = 0;
    bool built = false;
    bool seen = false;
};

namespace {

template <typename Visit>
void for_each_document(const FrameDocument& document, bool top, Visit&& visit) {
    visit(document, top);
    for (const FrameDocument& frame : document.frames) for_each_document(frame, false, visit);
}

Box box_of(const memo::Rect& r) { return Box{r.left, r.top, r.right, r.bottom}; }

}  // namespace

DocumentTiles::DocumentTiles(DocumentView& view, TileRenderer& renderer) : view_(view), renderer_(renderer) {}

DocumentTiles::~DocumentTiles() = default;

DocumentTiles::Document* DocumentTiles::document_for(const FrameDocument& document, bool top) {
    auto found = documents_.find(document.id);
    if (found != documents_.end()) return found->second.get();
    auto created = std::make_unique<Document>(renderer_, top ? kTopDocumentBytes : kFrameDocumentBytes);
    return documents_.emplace(document.id, std::move(created)).first->second.get();
}

void DocumentTiles::refresh(const FrameDocument* top, memo::LocalMemoStore& store) {
    for (auto& [id, document] : documents_) document->seen = false;
    if (top != nullptr)
        for_each_document(*top, true, [&](const FrameDocument& document, bool is_top) {
            refresh_document(document, is_top, store);
        });
    // A document that went away took its tiles with it.
    std::erase_if(documents_, [](const auto& entry) { return !entry.second->seen; });
}

void DocumentTiles::refresh_document(const FrameDocument& frame, bool top, memo::LocalMemoStore& store) {
    const memo::MemoPackage* package = store.package_for(frame.url, false);
    const bool has_objects = package != nullptr && package->object_count() > 0;
    auto known = documents_.find(frame.id);
    if (!has_objects && known == documents_.end()) return;  // nothing shown, nothing to do
    Document* document = document_for(frame, top);
    document->seen = true;

    const memo::MemoPackage* packages[1] = {package};
    const PackageList list = package != nullptr ? PackageList(packages, 1) : PackageList();
    if (document->differs(package)) {
        document->cache.reset(list);
        document->note(package);
    }
    const std::vector<TileUpdate> updates = document->cache.update(box_of(frame.visible_page_rect()), list, nullptr);
    for (const TileUpdate& update : updates) {
        const memo::Point origin{static_cast<std::int32_t>(update.page_rect.left),
                                 static_cast<std::int32_t>(update.page_rect.top)};
        if (update.image != nullptr)
            view_.put_tile(frame.id, origin, *update.image);
        else
            view_.drop_tile(frame.id, origin);
    }
}

void DocumentTiles::invalidate(const FrameDocument& frame, const Box& page_area, memo::LocalMemoStore& store) {
    auto known = documents_.find(frame.id);
    if (known == documents_.end() || page_area.empty()) return;
    Document& document = *known->second;
    const memo::MemoPackage* package = store.package_for(frame.url, false);
    if (document.differs(package)) return;  // the next refresh repaints it whole
    for (std::size_t i = 0; i < package->object_count(); ++i) {
        const memo::MemoObject& object = *package->object_at(i);
        if (paint_bounds(object).intersects(page_area)) document.cache.object_changed(*package, object);
    }
    document.cache.damage(page_area);
}

void DocumentTiles::object_changed(const FrameDocument& frame, const memo::MemoPackage& package,
                                   const memo::MemoObject& object) {
    auto known = documents_.find(frame.id);
    if (known == documents_.end()) return;  // the next refresh builds the cache
    Document& document = *known->second;
    // Built from another package: the next refresh repaints everything anyway.
    if (!document.built || document.package != &package) return;
    document.cache.object_changed(package, object);
    document.note(&package);
}

void DocumentTiles::object_removed(const FrameDocument& frame, const memo::MemoPackage* package,
                                   const memo::ObjectId& id, const Box& page_area) {
    auto known = documents_.find(frame.id);
    if (known == documents_.end() || package == nullptr) return;
    Document& document = *known->second;
    if (!document.built || document.package != package) return;
    document.cache.object_removed(package->address, id);
    document.cache.damage(page_area);
    document.note(package);
}

void DocumentTiles::reset_all() {
    for (auto& [id, document] : documents_) document->built = false;
}

std::size_t DocumentTiles::memory_bytes() const {
    std::size_t bytes = 0;
    for (const auto& [id, document] : documents_) bytes += document->cache.memory_bytes();
    return bytes;
}

}  // namespace layer
