/*
 * Keeps one tile cache for each frame document that shows memo objects, keyed by document id, and
 * sends the view the tiles each cache renders or drops. refresh walks the document tree depth
 * first, creates caches only for documents whose package has objects, resets a cache when its
 * package or generation moved, and forgets caches of documents no longer present. The change
 * handlers update a cache in place only when it was built from the same package at the generation
 * just before the change; otherwise they leave it for the next refresh. Effects that need the bare
 * page get it from one asynchronous snapshot at a time, cut per document into page coordinates and
 * dropped if the frames moved meanwhile.
 */
#include "layer/edit/DocumentTiles.h"

#include <algorithm>

#include "layer/render/PaintBounds.h"

namespace layer {

// One document's tiles: the cache is built for a single package, and package with generation say
// which state it shows.
struct DocumentTiles::Document {
    Document(TileRenderer& renderer, std::size_t memory_limit)
        : cache(renderer, TileCacheOptions{.tile_size = 512, .memory_limit = memory_limit, .prefetch = 256}) {}

    // Takes which package, at which generation, the cache now shows.
    void note(const memo::MemoPackage* from, memo::ChangeNotice::Generation at) {
        package = from;
        generation = at;
        // built is set only here; reset_all clears it so differs forces a reset at the next
        // refresh.
        built = true;
    }
    // Every change of the store's packages bumps the key's generation, also one that
    // replaced the package object (a load, a receive): no need to look at the package.
    bool differs(const memo::MemoPackage* from, memo::ChangeNotice::Generation at) const {
        // A null package compares like any other pointer: a cache built while the document had no
        // package differs once one appears.
        return !built || from != package || at != generation;
    }

