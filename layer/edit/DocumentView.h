#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/image/RasterImage.h"
#include "layer/anchor/PageText.h"
#include "layer/edit/FrameDocument.h"
#include "memo/Geometry.h"

namespace layer {

// An outline drawn over a document: the selection frame of an object (with its resize
// handle when the object can be resized) or the selected area; a dashed frame around an
// object its anchor shows reflowed; a badge on an object whose anchor is lost. Page
// coordinates.
struct Mark {
    enum class Kind : std::uint8_t { Selection, Reflowed, Lost };
    memo::Rect rect;
    bool handle = false;
    Kind kind = Kind::Selection;
    bool operator==(const Mark&) const = default;
};

// The page of one tab as the layer needs it: the documents with their geometry, and the
// layer inside each document, which holds the memo tiles (scrolled and clipped with the page
// by the engine itself) and the outlines. The engine's implementation talks to our web
// process extension; tests use a fake.
//
// Contract: everything happens on the UI thread. Geometry is the copy last reported by the
// page, so it may lag behind the screen while the page scrolls (not during a drag: the page
// does not scroll then). Tile and outline calls are asynchronous and applied in order;
// calls for a document that has gone are ignored.
class DocumentView {
public:
    virtual ~DocumentView() = default;

    // The top document with its frames; null before the page reported. Valid until the
    // next return to the main loop.
    virtual const FrameDocument* top_document() const = 0;
    // Runs whenever the geometry changed (load, scroll, resize, frames), from the main loop.
    virtual void set_geometry_handler(std::function<void()> handler) = 0;

    // Shows `pixels` (straight alpha B, G, R, A) as the tile whose top-left corner is at that
    // page point of the document, replacing a tile there.
    virtual void put_tile(DocumentId document, memo::Point page_origin, const tarn::RasterImage& pixels) = 0;
    virtual void drop_tile(DocumentId document, memo::Point page_origin) = 0;
    virtual void clear_tiles(DocumentId document) = 0;
    // Replaces the outlines of the document.
    virtual void set_marks(DocumentId document, const std::vector<Mark>& marks) = 0;
    // Hides or shows every document's layer (snapshots of the bare page); `done` runs once
    // the change is on screen.
    virtual void hide_tiles(bool hidden, std::function<void()> done) = 0;
    // `done` runs once everything sent before is on screen.
    virtual void when_painted(std::function<void()> done) = 0;
    // A picture of what the view shows, in client coordinates from (0, 0): with the memo
    // layer (the package thumbnail) or without it (the page under the area effects); `done`
    // gets an empty image when there is none.
    virtual void snapshot_page(bool with_layer, std::function<void(tarn::RasterImage)> done) = 0;
    // A picture of the whole top document without the memo layer, in page coordinates of the
    // top document from (0, 0) (a copied area that is not all on screen); `done` gets an
    // empty image when there is none.
    virtual void snapshot_document(std::function<void(tarn::RasterImage)> done) = 0;

    // Scrolls the top document so that its page point shows at the top-left of the view, as
    // far as the page scrolls.
    virtual void scroll_to(memo::Point) {}

    // Anchors (PageText.h). A page that cannot answer (no script, a document that went)
    // answers nothing: the object stays without an anchor, or where it is stored.
    //
    // What lies under each page point of the document, for the anchor of a new or moved
    // object; `done` gets one entry per point, or none.
    virtual void record_anchors(DocumentId, const std::vector<memo::Point>&,
                                std::function<void(std::vector<RecordedPoint>)> done) {
        done({});
    }
    // The document's rendered text; from then on the document reports changes of its text
    // and layout (`set_reflow_handler`).
    virtual void document_text(DocumentId, std::function<void(DocumentText)> done) { done({}); }
    // Boxes of text ranges of that text generation and of elements.
    virtual void text_boxes(DocumentId, std::uint32_t, const BoxRequest&,
                            std::function<void(BoxAnswer)> done) {
        done({});
    }
    // Runs when a document's text or layout may have changed: its id, text and layout
    // generations.
    virtual void set_reflow_handler(std::function<void(DocumentId, std::uint32_t, std::uint32_t)>) {}
};

}  // namespace layer
