#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "layer/edit/BackgroundWork.h"
#include "layer/edit/DocumentTiles.h"
#include "layer/edit/DocumentView.h"
#include "layer/edit/FrameDocument.h"
#include "layer/edit/LayerHost.h"
#include "layer/edit/MemoEdits.h"
#include "layer/edit/MouseEvent.h"
#include "layer/edit/ObjectRef.h"
#include "layer/edit/PageAnchors.h"
#include "layer/render/ThumbnailClock.h"
#include "memo/ChangeNotice.h"
#include "memo/MemoObject.h"
#include "memo/MemoPackage.h"

namespace layer {

class TileRenderer;

// The annotation layer of one tab: it shows the memo packages of the page's documents (the
// top document and every frame's, inline frames too) as tiles inside those documents, keeps
// the selection, and routes the mouse between the current tool and the page.
//
// Packages are looked up from the memo store by document address whenever they are needed;
// the selection is held as package address and object id. The layer is enabled from a
// document completion that is not busy until one that is.
//
// Owns its tiles; `view`, `host` and `renderer` must outlive it. UI thread only.
class PageLayer {
public:
    PageLayer(DocumentView& view, LayerHost& host, TileRenderer& renderer);
    ~PageLayer();
    PageLayer(const PageLayer&) = delete;
    PageLayer& operator=(const PageLayer&) = delete;

    // The page finished loading a document; `busy` when the view still loads. Enables or
    // disables the layer; enabled, lays the page out for its memos and redraws.
    void document_completed(bool busy);
    bool enabled() const { return enabled_; }
    // Lays the page out for the memos of its documents (width lock and text size).
    void apply_page_layout();
    // The user moved the page's memos to another width or text size (they asked and were
    // told the memos may shift): every package of the page holding objects records it, the
    // store hears of the change, and the page is laid out again.
    void adopt_layout(std::optional<std::int32_t> width, std::optional<std::uint32_t> text_size);
    // The view committed to loading `url`: the page is laid out for the memos the store has
    // for it before the new document paints (frames may change it when they report).
    void navigation_committed(const std::string& url);

    // The document under a client point: frames first, in frame order, then the document
    // itself when the point lies in its frame box. Callers require the point inside the
    // document's frame rectangle as well (a scroll bar belongs to the page).
    const FrameDocument* FindDocumentAt(memo::Point client) const;
    // The document whose memos are kept under that address (the store's address rule).
    const FrameDocument* FindDocumentByUrl(std::string_view url) const;
    // The packages of the top document and all frames that exist in the store.
    std::vector<memo::MemoPackage*> CollectPackages() const;
    // True when the package of the top document or of any frame holds an object.
    bool PageHasMemos() const;
    // The topmost object under a client point (the last one drawn wins), or none.
    std::optional<ObjectRef> HitObject(memo::Point client) const;
    // The object named, looked up now; null when it is gone.
    memo::MemoObject* find_object(const ObjectRef& ref) const;

    // Anchored objects are shown on their words as the page is laid out now (PageAnchors):
    // what is drawn, hit, outlined and exported is the shown package, edits change the
    // stored one.
    //
    // The package shown for a document address (a copy placed by its anchors, or the
    // stored package); null when there is none. Valid until the memos or the placements
    // change.
    const memo::MemoPackage* shown_package_for(std::string_view url) const;
    // Where the object is shown: its stored bounds moved by its placement (all pieces of a
    // followed underline); its stored bounds when it is shown as stored.
    std::optional<memo::Rect> shown_bounds(const ObjectRef& ref) const;
    // The stored objects whose shown bounds meet the page area of the document at `url`,
    // topmost first, each once.
    std::vector<ObjectRef> shown_objects_touching(std::string_view url, const memo::Rect& area) const;
    // Before the user moves or resizes the object: it is stored where it is shown (see
    // PageAnchors::bake). Call after NoteModification.
    void bake_placement(const ObjectRef& ref);
    // Asks the page for the anchor of a new or moved object, and stores it when it comes.
    void record_anchor(const ObjectRef& ref);
    // Scrolls the page to the object once it shows: the page has loaded and holds it, and its
    // anchor, if any, is placed (a copy from the server may come a moment after the load).
    // Forgotten when the tab commits to another page (another store address) before that.
    void reveal(const ObjectRef& object);
    // The objects of the page whose anchor was not found ("位置を見失ったメモ").
    std::vector<ObjectRef> lost_objects() const;
    // The page's width: free without memos, free with every object anchored, locked while
    // some object has no anchor (`unanchored` of them).
    struct WidthLock {
        enum State { Free, Anchored, Locked } state = Free;
        std::size_t unanchored = 0;
    };
    WidthLock width_lock() const;
    // Runs the matching of anchors there (null: inline). Must outlive the layer.
    void set_background_work(BackgroundWork* work) { anchors_.set_background_work(work); }
    const PageAnchors& anchors() const { return anchors_; }