    TileCache cache;
    // The bare page under what the document showed at the last snapshot.
    std::optional<SnapshotPixels> page;
    const memo::MemoPackage* package = nullptr;
    memo::ChangeNotice::Generation generation = 0;
    bool built = false;
    // Set by refresh_document during a refresh; refresh erases every document left unseen.
    bool seen = false;
};

namespace {

template <typename Visit>
void for_each_document(const FrameDocument& document, bool top, Visit&& visit) {
    // Pre-order: the top document is visited first with top true, every frame below it with false.
    visit(document, top);
    for (const FrameDocument& frame : document.frames) for_each_document(frame, false, visit);
}

Box box_of(const memo::Rect& r) { return Box{r.left, r.top, r.right, r.bottom}; }

// Whether every document lies where it lay: same documents, frames and scroll offsets.
bool same_place(const FrameDocument& a, const FrameDocument& b) {
    if (a.id != b.id || a.frame_rect != b.frame_rect || a.scroll_offset != b.scroll_offset ||
        a.frames.size() != b.frames.size())
        return false;
    for (std::size_t i = 0; i < a.frames.size(); ++i)
        if (!same_place(a.frames[i], b.frames[i])) return false;
    return true;
}

}  // namespace

DocumentTiles::DocumentTiles(DocumentView& view, TileRenderer& renderer) : view_(view), renderer_(renderer) {}

// Snapshot callbacks hold a weak pointer to alive_ and return without touching this object once it
// is gone.
DocumentTiles::~DocumentTiles() { *alive_ = false; }

DocumentTiles::Document* DocumentTiles::document_for(const FrameDocument& document, bool top) {
    auto found = documents_.find(document.id);
    if (found != documents_.end()) return found->second.get();
    // The top document gets the larger memory budget, each frame the smaller one.
    auto created = std::make_unique<Document>(renderer_, top ? kTopDocumentBytes : kFrameDocumentBytes);
    return documents_.emplace(document.id, std::move(created)).first->second.get();
}

void DocumentTiles::refresh(const FrameDocument* top, ShownPackages& packages) {
    // Cleared first so that only documents visited in this walk survive the erase below.
    for (auto& [id, document] : documents_) document->seen = false;
    if (top != nullptr)
        shown_ = *top;
    else
        shown_.reset();
    if (top != nullptr)
        for_each_document(*top, true, [&](const FrameDocument& document, bool is_top) {
            refresh_document(document, is_top, packages);
        });
    // A document that went away took its tiles with it.
    std::erase_if(documents_, [](const auto& entry) { return !entry.second->seen; });
}

void DocumentTiles::refresh_document(const FrameDocument& frame, bool top, ShownPackages& packages) {
    const memo::MemoPackage* package = packages.shown_package(frame);
    const bool has_objects = package != nullptr && package->object_count() > 0;
    auto known = documents_.find(frame.id);
    // A document with no objects still keeps an existing cache, so its tiles get dropped rather
    // than left on screen.
    if (!has_objects && known == documents_.end()) return;  // nothing shown, nothing to do
    Document* document = document_for(frame, top);
    document->seen = true;

    // The cache takes a list; here it always holds this document's one package, or is empty when
    // there is none.
    const memo::MemoPackage* one[1] = {package};
    const PackageList list = package != nullptr ? PackageList(one, 1) : PackageList();
    const memo::ChangeNotice::Generation generation = packages.shown_generation(frame);
    // Any other package or generation discards every tile: the whole visible area is rendered
    // again.
    if (document->differs(package, generation)) {
        document->cache.reset(list);
        document->note(package, generation);
    }
    const Box visible = box_of(frame.visible_page_rect());
    const PagePixels* page = document->page ? &*document->page : nullptr;
    const std::vector<TileUpdate> updates = document->cache.update(visible, list, page);
    for (const TileUpdate& update : updates) {
        const memo::Point origin{static_cast<std::int32_t>(update.page_rect.left),
                                 static_cast<std::int32_t>(update.page_rect.top)};
        // A null image means the tile no longer has content, and the view drops it at that origin.
        if (update.image != nullptr) {
            view_.put_tile(frame.id, origin, *update.image);
            ++tiles_sent_;
        }
        else
            view_.drop_tile(frame.id, origin);
    }
    // Effects on screen without the page under them: a snapshot, unless the last one
    // already covered them (tiles rendered ahead of scrolling wait until they are shown).
    if (document->cache.needs_page_pixels()) {
        const Box missing = document->cache.missing_page_pixels().intersect(visible);
        // A stored snapshot covering the whole missing area means no new one is needed.
        const bool covered = page != nullptr && page->page_rect().contains(missing);
        if (!missing.empty() && !covered) request_page_pixels();
    }
}

void DocumentTiles::request_page_pixels() {
    // At most one snapshot in flight; without a shown document there is nothing to compare it
    // against.
    if (snapshot_pending_ || !shown_) return;
    snapshot_pending_ = true;
    ++snapshots_;
    std::weak_ptr<bool> alive = alive_;
    // The callback captures the layout as asked, to compare with the layout when the pixels
    // arrive.
    view_.snapshot_page(false, [this, alive, asked = *shown_](tarn::RasterImage pixels) {
        if (alive.expired()) return;
        snapshot_pending_ = false;
        // The page moved since it was asked for (a scroll, a resize): its pixels would land
        // in the wrong places. The next refresh asks again for what is shown then.
        const FrameDocument* now = view_.top_document();
        if (now != nullptr && !same_place(asked, *now)) {
            ++snapshots_dropped_;
            // The effects shown now are drawn again, find they lack pixels, and ask anew.
            for_each_document(*now, true, [&](const FrameDocument& frame, bool) {
                if (auto known = documents_.find(frame.id); known != documents_.end())
                    known->second->cache.page_pixels_changed(box_of(frame.visible_page_rect()));
            });
            if (repaint_) repaint_();
            return;
        }
        take_page_pixels(pixels);
    });
}

void DocumentTiles::take_page_pixels(const tarn::RasterImage& pixels) {
    if (!shown_ || pixels.empty()) return;
    const Box picture{0, 0, pixels.width(), pixels.height()};
    auto place = [&](const FrameDocument& frame, bool) {
        auto known = documents_.find(frame.id);
        if (known == documents_.end()) return;
        // Only the part of the snapshot inside both the frame's rectangle and its box belongs to
        // this document.
        const Box shown = box_of(frame.frame_rect).intersect(box_of(frame.frame_box)).intersect(picture);
        if (shown.empty()) return;
        tarn::RasterImage part(static_cast<std::int32_t>(shown.width()), static_cast<std::int32_t>(shown.height()));
        part.copy_rect(0, 0, part.width(), part.height(), pixels, static_cast<std::int32_t>(shown.left),
                       static_cast<std::int32_t>(shown.top));
        const memo::Point origin = frame.PageOrigin();
        // Client to page coordinates: a snapshot column at 300 with the page origin at 250 is page
        // column 50.
        const std::int64_t left = shown.left - origin.x;
        const std::int64_t top = shown.top - origin.y;
        Document& document = *known->second;
        document.page.emplace(std::move(part), left, top);
        document.cache.page_pixels_changed(document.page->page_rect());
    };
    for_each_document(*shown_, true, place);
    if (repaint_) repaint_();
}

void DocumentTiles::invalidate(const FrameDocument& frame, const Box& page_area, ShownPackages& packages) {
    auto known = documents_.find(frame.id);
    // Without a cache there are no tiles to damage.
    if (known == documents_.end() || page_area.empty()) return;
    Document& document = *known->second;
    const memo::MemoPackage* package = packages.shown_package(frame);
    if (document.differs(package, packages.shown_generation(frame)))
        return;  // the next refresh repaints it whole
    // Objects painting into the area are rendered again along with the damaged tiles.
    for (std::size_t i = 0; i < package->object_count(); ++i) {
        const memo::MemoObject& object = *package->object_at(i);
        if (paint_bounds(object).intersects(page_area)) document.cache.object_changed(*package, object);
    }
    document.cache.damage(page_area);
}

void DocumentTiles::object_changed(const FrameDocument& frame, const memo::MemoPackage& package,
                                   const memo::MemoObject& object, memo::ChangeNotice::Generation previous,
                                   memo::ChangeNotice::Generation now) {
    auto known = documents_.find(frame.id);
    if (known == documents_.end()) return;  // the next refresh builds the cache
    Document& document = *known->second;
    // Built from another package, or behind by more than this change: the next refresh
    // repaints everything anyway.
    if (document.differs(&package, previous)) return;
    document.cache.object_changed(package, object);
    // The cache now matches the package at the new generation, so the next refresh does not reset
    // it.
    document.note(&package, now);
}

void DocumentTiles::object_removed(const FrameDocument& frame, const memo::MemoPackage* package,
                                   const memo::ObjectId& id, const Box& page_area,
                                   memo::ChangeNotice::Generation previous, memo::ChangeNotice::Generation now) {
    auto known = documents_.find(frame.id);
    if (known == documents_.end() || package == nullptr) return;
    Document& document = *known->second;
    if (document.differs(package, previous)) return;
    document.cache.object_removed(package->address, id);
    // The removed object's area is damaged so tiles under it are painted again without it.
    document.cache.damage(page_area);
    document.note(package, now);
}

bool DocumentTiles::objects_at(const FrameDocument& frame, const memo::MemoPackage& package,
                               memo::ChangeNotice::Generation generation, memo::Point page,
                               std::vector<const memo::MemoObject*>& out) {
    auto known = documents_.find(frame.id);
    // False when the cache does not reflect this package and generation, so its hit test cannot be
    // used.
    if (known == documents_.end() || known->second->differs(&package, generation)) return false;
    const memo::MemoPackage* packages[1] = {&package};
    // A 1 x 1 box around the page point.
    known->second->cache.objects_touching(Box{page.x, page.y, page.x + 1, page.y + 1}, PackageList(packages, 1), out);
    return true;
}

bool DocumentTiles::shows(const FrameDocument& frame, const memo::MemoPackage* package,
                          memo::ChangeNotice::Generation generation) const {
    auto known = documents_.find(frame.id);
    // With no cache, the screen is up to date only when there are no objects to show.
    if (known == documents_.end()) return package == nullptr || package->object_count() == 0;
    return !known->second->differs(package, generation);
}

void DocumentTiles::reset_all() {
    // Caches and their tiles stay until the next refresh, when differs reports every document as
    // changed.
    for (auto& [id, document] : documents_) document->built = false;
}

std::size_t DocumentTiles::memory_bytes() const {
    std::size_t bytes = 0;
    // Sum of every document cache's own count.
    for (const auto& [id, document] : documents_) bytes += document->cache.memory_bytes();
    return bytes;
}

}  // namespace layer
