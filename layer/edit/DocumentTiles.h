#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "layer/edit/DocumentView.h"
#include "layer/edit/FrameDocument.h"
#include "layer/render/Box.h"
#include "layer/render/TileCache.h"
#include "memo/ChangeNotice.h"
#include "memo/MemoPackage.h"

namespace layer {

class TileRenderer;

// The packages the tiles show, and their generations: a document's stored package, or a
// copy of it placed by its objects' anchors (PageAnchors).
class ShownPackages {
public:
    virtual ~ShownPackages() = default;
    // Null when the document has no package.
    virtual const memo::MemoPackage* shown_package(const FrameDocument& document) = 0;
    virtual memo::ChangeNotice::Generation shown_generation(const FrameDocument& document) = 0;
};

// The memo tiles of one page: a tile cache per document that has memos, kept in step with
// the documents' packages and handed to the page. What a document shows (plus a margin) is
// rendered; scrolling within what was rendered costs nothing, since the tiles live in the
// page. Each cache keeps its memory bound, and the page drops the tiles the cache releases.
//
// Each document's cache notes the store generation of the package it shows: a package
// changed elsewhere (another tab, a merge, a receive, a reload after the store expired it) has
// another generation and is repainted whole; a change made here is applied object by object
// when the cache was up to date with the generation just before it.
//
// Area effects transform the page under them: when a cache says it lacks page pixels for
// what is shown, a snapshot of the bare page is taken (one at a time, and not again for
// what the last one covered); when it arrives the effects are repainted and `repaint`
// (set by the owner) is asked for another refresh. `view` and `renderer` must outlive this
// object. UI thread only.
class DocumentTiles {
public:
    // Tile memory of the top document; a frame's document gets a smaller share. The page
    // holds a canvas per tile, which costs it about twice as much again, so this bounds
    // both processes. 24 MB hold what a full-screen view shows plus what is rendered ahead.
    static constexpr std::size_t kTopDocumentBytes = std::size_t{24} << 20;
    static constexpr std::size_t kFrameDocumentBytes = std::size_t{6} << 20;

    DocumentTiles(DocumentView& view, TileRenderer& renderer);
    ~DocumentTiles();
    DocumentTiles(const DocumentTiles&) = delete;
    DocumentTiles& operator=(const DocumentTiles&) = delete;

    // Brings the tiles of every document of `top` (may be null) up to date and drops the
    // caches of documents that went away.
    void refresh(const FrameDocument* top, ShownPackages& packages);
    // The objects of the document under the page area may have moved or changed: they are
    // indexed again and the area repainted at the next refresh.
    void invalidate(const FrameDocument& document, const Box& page_area, ShownPackages& packages);
    // The generations are the key's before and after the change.
    void object_changed(const FrameDocument& document, const memo::MemoPackage& package,
                        const memo::MemoObject& object, memo::ChangeNotice::Generation previous,
                        memo::ChangeNotice::Generation now);
    // `package` is the document's package now (the object already removed from it).
    void object_removed(const FrameDocument& document, const memo::MemoPackage* package, const memo::ObjectId& id,
                        const Box& page_area, memo::ChangeNotice::Generation previous,
                        memo::ChangeNotice::Generation now);
    // Every document is repainted from its packages at the next refresh.
    void reset_all();
    // Whether the document's tiles show that package at that generation (a change made
    // through this object) or nothing at all with nothing to show.
    bool shows(const FrameDocument& document, const memo::MemoPackage* package,
               memo::ChangeNotice::Generation generation) const;

    // The objects of the document's package whose painted area holds the page point, in
    // drawing order, from the tiles' index. False when the index does not show that package
    // at that generation (not built yet, replaced, changed elsewhere): the caller then tests
    // every object.
    bool objects_at(const FrameDocument& document, const memo::MemoPackage& package,
                    memo::ChangeNotice::Generation generation, memo::Point page,
                    std::vector<const memo::MemoObject*>& out);

    // Asked when new page pixels arrived: the owner refreshes again.
    void set_repaint_handler(std::function<void()> repaint) { repaint_ = std::move(repaint); }

    std::size_t memory_bytes() const;
    std::size_t document_count() const { return documents_.size(); }
    std::size_t snapshots_taken() const { return snapshots_; }
    // Snapshots dropped because the page moved while they were taken.
    std::size_t snapshots_dropped() const { return snapshots_dropped_; }
    std::size_t tiles_sent() const { return tiles_sent_; }

private:
    struct Document;
    Document* document_for(const FrameDocument& document, bool top);
    void refresh_document(const FrameDocument& document, bool top, ShownPackages& packages);
    void request_page_pixels();
    void take_page_pixels(const tarn::RasterImage& client_pixels);

    DocumentView& view_;
    TileRenderer& renderer_;
    std::unordered_map<DocumentId, std::unique_ptr<Document>> documents_;
    // The documents as last refreshed, to place a snapshot that arrives later.
    std::optional<FrameDocument> shown_;
    std::function<void()> repaint_;
    bool snapshot_pending_ = false;
    std::size_t snapshots_ = 0;
    std::size_t snapshots_dropped_ = 0;
    std::size_t tiles_sent_ = 0;
    // Cleared when this object goes, so that a late snapshot finds nobody.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace layer
