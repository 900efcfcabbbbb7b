#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "layer/anchor/AnchorText.h"
#include "layer/anchor/ObjectPlacement.h"
#include "layer/edit/BackgroundWork.h"
#include "layer/edit/DocumentTiles.h"
#include "layer/edit/DocumentView.h"
#include "layer/edit/ObjectRef.h"
#include "memo/ChangeNotice.h"
#include "memo/MemoPackage.h"

namespace memo {
class LocalMemoStore;
}

namespace layer {

// Shows the anchored objects of a page's documents on their words as the page is laid out
// now. For a document whose package holds anchored objects it reads the document's text,
// finds every anchor in it (off the user-interface thread), asks the page for the boxes of
// what it found and places each object by its anchor (`place_object`). While some object of
// a document is shown away from its stored geometry, the document shows a placed copy of
// its package, with its own generations; the stored package is never changed for it. A
// document's package and its text or layout changing start another round.
//
// The tiles, hit tests, outlines and export take the shown packages (ShownPackages); edits
// go to the stored objects, which `bake` first brings to where they are shown.
//
// `view` and `store` must outlive this object. UI thread only; the matching runs on the
// background work (inline without one).
class PageAnchors : public ShownPackages {
public:
    PageAnchors(DocumentView& view, memo::LocalMemoStore& store);
    ~PageAnchors() override;
    PageAnchors(const PageAnchors&) = delete;
    PageAnchors& operator=(const PageAnchors&) = delete;

    // Null: the matching runs inline. Must outlive this object.
    void set_background_work(BackgroundWork* work) { work_ = work != nullptr ? work : &inline_; }
    // Runs when a round placed the objects of a document anew: the owner repaints.
    void set_placed_handler(std::function<void()> handler) { placed_ = std::move(handler); }

    // ShownPackages: the placed copy, or the stored package (null when there is none).
    const memo::MemoPackage* shown_package(const FrameDocument& document) override;
    memo::ChangeNotice::Generation shown_generation(const FrameDocument& document) override;

    // The stored object a shown one stands for (a piece of an underline names its stroke).
    memo::ObjectId stored_id(const FrameDocument& document, const memo::ObjectId& shown) const;
    // The shown copies of a stored object: one, or one per piece of an underline; empty
    // while the document shows its stored package.
    std::vector<const memo::MemoObject*> shown_copies(const FrameDocument& document,
                                                      const memo::ObjectId& id);
    // The placement found for an object, or null (none yet, or no anchor).
    const ObjectPlacement* placement(const FrameDocument& document, const memo::ObjectId& id) const;
    // The outlines of placed objects: a dashed frame around each reflowed one, a badge on
    // each lost one.
    void add_marks(const FrameDocument& document, std::vector<Mark>& marks);
    // Objects of the documents under `top` whose anchor was not found, in package order.
    std::vector<ObjectRef> lost(const FrameDocument* top) const;
    // No round is under way or waiting (tests and measurements wait for it).
    bool settled() const;

    // The page's documents as reported now: documents whose package holds anchored objects
    // are placed, documents that went are forgotten.
    void documents_changed(const FrameDocument* top);
    // A document's text or layout may have changed.
    void reflowed(DocumentId document, std::uint32_t text_generation, std::uint32_t layout_generation);
    // This tab changed an object, or removed one (after the store heard of it): it is shown
    // where it is stored, moved by its placement when its anchor is the one placed.
    void object_changed(const FrameDocument& document, const memo::MemoObject& object);
    // Starts the rounds that object_changed left to do (after the caller's tiles are in
    // step: a page that answers at once places within the call).
    void start_pending();
    void object_removed(const FrameDocument& document, const memo::ObjectId& id);
    // Before the user moves or resizes an object shown away from its stored geometry: the
    // stored object takes the place shown (rigidly), and its anchor the news that it was
    // recorded there, so that the edit starts where the user sees the object. False when
    // the object is shown where it is stored.
    bool bake(const FrameDocument& document, memo::MemoObject& object);

private:
    struct Entry {
        std::shared_ptr<const std::string> anchor;  // the anchor bytes placed
        ObjectPlacement placement;
        bool placed = false;
    };
    struct Found;
    struct Document;

    Document* find(DocumentId id) const;
    // Brings the document in step with its stored package when the store changed it.
    void sync(Document& document);
    void rebuild_shown(Document& document, const memo::MemoPackage* package);
    std::vector<std::unique_ptr<memo::MemoObject>> copies_of(Document& document,
                                                             const memo::MemoObject& object);
    memo::ChangeNotice::Generation next_generation() { return kOwnGenerations | ++generations_; }

    // A round: the text (when it changed), the matching, the boxes, the placements.
    void start_round(Document& document);
    void read_text(DocumentId id, std::uint64_t round);
    void match(DocumentId id, std::uint64_t round);
    void ask_boxes(DocumentId id, std::uint64_t round, std::shared_ptr<std::vector<Found>> found);
    void take_boxes(DocumentId id, std::uint64_t round, const std::vector<Found>& found,
                    const BoxAnswer& answer, std::size_t ranges, std::size_t paths);
    void place(DocumentId id, std::uint64_t round, const std::vector<Found>& found, const BoxAnswer& answer);
    void end_round(Document& document, bool placed);

    // Generations of placed copies never meet the store's.
    static constexpr memo::ChangeNotice::Generation kOwnGenerations = memo::ChangeNotice::Generation{1} << 63;

    DocumentView& view_;
    memo::LocalMemoStore& store_;
    InlineWork inline_;
    BackgroundWork* work_ = &inline_;
    std::function<void()> placed_;
    std::unordered_map<DocumentId, std::unique_ptr<Document>> documents_;
    memo::ChangeNotice::Generation generations_ = 0;
    // Cleared when this object goes, so that late answers find nobody.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace layer
