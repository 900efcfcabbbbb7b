/*
 * Ties one tab's page view to the memo store: it owns the anchor placer, the tile set and the edit
 * handling, and routes the page's events through them. Edits announce themselves to the store
 * first, then let the anchor placer move the shown copies, then tell the tiles what changed
 * between two shown generations, and only then start anchor rounds that were left pending. The
 * store's change notices, reflows, completed loads and geometry changes all bring the anchors,
 * marks, tiles and page layout back in step, and they retry a pending reveal. Mouse events go to
 * the current draw tool, except while browsing, when only link clicks are taken. Callbacks that
 * arrive later hold a weak pointer to `alive_` and do nothing once this object is gone.
 */
#include "layer/edit/PageLayer.h"

#include <algorithm>

#include "foundation/util/ShiftJis.h"
#include "layer/anchor/AnchorRecord.h"
#include "layer/edit/LockRule.h"
#include "layer/edit/PageLayout.h"
#include "layer/render/PaintBounds.h"
#include "layer/render/Thumbnail.h"
#include "memo/Clock.h"
#include "memo/LocalMemoStore.h"
#include "memo/TextBoxObject.h"

namespace layer {

namespace {

// Depth first, with frames tried before their parent, so the innermost frame whose box holds the
// point wins; null when no box holds it.
const FrameDocument* find_at(const FrameDocument& document, memo::Point point) {
    for (const FrameDocument& frame : document.frames)
        if (const FrameDocument* found = find_at(frame, point)) return found;
    return document.frame_box.contains(point) ? &document : nullptr;
}

// Both sides go through store_address, so two spellings of one page match; the first match in
// preorder (the document, then its frames) wins.
const FrameDocument* find_by_store_address(const FrameDocument& document, const std::string& address) {
    if (memo::LocalMemoStore::store_address(document.url) == address) return &document;
    for (const FrameDocument& frame : document.frames)
        if (const FrameDocument* found = find_by_store_address(frame, address)) return found;
    return nullptr;
}

// Preorder: the document itself, then each frame and its frames in turn.
template <typename Visit>
void for_each_document(const FrameDocument& document, Visit&& visit) {
    visit(document);
    for (const FrameDocument& frame : document.frames) for_each_document(frame, visit);
}

// Disjoint rectangles give an inverted result, e.g. {0,0,10,10} and {20,0,30,10} give left 20 and
// right 10; callers check it with is_empty.
memo::Rect intersect(const memo::Rect& a, const memo::Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// Zero-width and inverted rectangles both count as empty.
bool is_empty(const memo::Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

// A rectangle dragged up and to the left, e.g. {10,10,2,2}, becomes {2,2,10,10}, so the overlap
// and emptiness tests work for drags in any direction.
memo::Rect normalised(const memo::Rect& r) {
    return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

}  // namespace

PageLayer::PageLayer(DocumentView& view, LayerHost& host, TileRenderer& renderer)
    : view_(view),
      host_(host),
      anchors_(view, host.memo_store()),
      tiles_(view, renderer),
      edits_(*this, host) {
    // Tile repaint requests all pass through refresh_tiles, so they share its guard against
    // running inside itself; finished anchor rounds end in placements_changed.
    tiles_.set_repaint_handler([this] { refresh_tiles(); });
    anchors_.set_placed_handler([this] { placements_changed(); });
    view_.set_reflow_handler([this](DocumentId document, std::uint32_t text, std::uint32_t layout) {
        anchors_.reflowed(document, text, layout);
    });
    // Store notices carry the package's store address; the subscription kept in changes_ routes
    // them to memos_changed.
    changes_ = host_.memo_store().subscribe([this](const std::string& key) { memos_changed(key); });
}

// Pending paint, snapshot and anchor callbacks hold a weak pointer to alive_; once this object's
// members are gone it has expired, and they return without touching the layer.
PageLayer::~PageLayer() { *alive_ = false; }

void PageLayer::refresh_tiles() {
    // Placing objects can end inside a refresh (the page answered at once): once more then.
    if (refreshing_) {
        refresh_again_ = true;
        return;
    }
    refreshing_ = true;
    // The count of sent tiles tells afterwards whether anything reached the screen; a thumbnail is
    // considered only then.
    const std::size_t before = tiles_.tiles_sent();
    do {
        refresh_again_ = false;
        tiles_.refresh(view_.top_document(), anchors_);
    } while (refresh_again_);
    refreshing_ = false;
    if (tiles_.tiles_sent() != before) capture_thumbnail_if_due();
}

void PageLayer::placements_changed() {
    // Marks first, so that the dashed frames and badges match the tiles painted next; the reveal
    // comes last, since it needs the new placement.
    update_marks();
    refresh_tiles();
    host_.anchors_changed();
    try_reveal();
}

void PageLayer::reveal(const ObjectRef& object) {
    reveal_ = object;
    try_reveal();
}

void PageLayer::try_reveal() {
    // A reveal waits until the layer is enabled and no anchor round is under way or waiting, so
    // the scroll goes to where the memo is shown rather than where it is stored; until then
    // reveal_ is kept, and each later call to this method tries again.
    if (!reveal_ || !enabled_ || !anchors_.settled()) return;
    const FrameDocument* top = view_.top_document();
    const FrameDocument* document = FindDocumentByUrl(reveal_->address);
    if (top == nullptr || document == nullptr) return;
    const std::optional<memo::Rect> bounds = shown_bounds(*reveal_);
    if (!bounds) return;  // not in the store yet
    // A frame's page point as a point of the top document's page, where it shows now.
    memo::Point corner{bounds->left, bounds->top};
    // A frame's page point goes through client coordinates into the top document's page.
    if (document != top) corner = top->to_page(document->to_client(corner));
    const memo::Rect visible = top->visible_page_rect();
    const std::int32_t width = visible.right - visible.left;
    const std::int32_t height = visible.bottom - visible.top;
    // A third of the view above the memo, so that the words it is about show too; sideways
    // only when it would not show whole.
    memo::Point target{0, std::max(0, corner.y - height / 3)};
    // E.g. a view 800 wide and a memo 200 wide at x 700 reach 900, past 800, so the target x
    // becomes 700 - 100 = 600; otherwise x stays 0.
    if (corner.x + (bounds->right - bounds->left) > width) target.x = std::max(0, corner.x - width / 8);
    // Cleared before scrolling, so that each reveal scrolls once.
    reveal_.reset();
    view_.scroll_to(target);
}

void PageLayer::capture_thumbnail_if_due() {
    const FrameDocument* top = view_.top_document();
    if (top == nullptr) return;
    memo::MemoPackage* package = package_of(*top);
    // thumbnails_ decides from the time, whether the page has a package and whether that package
    // lacks a thumbnail.
    const bool due = thumbnails_.paint(memo::now(), package != nullptr, package == nullptr || package->thumbnail.empty());
    // capture_pending_ holds back a second capture until the first one's picture has come back.
    if (!due || capture_pending_) return;
    // The page as shown, once the tiles just sent are on screen; the package is looked up
    // again when the picture arrives.
    capture_pending_ = true;
    std::weak_ptr<bool> alive = alive_;
    view_.when_painted([this, alive, url = top->url] {
        if (alive.expired()) return;
        view_.snapshot_page(true, [this, alive, url](tarn::RasterImage pixels) {
            if (alive.expired()) return;
            capture_pending_ = false;
            // The pending flag is cleared first, so an empty snapshot lets a later refresh try
            // again.
            if (pixels.empty()) return;
            // Nothing is written when the page has no package by the time the picture arrives.
            if (memo::MemoPackage* found = host_.memo_store().package_for(url, false)) {
                found->thumbnail = memo::Picture::encode_png(make_thumbnail(pixels), false);
                host_.memo_store().rewrite(url);
            }
        });
    });
}

memo::MemoPackage* PageLayer::package_of(const FrameDocument& document) const {
    return host_.memo_store().package_for(document.url, false);
}

// Documents on the page give their placed copy when they have one; other addresses give the stored
// package.
const memo::MemoPackage* PageLayer::shown_package_for(std::string_view url) const {
    if (const FrameDocument* document = FindDocumentByUrl(url)) return anchors_.shown_package(*document);
    return host_.memo_store().package_for(url, false);
}

void PageLayer::document_completed(bool busy) {
    // A busy page disables the layer: the tool sees no mouse events and no feedback is drawn.
    enabled_ = !busy;
    if (!enabled_) return;
    // The anchors learn the page's documents before the layout and the redraw, so that both work
    // on the placed packages.
    anchors_.documents_changed(view_.top_document());
    thumbnails_.page_loaded();
    apply_page_layout();
    Redraw();
    try_reveal();
}

std::vector<std::string> PageLayer::document_urls() const {
    std::vector<std::string> urls;
    if (const FrameDocument* top = view_.top_document())
        for_each_document(*top, [&](const FrameDocument& document) { urls.push_back(document.url); });
    return urls;
}

// An empty list while laid_out_for_ already holds an address (set by navigation_committed) keeps
// that address, so a page still loading is laid out for what it loads.
void PageLayer::apply_page_layout() {
    // Before the page reported its documents (it still loads) the address it loads decides.
    std::vector<std::string> urls = document_urls();
    if (!urls.empty() || laid_out_for_.empty()) laid_out_for_ = std::move(urls);
    std::vector<const memo::MemoPackage*> packages;
    // Addresses without a package add a null entry; layout_for_loaded_page receives them as they
    // are.
    for (const std::string& url : laid_out_for_) packages.push_back(host_.memo_store().package_for(url, false));
    host_.apply_page_layout(layout_for_loaded_page(packages, host_.text_size(), host_.default_text_size()));
}

void PageLayer::adopt_layout(std::optional<std::int32_t> width, std::optional<std::uint32_t> text_size) {
    // Only packages that hold objects take the new width and text size; each one is marked
    // modified and announced to the store before the layout is applied again.
    for (memo::MemoPackage* package : CollectPackages()) {
        if (package->object_count() == 0) continue;
        if (width) package->page_width = *width;
        if (text_size) package->text_size = *text_size;
        package->mark_modified();
        host_.memo_store().changed(package->address);
    }
    apply_page_layout();
}

void PageLayer::navigation_committed(const std::string& url) {
    // Another page took the tab before the memo showed.
    if (reveal_ && url != "about:blank" && memo::store_key(url) != memo::store_key(reveal_->address))
        reveal_.reset();
    laid_out_for_ = {url};
    const memo::MemoPackage* package = host_.memo_store().package_for(url, false);
    // Until the page reports its documents, the layout follows only the package of the address
    // being loaded.
    host_.apply_page_layout(layout_for_loaded_page({&package, 1}, host_.text_size(), host_.default_text_size()));
}

const FrameDocument* PageLayer::FindDocumentAt(memo::Point client) const {
    const FrameDocument* top = view_.top_document();
    return top != nullptr ? find_at(*top, client) : nullptr;
}

const FrameDocument* PageLayer::FindDocumentByUrl(std::string_view url) const {
    const FrameDocument* top = view_.top_document();
    if (top == nullptr) return nullptr;
    // Frames are matched by store address, as the store keys its packages.
    return find_by_store_address(*top, memo::LocalMemoStore::store_address(url));
}

std::vector<memo::MemoPackage*> PageLayer::CollectPackages() const {
    std::vector<memo::MemoPackage*> packages;
    if (const FrameDocument* top = view_.top_document())
        for_each_document(*top, [&](const FrameDocument& document) {
            memo::MemoPackage* package = package_of(document);
            // Frames sharing a store address share one package; it is listed once.
            if (package != nullptr && std::find(packages.begin(), packages.end(), package) == packages.end())
                packages.push_back(package);
        });
    return packages;
}

bool PageLayer::PageHasMemos() const {
    const std::vector<memo::MemoPackage*> packages = CollectPackages();
    return std::any_of(packages.begin(), packages.end(),
                       [](const memo::MemoPackage* package) { return package->object_count() > 0; });
}

std::optional<ObjectRef> PageLayer::HitObject(memo::Point client) const {
    const FrameDocument* document = FindDocumentAt(client);
    // Besides lying inside the document's frame box, the point must also lie inside its
    // frame_rect.
    if (document == nullptr || !document->frame_rect.contains(client)) return std::nullopt;
    // Objects are hit where they are shown; the hit names the stored object.
    const memo::MemoPackage* package = anchors_.shown_package(*document);
    if (package == nullptr) return std::nullopt;
    const memo::Point page = document->to_page(client);
    auto hit = [&](const memo::MemoObject& object) {
        // The hit names the stored object, so a piece of an underline selects its whole stroke.
        return ObjectRef{package->address, anchors_.stored_id(*document, object.id())};
    };
    // The tiles' index names the few objects painted there; without it, every one is tested.
    std::vector<const memo::MemoObject*> near;
    // When the tiles' index answers, its answer is final: a miss there returns no hit without
    // testing the other objects.
    if (tiles_.objects_at(*document, *package, anchors_.shown_generation(*document), page, near)) {
        // Tested from last to first, so the object latest in the list wins where several overlap.
        for (std::size_t i = near.size(); i-- > 0;)
            if (near[i]->HitTest(page)) return hit(*near[i]);
        return std::nullopt;
    }
    for (std::size_t i = package->object_count(); i-- > 0;) {
        const memo::MemoObject& object = *package->object_at(i);
        if (object.HitTest(page)) return hit(object);
    }
    return std::nullopt;
}

memo::MemoObject* PageLayer::find_object(const ObjectRef& ref) const {
    memo::MemoPackage* package = host_.memo_store().package_for(ref.address, false);
    return package != nullptr ? package->find_by_id(ref.id) : nullptr;
}

std::optional<memo::Rect> PageLayer::shown_bounds(const ObjectRef& ref) const {
    const memo::MemoObject* object = find_object(ref);
    if (object == nullptr) return std::nullopt;
    const FrameDocument* document = FindDocumentByUrl(ref.address);
    if (document == nullptr) return object->GetBounds();
    // No copies means the document shows its stored package, whose geometry is the stored one.
    const std::vector<const memo::MemoObject*> copies = anchors_.shown_copies(*document, ref.id);
    if (copies.empty()) return object->GetBounds();
    Box bounds;
    // Pieces of an underline at {10,10,50,14} and {0,30,40,34} unite to {0,10,50,34}.
    for (const memo::MemoObject* copy : copies) bounds = bounds.unite(Box::from(copy->GetBounds()));
    return memo::Rect{static_cast<std::int32_t>(bounds.left), static_cast<std::int32_t>(bounds.top),
                      static_cast<std::int32_t>(bounds.right), static_cast<std::int32_t>(bounds.bottom)};
}

std::vector<ObjectRef> PageLayer::shown_objects_touching(std::string_view url, const memo::Rect& area) const {
    std::vector<ObjectRef> refs;
    const FrameDocument* document = FindDocumentByUrl(url);
    const memo::MemoPackage* package =
        document != nullptr ? anchors_.shown_package(*document) : host_.memo_store().package_for(url, false);
    if (package == nullptr) return refs;
    const memo::Rect r = normalised(area);
    for (std::size_t i = package->object_count(); i-- > 0;) {
        const memo::MemoObject& object = *package->object_at(i);
        const memo::Rect b = object.GetBounds();
        // Overlap is strict: an object whose right edge is 10 does not touch an area starting at
        // 10.
        if (!(b.left < r.right && r.left < b.right && b.top < r.bottom && r.top < b.bottom)) continue;
        ObjectRef ref{package->address,
                      document != nullptr ? anchors_.stored_id(*document, object.id()) : object.id()};
        // Several pieces of one underline map to the same stored id, which is listed once.
        if (std::find(refs.begin(), refs.end(), ref) == refs.end()) refs.push_back(std::move(ref));
    }
    return refs;
}

void PageLayer::bake_placement(const ObjectRef& ref) {
    memo::MemoObject* object = find_object(ref);
    const FrameDocument* document = FindDocumentByUrl(ref.address);
    // Does nothing when the object or its document cannot be found.
    if (object != nullptr && document != nullptr) anchors_.bake(*document, *object);
}

void PageLayer::record_anchor(const ObjectRef& ref) {
    const FrameDocument* document = FindDocumentByUrl(ref.address);
    const memo::MemoObject* object = find_object(ref);
    if (document == nullptr || object == nullptr) return;
    // An object without anchor points records nothing.
    const std::vector<memo::Point> points = anchor_points(*object);
    if (points.empty()) return;
    const FrameDocument* top = view_.top_document();
    // The top document is named by an empty frame string; a frame is named by its URL.
    const std::string frame = document == top ? std::string() : tarn::to_utf8(document->url);
    std::weak_ptr<bool> alive = alive_;
    view_.record_anchors(
        document->id, points, [this, alive, ref, points, frame](std::vector<RecordedPoint> found) {
            if (alive.expired()) return;
            memo::MemoObject* now = find_object(ref);
            // Moved again meanwhile: the anchor of the newer place is on its way.
            if (now == nullptr || anchor_points(*now) != points) return;
            const std::optional<memo::Anchor> anchor = anchor_of(found, points, frame);
            // No anchor found, or one equal to the stored anchor, changes nothing, so no change is
            // announced.
            if (!anchor || now->anchor() == anchor) return;
            // Part of the user's edit, dated with it: a commit that went out before the anchor
            // came must not let the server's copy win over it.
            now->set_anchor(*anchor);
            now->set_time(memo::now());
            if (memo::MemoPackage* package = host_.memo_store().package_for(ref.address, false))
                package->mark_modified();
            // object_changed announces the change to the store and repaints the object where it is
            // now shown.
            object_changed(ref);
        });
}

std::vector<ObjectRef> PageLayer::lost_objects() const { return anchors_.lost(view_.top_document()); }

PageLayer::WidthLock PageLayer::width_lock() const {
    const std::vector<memo::MemoPackage*> packages = CollectPackages();
    const std::vector<const memo::MemoPackage*> list(packages.begin(), packages.end());
    const bool memos =
        std::any_of(list.begin(), list.end(), [](const auto* p) { return p->object_count() > 0; });
    // Free when no package holds an object; otherwise Locked when any object lacks an anchor,
    // Anchored when all have one, with the count of unanchored objects.
    if (!memos) return {WidthLock::Free, 0};
    const std::size_t unanchored = unanchored_objects(list);
    return {unanchored > 0 ? WidthLock::Locked : WidthLock::Anchored, unanchored};
}

void PageLayer::Select(const ObjectRef& ref) {
    // Clearing first unbinds any panel bound to the previous selection.
    ClearSelection();
    const memo::MemoObject* object = find_object(ref);
    if (object == nullptr) return;
    selected_ = ref;
    area_url_ = ref.address;
    // A panel is bound only when the object has one (not -1) and may_edit allows the current user.
    if (object->PanelId() != -1 && may_edit(*object, host_.user_name())) host_.bind_panel(object->PanelId(), ref);
    update_marks();
}

void PageLayer::ClearSelection() {
    // The panel is unbound only when something was selected.
    if (selected_) host_.unbind_panel();
    selected_.reset();
    area_url_.clear();
    area_ = {};
    update_marks();
}

void PageLayer::set_selected_area(const std::string& url, const memo::Rect& area) {
    // Kept by store address, the form update_marks compares with each document's address.
    area_url_ = memo::LocalMemoStore::store_address(url);
    area_ = area;
    update_marks();
}

bool PageLayer::has_selected_area() const {
    // An area counts only when it has an address and a nonempty box.
    return !area_url_.empty() && !Box::from(area_).empty();
}

void PageLayer::update_marks() {
    const FrameDocument* top = view_.top_document();
    if (top == nullptr) {
        // No document to mark, but the commands still follow the selection.
        host_.edit_state_changed();
        return;
    }
    const memo::MemoObject* selected = selected_ ? find_object(*selected_) : nullptr;
    // Only documents with marks enter the new map, and it replaces marks_ whole, so documents gone
    // from the page are dropped from it.
    std::unordered_map<DocumentId, std::vector<Mark>> marks;
    for_each_document(*top, [&](const FrameDocument& document) {
        const std::string address = memo::LocalMemoStore::store_address(document.url);
        std::vector<Mark> list;
        anchors_.add_marks(document, list);
        // The selection frame follows the shown copies, falling back to the stored bounds.
        if (selected != nullptr && selected_->address == address)
            list.push_back(
                {shown_bounds(*selected_).value_or(selected->GetBounds()), selected->IsResizable()});
        const memo::Rect area = normalised(area_);
        if (!area_url_.empty() && area_url_ == address && !is_empty(area)) list.push_back({area, false});
        auto previous = marks_.find(document.id);
        const bool shown = previous != marks_.end();
        // The view is told only of changes: a document seen before is told when its list differs,
        // an empty list included, which clears its old marks; a new document is told only when it
        // has marks.
        if (shown ? previous->second != list : !list.empty()) view_.set_marks(document.id, list);
        if (!list.empty()) marks[document.id] = std::move(list);
    });
    marks_ = std::move(marks);
    host_.edit_state_changed();
}

void PageLayer::Redraw(const std::optional<memo::Rect>& client) {
    host_.repaint_feedback(client);
    const FrameDocument* top = view_.top_document();
    // Without a client rectangle no tile is invalidated; marks and tiles are still refreshed.
    if (client && top != nullptr) {
        for_each_document(*top, [&](const FrameDocument& document) {
            const memo::Rect shown = intersect(*client, document.frame_rect);
            if (is_empty(shown)) return;
            const memo::Point origin = document.PageOrigin();
            // E.g. client {100,100,200,200} within frame_rect {50,50,300,300} with page origin
            // {50,20} gives page area {50,80,150,180}.
            const Box page{shown.left - origin.x, shown.top - origin.y, shown.right - origin.x,
                           shown.bottom - origin.y};
            tiles_.invalidate(document, page, anchors_);
        });
    }
    update_marks();
    refresh_tiles();
}

void PageLayer::object_changed(const ObjectRef& ref) {
    memo::LocalMemoStore& store = host_.memo_store();
    const FrameDocument* document = FindDocumentByUrl(ref.address);
    // The shown package is in step with the store before the change ...
    const memo::ChangeNotice::Generation previous =
        document != nullptr ? anchors_.shown_generation(*document) : store.generation(ref.address);
    std::vector<memo::ObjectId> shown_before;
    if (document != nullptr)
        for (const memo::MemoObject* copy : anchors_.shown_copies(*document, ref.id))
            shown_before.push_back(copy->id());
    // ... and the change is announced first: this layer's tiles take it object by object,
    // every other view of the page hears of it and repaints.
    store.changed(ref.address);
    memo::MemoPackage* package = store.package_for(ref.address, false);
    const memo::MemoObject* object = package != nullptr ? package->find_by_id(ref.id) : nullptr;
    if (document != nullptr && object != nullptr) {
        anchors_.object_changed(*document, *object);
        const memo::MemoPackage* shown = anchors_.shown_package(*document);
        const memo::ChangeNotice::Generation now = anchors_.shown_generation(*document);
        std::vector<const memo::MemoObject*> copies = anchors_.shown_copies(*document, ref.id);
        // With no placed copy shown, the stored object itself is what is painted.
        if (shown == package) copies.assign(1, object);
        // Pieces of an underline that are no more go; the others are painted again.
        memo::ChangeNotice::Generation from = previous;
        for (const memo::ObjectId& id : shown_before) {
            const bool kept =
                std::any_of(copies.begin(), copies.end(), [&](const auto* c) { return c->id() == id; });
            // Without a shown package there is nothing to take pieces from.
            if (kept || shown == nullptr) continue;
            tiles_.object_removed(*document, shown, id, Box{}, from, now);
            // Only the first step goes from the old generation; later ones stay at the new one, so
            // the tiles advance once.
            from = now;
        }
        for (const memo::MemoObject* copy : copies) {
            tiles_.object_changed(*document, *shown, *copy, from, now);
            from = now;
        }
    }
    update_marks();
    refresh_tiles();
    // Last, once the tiles are in step, since a page that answers at once places within this call.
    anchors_.start_pending();
}

void PageLayer::object_removed(const ObjectRef& ref, const memo::Rect& page_bounds) {
    memo::LocalMemoStore& store = host_.memo_store();
    const FrameDocument* document = FindDocumentByUrl(ref.address);
    const memo::ChangeNotice::Generation previous =
        document != nullptr ? anchors_.shown_generation(*document) : store.generation(ref.address);
    // Where the object was shown (its copies are still there: the store changed behind them).
    std::vector<std::pair<memo::ObjectId, Box>> shown;
    if (document != nullptr)
        for (const memo::MemoObject* copy : anchors_.shown_copies(*document, ref.id))
            shown.emplace_back(copy->id(), paint_bounds(*copy));
    // With no copies, the stored page bounds are widened by kMaxLineWidth * 4 + 8 on each side so
    // that the whole painted stroke is repainted.
    if (shown.empty()) shown.emplace_back(ref.id, Box::from(page_bounds).inflate(kMaxLineWidth * 4 + 8));
    store.changed(ref.address);
    // A removed selection is cleared before the tiles repaint.
    if (selected_ && *selected_ == ref) ClearSelection();
    if (document != nullptr) {
        anchors_.object_removed(*document, ref.id);
        const memo::ChangeNotice::Generation now = anchors_.shown_generation(*document);
        memo::ChangeNotice::Generation from = previous;
        for (const auto& [id, area] : shown) {
            tiles_.object_removed(*document, anchors_.shown_package(*document), id, area, from, now);
            from = now;
        }
    }
    refresh_tiles();
}

void PageLayer::memos_changed(const std::string& key) {
    // Keys are store addresses, which FindDocumentByUrl matches.
    const FrameDocument* document = FindDocumentByUrl(key);
    if (document == nullptr) {
        // A page that has not reported its documents yet: only its layout can follow.
        const bool loading = view_.top_document() == nullptr && laid_out_for_.size() == 1 &&
                             memo::LocalMemoStore::store_address(laid_out_for_[0]) == key;
        if (loading) apply_page_layout();
        return;
    }
    // Memos that came from elsewhere may bring anchors to place.
    anchors_.documents_changed(view_.top_document());
    // A change this layer made is shown already, at the generation it made.
    const bool elsewhere =
        !tiles_.shows(*document, anchors_.shown_package(*document), anchors_.shown_generation(*document));
    // The selected object may have gone with the change (a merge, another tab's delete).
    if (selected_ && selected_->address == key && find_object(*selected_) == nullptr) ClearSelection();
    update_marks();
    refresh_tiles();
    // Memos made elsewhere decide the page's layout as they do at a load; while the page
    // still loads too, so that its load does not end with a second layout.
    if (elsewhere) apply_page_layout();
    try_reveal();
}

void PageLayer::RedrawFeedback(const std::optional<memo::Rect>& client) { host_.repaint_feedback(client); }

memo::Rect PageLayer::client_rect() const {
    const FrameDocument* top = view_.top_document();
    return top != nullptr ? top->frame_box : memo::Rect{};
}

void PageLayer::packages_replaced() {
    // Every other view of these pages hears of it too.
    for (const std::string& url : document_urls()) host_.memo_store().changed(url);
    anchors_.documents_changed(view_.top_document());
    // Every tile is reset, since the replaced packages share nothing with what the tiles show.
    tiles_.reset_all();
    Redraw();
}

void PageLayer::geometry_changed() {
    anchors_.documents_changed(view_.top_document());
    // A document that appears after the load (a late frame) may bring memos that decide the
    // page's layout.
    if (enabled_ && document_urls() != laid_out_for_) apply_page_layout();
    update_marks();
    refresh_tiles();
    // Tool feedback is repainted whole, as geometry changes move the documents under it.
    if (host_.current_tool() != nullptr) host_.repaint_feedback(std::nullopt);
    try_reveal();
}

bool PageLayer::follow_link(memo::Point client) {
    const FrameDocument* document = FindDocumentAt(client);
    if (document == nullptr || !document->frame_rect.contains(client)) return false;
    const memo::MemoPackage* package = anchors_.shown_package(*document);
    if (package == nullptr) return false;
    const memo::Point page = document->to_page(client);
    // Walked in package order: the first text box under the point with a link at it opens, and the
    // method returns true.
    for (std::size_t i = 0; i < package->object_count(); ++i) {
        const memo::MemoObject& object = *package->object_at(i);
        if (object.TypeId() != memo::kTextBox || !object.HitTest(page)) continue;
        if (std::optional<std::string> link = host_.link_at(static_cast<const memo::TextBoxObject&>(object), page)) {
            host_.open_link(*link);
            return true;
        }
    }
    return false;
}

namespace {

// None maps to 0, which on_mouse ignores.
std::uint32_t held_flag(MouseButton button) {
    switch (button) {
        case MouseButton::Left:
            return kLeftHeld;
        case MouseButton::Right:
            return kRightHeld;
        case MouseButton::Middle:
            return kMiddleHeld;
        case MouseButton::None:
            break;
    }
    return 0;
}

}  // namespace

bool PageLayer::on_mouse(const MouseEvent& event) {
    DrawTool* tool = host_.current_tool();
    const std::int32_t x = event.point.x;
    const std::int32_t y = event.point.y;
    const std::uint32_t flags = event.flags;

    // Browsing: gestures and rocker clicks are read by the tab's one gesture reader on the
    // page view, which also decides what the page gets; here only a click on a text box's
    // link line is taken.
    if (tool == nullptr) {
        drag_button_ = MouseButton::None;
        swallowed_ = 0;
        // A left release opens a link under the point and then returns false; every other event
        // returns true.
        if (event.button == MouseButton::Left && event.action == MouseAction::Release) {
            last_left_release_ = host_.tick_ms();
            return !follow_link(event.point);
        }
        return true;
    }
    // With the layer disabled (the page still loads) the tool sees nothing.
    const bool to_tool = enabled_;
    // A double click reaches the tool only while the left button owns the drag; it always returns
    // false.
    if (event.action == MouseAction::DoubleClick) {
        if (to_tool && event.button == MouseButton::Left && drag_button_ == MouseButton::Left)
            tool->OnLButtonDblClk(flags, x, y);
        return false;
    }
    if (event.action == MouseAction::Move) return to_tool && tool->OnMouseMove(flags, x, y);
    const bool press = event.action == MouseAction::Press;
    const std::uint32_t button = held_flag(event.button);
    if (button == 0) return true;
    // The button that began a drag owns it until its release; another button pressed
    // meanwhile does nothing, nor does its release (rocker clicks and gestures are
    // browsing's). A drag whose release never came (a grab taken elsewhere) is over once
    // its button is no longer held.
    if (drag_button_ != MouseButton::None && (flags & held_flag(drag_button_)) == 0 && press)
        drag_button_ = MouseButton::None;
    // E.g. with the left button dragging, a right press sets kRightHeld in swallowed_ and returns
    // false; the right release then clears it and also returns false.
    if (press && drag_button_ != MouseButton::None && event.button != drag_button_) {
        swallowed_ |= button;
        return false;
    }
    if (!press && (swallowed_ & button) != 0) {
        swallowed_ &= ~button;
        return false;
    }
    if (press) {
        drag_button_ = event.button;
    } else if (event.button == drag_button_) {
        drag_button_ = MouseButton::None;
    }
    switch (event.button) {
        case MouseButton::Left:
            if (press) {
                left_down_ = true;
                host_.focus_layer();
                // The layer takes focus on a left press even while disabled; only the tool call
                // depends on to_tool.
                return to_tool && tool->OnLButtonDown(flags, x, y);
            }
            left_down_ = false;
            last_left_release_ = host_.tick_ms();
            return to_tool && tool->OnLButtonUp(flags, x, y);
        case MouseButton::Right:
            if (press) return to_tool && tool->OnRButtonDown(flags, x, y);
            return to_tool && tool->OnRButtonUp(flags, x, y);
        case MouseButton::Middle:
            // While disabled, middle presses and releases return false, as left and right do
            // through to_tool.
            if (!to_tool) return false;
            return press ? tool->OnMButtonDown(flags, x, y) : tool->OnMButtonUp(flags, x, y);
        case MouseButton::None:
            break;
    }
    return true;
}

void PageLayer::draw_feedback(cairo_t* cr, const memo::Rect& clip) {
    DrawTool* tool = host_.current_tool();
    const FrameDocument* top = view_.top_document();
    if (tool == nullptr || !enabled_ || top == nullptr) return;
    for_each_document(*top, [&](const FrameDocument& document) {
        // Each document's feedback is clipped to its frame_rect, its frame box and the paint clip,
        // so a tool cannot draw over a neighbouring frame.
        const memo::Rect area = intersect(intersect(document.frame_rect, document.frame_box), clip);
        if (is_empty(area)) return;
        // Save and restore keep one document's clip from carrying over into the next.
        cairo_save(cr);
        cairo_rectangle(cr, area.left, area.top, area.right - area.left, area.bottom - area.top);
        cairo_clip(cr);
        tool->DrawFeedback(cr, document, area);
        cairo_restore(cr);
    });
}

}  // namespace layer