    // Clears the selection, then selects the object and its package's address as the
    // selected area's; binds it to its option panel when it has one and the user may edit it.
    void Select(const ObjectRef& object);
    // Unbinds the panel and clears the selected object and area.
    void ClearSelection();
    const std::optional<ObjectRef>& selected() const { return selected_; }
    // The selected area (page coordinates, not necessarily normalised) and its document's
    // address; an empty address when nothing is selected.
    void set_selected_area(const std::string& url, const memo::Rect& area);
    const memo::Rect& selected_area() const { return area_; }
    const std::string& selected_area_url() const { return area_url_; }
    // Whether an area with a width and a height is selected (what printing the selection
    // prints).
    bool has_selected_area() const;

    // Shows the memos as they are now: the tool's feedback over the client rectangle (or
    // everywhere), the outlines, and the tiles; objects under the rectangle are repainted.
    void Redraw(const std::optional<memo::Rect>& client = std::nullopt);
    // Repaints only the tool's feedback (the object being drawn), over the client rectangle
    // or everywhere: the memos under it did not change.
    void RedrawFeedback(const std::optional<memo::Rect>& client = std::nullopt);
    // This tab's user added, moved, resized or edited / removed an object: the store hears
    // of the change (every other view of the page with it), and its tiles are repainted.
    void object_changed(const ObjectRef& object);
    void object_removed(const ObjectRef& object, const memo::Rect& page_bounds);
    // This tab's user replaced the page's packages (an undo, a clear): announced to the
    // store, and everything is repainted.
    void packages_replaced();
    // The page reported new geometry (load, scroll, resize, frames).
    void geometry_changed();
    void Focus() { host_.focus_layer(); }
    // The view's client area as the page last reported it (the top document's frame box).
    memo::Rect client_rect() const;

    // The changes of memos that tools and commands make, with their undo records.
    MemoEdits& edits() { return edits_; }
    memo::LocalMemoStore& store() const { return host_.memo_store(); }
    UndoStack& undo_stack() const { return host_.undo_stack(); }
    // The configured user name (Shift_JIS), for the lock rule.
    std::string user_name() const { return host_.user_name(); }
    // Expires when this layer goes (a tool that keeps a layer checks it before use).
    std::weak_ptr<const bool> liveness() const { return alive_; }
    // Routes one mouse event; true when it goes on to the page, false when it was consumed.
    bool on_mouse(const MouseEvent& event);
    // Tick of the last left-button release (popup blocking reads it); 0 before any.
    std::uint32_t last_left_release_tick() const { return last_left_release_; }
    // Whether the left button went down on the layer and is not up yet (a drag that started
    // inside the page).
    bool left_button_down() const { return left_down_; }
    // A drag the page took ended somewhere the layer did not see (a drop).
    void forget_left_button() { left_down_ = false; }

    // Paints the current tool's feedback over every document, clipped to its frame
    // rectangle and to `clip` (client coordinates).
    void draw_feedback(cairo_t* cr, const memo::Rect& clip);

    const DocumentTiles& tiles() const { return tiles_; }
    DocumentView& view() { return view_; }

private:
    memo::MemoPackage* package_of(const FrameDocument& document) const;
    bool follow_link(memo::Point client);
    // Refreshes the tiles; when tiles went to the page, it counts as a paint of the page,
    // which may capture the package thumbnail.
    void refresh_tiles();
    void capture_thumbnail_if_due();
    std::vector<std::string> document_urls() const;
    void update_marks();
    // The store announced a change of the memos under `key`, made anywhere.
    void memos_changed(const std::string& key);
    // A round of PageAnchors placed the objects of a document anew.
    void placements_changed();
    void try_reveal();

    DocumentView& view_;
    LayerHost& host_;
    // Hit tests renew the position hints of the tiles' index, and bring the placed copies
    // in step with the store.
    mutable PageAnchors anchors_;
    mutable DocumentTiles tiles_;
    bool refreshing_ = false;
    bool refresh_again_ = false;
    bool enabled_ = false;
    std::optional<ObjectRef> selected_;
    memo::Rect area_;
    std::string area_url_;
    bool left_down_ = false;
    // In a tool mode: the button whose drag is under way, and the buttons pressed meanwhile
    // whose releases are swallowed (kLeftHeld...).
    MouseButton drag_button_ = MouseButton::None;
    std::uint32_t swallowed_ = 0;
    std::uint32_t last_left_release_ = 0;
    // The object to scroll to when it shows.
    std::optional<ObjectRef> reveal_;
    // The documents the page layout was decided for.
    std::vector<std::string> laid_out_for_;
    std::unordered_map<DocumentId, std::vector<Mark>> marks_;
    ThumbnailClock thumbnails_;
    bool capture_pending_ = false;
    MemoEdits edits_;
    memo::ChangeNotice::Subscription changes_;
    // Cleared when the layer goes, so that a late snapshot finds nobody.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace layer
