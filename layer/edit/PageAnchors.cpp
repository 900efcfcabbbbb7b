/*
 * Places the anchored memo objects of each frame document where their anchored text now is, and
 * gives the drawing code either the stored package or a displaced copy of it. Each followed frame
 * has a Document. Its entries hold each anchored object's payload and placement, shown holds the
 * displaced copy, and pieces map extra underline pieces back to stored ids. A round reads the page
 * text through the view, decodes it and matches anchors on work_, asks the view for boxes, then
 * places each object and rebuilds shown. Every callback checks alive_ and the round number, so
 * stale answers do nothing.
 */
#include "layer/edit/PageAnchors.h"

#include <algorithm>

#include "layer/anchor/QuoteSearch.h"
#include "memo/LocalMemoStore.h"

namespace layer {

namespace {

// A round whose boxes came for another text than the one matched reads the text again, at
// most this many times in a row (a page that changes its text all the time).
constexpr int kMaxRetries = 3;

// The document is visited before its frames, depth first through all nesting levels.
template <typename Visit>
void for_each_document(const FrameDocument& document, Visit&& visit) {
    visit(document);
    for (const FrameDocument& frame : document.frames) for_each_document(frame, visit);
}

// A null package counts as having no anchored object.
bool has_anchored(const memo::MemoPackage* package) {
    if (package == nullptr) return false;
    for (std::size_t i = 0; i < package->object_count(); ++i)
        if (package->object_at(i)->has_anchor()) return true;
    return false;
}

// These methods located a character in the text, so its box is asked by character range; Element
// ends are asked by CSS path instead.
bool is_text(TextMatch::Method method) {
    return method == TextMatch::Method::Position || method == TextMatch::Method::Exact ||
           method == TextMatch::Method::Approximate;
}

memo::Rect offset_rect(const memo::Rect& r, memo::Point by) {
    return {r.left + by.x, r.top + by.y, r.right + by.x, r.bottom + by.y};
}

}  // namespace

// One anchored object as the matching found it, with where its boxes are in the request.
struct PageAnchors::Found {
    memo::ObjectId id;
    // The payload the round started with. place compares it by pointer with the entry's payload,
    // to skip anchors replaced during the round.
    std::shared_ptr<const std::string> bytes;
    memo::Anchor anchor;
    bool stroke = false;
    TextMatch start;
    std::optional<TextMatch> end;
    // Indexes into request.ranges, or -1 where no box is asked. span_range is set only for strokes
    // whose two ends both matched in the text.
    int start_range = -1, end_range = -1, span_range = -1;
    // Indexes into request.css, which is shared by every end with the same path; -1 when no
    // element box is asked.
    int start_css = -1, end_css = -1;
};

struct PageAnchors::Document {
    DocumentId id = 0;
    std::string url;  // Shift_JIS, as the page reported it
    // The text last read, its generation (0: none), and the newest one the page told of.
    std::shared_ptr<const AnchorText> text;
    std::uint32_t text_generation = 0;
    std::uint32_t reported_text = 0;
    // Only one round runs at a time; a request made while one runs sets round_wanted, and
    // end_round starts it.
    bool round_running = false;
    bool round_wanted = false;
    bool round_pending = false;  // start_pending starts a round
    // Counts rounds; each callback carries its round's number and does nothing once a newer round
    // has begun.
    std::uint64_t round = 0;
    // Consecutive retries after box answers measured on another text; reset when a round places.
    int retries = 0;
    // The store generation the entries and the shown copy follow.
    bool synced = false;
    memo::ChangeNotice::Generation store_generation = 0;
    // Holds one entry per stored object of known kind whose anchor payload parses, keyed by stored
    // id.
    std::unordered_map<memo::ObjectId, Entry, memo::ObjectIdHash> entries;
    // Null when no placement moves anything; then the stored package is drawn as it is.
    std::unique_ptr<memo::MemoPackage> shown;
    memo::ChangeNotice::Generation shown_generation = 0;
    // Further pieces of followed underlines: piece id -> stored id.
    std::unordered_map<memo::ObjectId, memo::ObjectId, memo::ObjectIdHash> pieces;
    // documents_changed clears and sets this to find the documents no longer in the frame tree.
    bool seen = false;

    // Ids that are not pieces map to themselves, so stored objects and first copies answer their
    // own id.
    memo::ObjectId stored(const memo::ObjectId& shown_id) const {
        auto piece = pieces.find(shown_id);
        return piece != pieces.end() ? piece->second : shown_id;
    }
    // The first index of the object's copies in `shown`, and how many there are.
    std::pair<std::size_t, std::size_t> copies_at(const memo::ObjectId& object) const {
        // An object's copies are adjacent in shown, because copies_of emits them together in
        // package order, so the scan stops at the first different id. For example, with shown ids
        // A, P1, P2, B, where P1 and P2 are pieces of A, A gives {0, 3}. An absent id gives {0,
        // 0}.
        for (std::size_t i = 0; i < shown->object_count(); ++i) {
            if (stored(shown->object_at(i)->id()) != object) continue;
            std::size_t count = 1;
            while (i + count < shown->object_count() && stored(shown->object_at(i + count)->id()) == object)
                ++count;
            return {i, count};
        }
        return {0, 0};
    }
};

PageAnchors::PageAnchors(DocumentView& view, memo::LocalMemoStore& store) : view_(view), store_(store) {}

// Callbacks hold a weak pointer to alive_, which expires once this object and its members are
// destroyed; they test it before touching this.
PageAnchors::~PageAnchors() { *alive_ = false; }

PageAnchors::Document* PageAnchors::find(DocumentId id) const {
    auto found = documents_.find(id);
    return found != documents_.end() ? found->second.get() : nullptr;
}

// For a frame that is not followed, the stored package is drawn. A followed frame is synced first,
// and its displaced copy wins when there is one.
const memo::MemoPackage* PageAnchors::shown_package(const FrameDocument& frame) {
    Document* document = find(frame.id);
    if (document == nullptr) return store_.package_for(frame.url, false);
    sync(*document);
    return document->shown ? document->shown.get() : store_.package_for(frame.url, false);
}

// The copy's generation comes from next_generation rather than the store, so a rebuilt copy reads
// as changed even when the store's generation is unchanged.
memo::ChangeNotice::Generation PageAnchors::shown_generation(const FrameDocument& frame) {
    Document* document = find(frame.id);
    if (document == nullptr) return store_.generation(frame.url);
    sync(*document);
    return document->shown ? document->shown_generation : store_.generation(frame.url);
}

// No sync is done here, so the translation uses the pieces of the last rebuild.
memo::ObjectId PageAnchors::stored_id(const FrameDocument& frame, const memo::ObjectId& shown) const {
    const Document* document = find(frame.id);
    return document != nullptr ? document->stored(shown) : shown;
}

// Every copy drawn for a stored id: one clone, or several pieces of a followed underline. The
// result is empty when the frame is not followed or nothing moves.
std::vector<const memo::MemoObject*> PageAnchors::shown_copies(const FrameDocument& frame,
                                                               const memo::ObjectId& id) {
    std::vector<const memo::MemoObject*> copies;
    Document* document = find(frame.id);
    if (document == nullptr) return copies;
    sync(*document);
    if (!document->shown) return copies;
    const auto [at, count] = document->copies_at(id);
    for (std::size_t i = at; i < at + count; ++i) copies.push_back(document->shown->object_at(i));
    return copies;
}

// Null until a round has placed the object; no sync is done, so this reflects the last round.
const ObjectPlacement* PageAnchors::placement(const FrameDocument& frame, const memo::ObjectId& id) const {
    const Document* document = find(frame.id);
    if (document == nullptr) return nullptr;
    auto entry = document->entries.find(id);
    return entry != document->entries.end() && entry->second.placed ? &entry->second.placement : nullptr;
}

// Marks go by stored objects: a reflowed one at its stored bounds moved by its offset, a lost one
// at its stored bounds. Other states and unplaced objects add nothing.
void PageAnchors::add_marks(const FrameDocument& frame, std::vector<Mark>& marks) {
    Document* document = find(frame.id);
    if (document == nullptr) return;
    sync(*document);
    const memo::MemoPackage* package = store_.package_for(document->url, false);
    if (package == nullptr) return;
    for (std::size_t i = 0; i < package->object_count(); ++i) {
        const memo::MemoObject& object = *package->object_at(i);
        auto entry = document->entries.find(object.id());
        if (entry == document->entries.end() || !entry->second.placed) continue;
        const ObjectPlacement& placement = entry->second.placement;
        if (placement.state == ObjectPlacement::State::Reflowed)
            marks.push_back({offset_rect(object.GetBounds(), placement.offset), false, Mark::Kind::Reflowed});
        else if (placement.state == ObjectPlacement::State::Lost)
            marks.push_back({object.GetBounds(), false, Mark::Kind::Lost});
    }
}

// Walks every frame under top and reports lost objects only for followed documents, each named by
// its stored package address and id.
std::vector<ObjectRef> PageAnchors::lost(const FrameDocument* top) const {
    std::vector<ObjectRef> refs;
    if (top == nullptr) return refs;
    for_each_document(*top, [&](const FrameDocument& frame) {
        const Document* document = find(frame.id);
        const memo::MemoPackage* package =
            document != nullptr ? store_.package_for(document->url, false) : nullptr;
        if (package == nullptr) return;
        for (std::size_t i = 0; i < package->object_count(); ++i) {
            auto entry = document->entries.find(package->object_at(i)->id());
            if (entry != document->entries.end() && entry->second.placed &&
                entry->second.placement.state == ObjectPlacement::State::Lost)
                refs.push_back({package->address, package->object_at(i)->id()});
        }
    });
    return refs;
}

// Rounds flagged as pending by object_changed do not count here until start_pending starts them.
bool PageAnchors::settled() const {
    return std::none_of(documents_.begin(), documents_.end(),
                        [](const auto& d) { return d.second->round_running || d.second->round_wanted; });
}

// Every frame whose URL has a store address and whose stored package holds an anchored object is
// followed. Followed documents still in the tree are kept and synced, and the rest are dropped.
void PageAnchors::documents_changed(const FrameDocument* top) {
    for (auto& [id, document] : documents_) document->seen = false;
    if (top != nullptr) {
        for_each_document(*top, [&](const FrameDocument& frame) {
            Document* document = find(frame.id);
            if (document == nullptr) {
                if (memo::LocalMemoStore::store_address(frame.url).empty() ||
                    !has_anchored(store_.package_for(frame.url, false)))
                    return;
                auto created = std::make_unique<Document>();
                created->id = frame.id;
                created->url = frame.url;
                document = documents_.emplace(frame.id, std::move(created)).first->second.get();
            }
            document->seen = true;
            // For a newly followed document, sync starts the first round, because all of its
            // anchors are still unplaced.
            sync(*document);
        });
    }
    // Callbacks still pending for a dropped document find no document and return.
    std::erase_if(documents_, [](const auto& entry) { return !entry.second->seen; });
}

// The reported generation only ever rises. The round started here reads the text again when that
// generation is newer than the text held.
void PageAnchors::reflowed(DocumentId id, std::uint32_t text_generation, std::uint32_t) {
    Document* document = find(id);
    if (document == nullptr) return;
    document->reported_text = std::max(document->reported_text, text_generation);
    start_round(*document);
}

// Rebuilds entries only when the store generation differs from the one followed, or on first use.
void PageAnchors::sync(Document& document) {
    const memo::ChangeNotice::Generation generation = store_.generation(document.url);
    if (document.synced && generation == document.store_generation) return;
    const memo::MemoPackage* package = store_.package_for(document.url, false);
    std::unordered_map<memo::ObjectId, Entry, memo::ObjectIdHash> entries;
    bool unplaced = false;
    if (package != nullptr) {
        for (std::size_t i = 0; i < package->object_count(); ++i) {
            const memo::MemoObject& object = *package->object_at(i);
            const std::shared_ptr<const std::string>& bytes = object.anchor_payload();
            // An object with no anchor, or of a kind this program cannot draw, is not followed.
            if (!bytes || !object.known_kind()) continue;
            auto old = document.entries.find(object.id());
            // The same payload object means the same anchor, so its placement and placed flag
            // carry over unchanged.
            if (old != document.entries.end() && old->second.anchor == bytes) {
                entries.emplace(object.id(), std::move(old->second));
            } else if (memo::Anchor::read(*bytes)) {
                entries.emplace(object.id(), Entry{bytes, {}, false});
                unplaced = true;
            }
        }
    }
    document.entries = std::move(entries);
    document.store_generation = generation;
    document.synced = true;
    // shown is rebuilt from the placements kept, so placed objects stay put while new ones wait
    // for the round.
    rebuild_shown(document, package);
    if (unplaced) start_round(document);
}

// An object that is unplaced or not followed is drawn as one clone at its stored position. A
// placed object is drawn as the copies placed_copies makes from its placement.
std::vector<std::unique_ptr<memo::MemoObject>> PageAnchors::copies_of(Document& document,
                                                                      const memo::MemoObject& object) {
    auto entry = document.entries.find(object.id());
    if (entry == document.entries.end() || !entry->second.placed) {
        std::vector<std::unique_ptr<memo::MemoObject>> one;
        one.push_back(object.Clone());
        return one;
    }
    std::vector<std::unique_ptr<memo::MemoObject>> copies = placed_copies(object, entry->second.placement);
    // Only pieces after the first are mapped; copies_at and stored rely on the first copy carrying
    // the stored id.
    for (std::size_t i = 1; i < copies.size(); ++i) document.pieces[copies[i]->id()] = object.id();
    return copies;
}

void PageAnchors::rebuild_shown(Document& document, const memo::MemoPackage* package) {
    // pieces is rebuilt together with shown, so it never names ids of an older copy.
    document.pieces.clear();
    const bool moves = std::any_of(document.entries.begin(), document.entries.end(), [](const auto& entry) {
        return entry.second.placed && entry.second.placement.moves();
    });
    if (package == nullptr || !moves) {
        document.shown.reset();
        return;
    }
    // The copy keeps the address, page width and text size, so it is laid out like the stored
    // package.
    auto shown = std::make_unique<memo::MemoPackage>();
    shown->address = package->address;
    shown->page_width = package->page_width;
    shown->text_size = package->text_size;
    std::vector<std::unique_ptr<memo::MemoObject>> objects;
    objects.reserve(package->object_count());
    for (std::size_t i = 0; i < package->object_count(); ++i)
        for (auto& copy : copies_of(document, *package->object_at(i))) objects.push_back(std::move(copy));
    shown->splice_objects(0, 0, std::move(objects));
    document.shown = std::move(shown);
    // A fresh generation tells drawers that the copy has changed.
    document.shown_generation = next_generation();
}

// Runs after an edit of one object. It keeps entries and shown in step with that object alone,
// instead of a full sync, and leaves the round to start_pending.
void PageAnchors::object_changed(const FrameDocument& frame, const memo::MemoObject& object) {
    Document* document = find(frame.id);
    const std::shared_ptr<const std::string>& bytes = object.anchor_payload();
    if (document == nullptr) {
        // An object without an anchor on a page that is not followed changes nothing.
        if (!bytes) return;
        // The first anchored object of the document: the page is placed from now on.
        auto created = std::make_unique<Document>();
        created->id = frame.id;
        created->url = frame.url;
        created->seen = true;
        document = documents_.emplace(frame.id, std::move(created)).first->second.get();
        sync(*document);
    }
    // An anchor kept by this edit keeps its placement (a colour changed). Another one (just
    // recorded, or an older one an undo brought back) is placed by the next round; until
    // then the object shows where it is stored.
    auto entry = document->entries.find(object.id());
    // An anchor that was removed or cannot be read, or an object of unknown kind, stops being
    // followed.
    if (!bytes || !object.known_kind() || !memo::Anchor::read(*bytes)) {
        if (entry != document->entries.end()) document->entries.erase(entry);
    } else if (entry == document->entries.end() || entry->second.anchor != bytes) {
        document->entries[object.id()] = Entry{bytes, {}, false};
        // Several edits made before start_pending lead to a single round.
        document->round_pending = true;
    }
    if (document->shown) {
        const auto [at, count] = document->copies_at(object.id());
        // An object with no copies yet (just added) cannot be spliced in place, so the whole copy
        // is rebuilt.
        if (count > 0) {
            for (std::size_t i = at; i < at + count; ++i)
                document->pieces.erase(document->shown->object_at(i)->id());
            document->shown->splice_objects(at, count, copies_of(*document, object));
            document->shown_generation = next_generation();
        } else {
            rebuild_shown(*document, store_.package_for(document->url, false));
        }
    }
    // Taking the store generation after the edit keeps the next sync from redoing all entries for
    // this same change.
    document->store_generation = store_.generation(document->url);
}

void PageAnchors::start_pending() {
    for (auto& [id, document] : documents_) {
        if (!document->round_pending) continue;
        document->round_pending = false;
        start_round(*document);
    }
}

void PageAnchors::object_removed(const FrameDocument& frame, const memo::ObjectId& id) {
    Document* document = find(frame.id);
    if (document == nullptr) return;
    // For an unknown id, copies_at gives count 0, so the splice below removes nothing.
    document->entries.erase(id);
    if (document->shown) {
        const auto [at, count] = document->copies_at(id);
        for (std::size_t i = at; i < at + count; ++i)
            document->pieces.erase(document->shown->object_at(i)->id());
        document->shown->splice_objects(at, count, {});
        document->shown_generation = next_generation();
    }
    document->store_generation = store_.generation(document->url);
}

// Writes the placement into the stored object. The object moves by its offset and its anchor
// records the character where it now is, so it appears there without a round. Returns false when
// the frame is not followed or the object is unplaced, unmoved or without anchor points.
bool PageAnchors::bake(const FrameDocument& frame, memo::MemoObject& object) {
    Document* document = find(frame.id);
    if (document == nullptr) return false;
    auto entry = document->entries.find(object.id());
    if (entry == document->entries.end() || !entry->second.placed) return false;
    const ObjectPlacement placement = entry->second.placement;
    // Only a moving or reflowed placement has anything to write.
    if (!placement.moves() && placement.state != ObjectPlacement::State::Reflowed) return false;
    std::optional<memo::Anchor> anchor = object.anchor();
    const std::vector<memo::Point> points = anchor_points(object);
    if (!anchor || points.empty()) return false;
    // The recorded character is the point where it was recorded minus its offset; moving
    // that point by the displacement records the character where it is now.
    auto moved = [](const memo::Point& p, const memo::Point& by) {
        return memo::Point{p.x + by.x, p.y + by.y};
    };
    // The element's box likewise, for an anchor found by its element.
    auto shift = [](memo::AnchorBox box, const memo::Point& by) {
        return memo::AnchorBox{box.left + by.x, box.top + by.y, box.width, box.height};
    };
    // For example, a recorded point (100, 40) with offset (0, 25) becomes (100, 65). An anchor
    // without a recorded point starts from the object's first anchor point.
    anchor->start.recorded = moved(anchor->start.recorded.value_or(points[0]), placement.offset);
    anchor->start.element = shift(anchor->start.element, placement.offset);
    if (anchor->end) {
        // The end moves by its own end_offset and defaults to the last anchor point.
        anchor->end->recorded = moved(anchor->end->recorded.value_or(points.back()), placement.end_offset);
        anchor->end->element = shift(anchor->end->element, placement.end_offset);
    }
    // The object itself moves only by the start offset.
    if (placement.offset != memo::Point{}) object.MoveBy(placement.offset.x, placement.offset.y);
    object.set_anchor(*anchor);
    // The entry gets the new payload with an empty placement, marked placed, so the next sync
    // keeps it and the object is not moved twice.
    entry->second = Entry{object.anchor_payload(), {}, true};
    return true;
}

// Each round gets a new number, so answers to an older round find a mismatch and are dropped.
void PageAnchors::start_round(Document& document) {
    if (document.round_running) {
        document.round_wanted = true;
        return;
    }
    document.round_running = true;
    document.round_wanted = false;
    const std::uint64_t round = ++document.round;
    // The text is read again when none is held or the page reported a newer one; otherwise the
    // held text is matched.
    if (!document.text || document.reported_text > document.text_generation)
        read_text(document.id, round);
    else
        match(document.id, round);
}

void PageAnchors::read_text(DocumentId id, std::uint64_t round) {
    std::weak_ptr<bool> alive = alive_;
    view_.document_text(id, [this, alive, id, round](DocumentText text) {
        if (alive.expired()) return;
        Document* document = find(id);
        // A dropped document or a newer round makes this answer stale.
        if (document == nullptr || document->round != round) return;
        // With generation 0 the page cannot tell which text it gave, so the round ends unplaced
        // and no retry is set.
        if (text.text_generation == 0) {
            end_round(*document, false);  // the page cannot tell
            return;
        }
        const std::uint32_t generation = text.text_generation;
        auto utf8 = std::make_shared<std::string>(std::move(text.utf8));
        // Decoding runs on work_; the returned closure stores the result and goes on to matching.
        work_->run([this, alive, id, round, generation, utf8]() -> std::function<void()> {
            auto decoded = std::make_shared<const AnchorText>(AnchorText::decode(*utf8));
            return [this, alive, id, round, generation, decoded] {
                if (alive.expired()) return;
                Document* read = find(id);
                if (read == nullptr || read->round != round) return;
                read->text = decoded;
                read->text_generation = generation;
                read->reported_text = std::max(read->reported_text, generation);
                match(id, round);
            };
        });
    });
}

// Gathers each followed object's payload here, then parses and matches it on work_, which sees
// only the shared text and payload bytes, never the store.
void PageAnchors::match(DocumentId id, std::uint64_t round) {
    Document* document = find(id);
    if (document == nullptr) return;
    const memo::MemoPackage* package = store_.package_for(document->url, false);
    auto found = std::make_shared<std::vector<Found>>();
    if (package != nullptr) {
        for (std::size_t i = 0; i < package->object_count(); ++i) {
            const memo::MemoObject& object = *package->object_at(i);
            auto entry = document->entries.find(object.id());
            if (entry == document->entries.end()) continue;
            Found f;
            f.id = object.id();
            f.bytes = entry->second.anchor;
            f.stroke = object.TypeId() == memo::kStroke;
            found->push_back(std::move(f));
        }
    }
    // With nothing to match, shown is rebuilt from the current placements and the round ends as
    // placed.
    if (found->empty()) {
        rebuild_shown(*document, package);
        end_round(*document, true);
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    work_->run([this, alive, id, round, found, text = document->text]() -> std::function<void()> {
        // Off the user-interface thread: only the text and the anchors' own bytes.
        std::vector<Found> matched;
        matched.reserve(found->size());
        for (Found& f : *found) {
            std::optional<memo::Anchor> anchor = memo::Anchor::read(*f.bytes);
            // Payloads that no longer parse are left out of the request and keep their old
            // placement.
            if (!anchor) continue;
            f.anchor = std::move(*anchor);
            f.start = find_anchor(*text, f.anchor.start);
            if (f.anchor.end) f.end = find_anchor(*text, *f.anchor.end);
            matched.push_back(std::move(f));
        }
        auto result = std::make_shared<std::vector<Found>>(std::move(matched));
        return [this, alive, id, round, result] {
            if (!alive.expired()) ask_boxes(id, round, result);
        };
    });
}

// Builds one box request: a one-character range for each text-matched end, and a CSS path for each
// element-matched end, with equal paths asked once. A stroke whose two ends both matched in the
// text also gets a line range over its span.
void PageAnchors::ask_boxes(DocumentId id, std::uint64_t round, std::shared_ptr<std::vector<Found>> found) {
    Document* document = find(id);
    if (document == nullptr || document->round != round) return;
    BoxRequest request;
    std::unordered_map<std::string, int> css_index;
    auto css = [&](const std::string& path) {
        // An empty path asks for nothing and leaves the index at -1.
        if (path.empty()) return -1;
        auto [at, added] = css_index.emplace(path, static_cast<int>(request.css.size()));
        if (added) request.css.push_back(path);
        return at->second;
    };
    auto range = [&](std::uint32_t start, std::uint32_t end, bool lines) {
        request.ranges.push_back({start, end, lines});
        return static_cast<int>(request.ranges.size() - 1);
    };
    for (Found& f : *found) {
        if (is_text(f.start.method))
            f.start_range = range(f.start.start, f.start.start + 1, false);
        else if (f.start.method == TextMatch::Method::Element)
            f.start_css = css(f.anchor.start.css);
        if (!f.end) continue;
        if (is_text(f.end->method))
            f.end_range = range(f.end->start, f.end->start + 1, false);
        else if (f.end->method == TextMatch::Method::Element)
            f.end_css = css(f.anchor.end->css.empty() ? f.anchor.start.css : f.anchor.end->css);
        // An underline's text, from its first character to its last one's.
        if (f.stroke && is_text(f.start.method) && is_text(f.end->method)) {
            // For example, a start at 40 and an end at 12 ask the range [12, 41) with line boxes,
            // whatever the order of the ends.
            const std::uint32_t from = std::min(f.start.start, f.end->start);
            const std::uint32_t to = std::max(f.start.start, f.end->start) + 1;
            f.span_range = range(from, to, true);
        }
    }
    std::weak_ptr<bool> alive = alive_;
    const std::size_t ranges = request.ranges.size();
    const std::size_t paths = request.css.size();
    // The request names the text generation matched against, and the answer reports the generation
    // the page measured.
    view_.text_boxes(id, document->text_generation, request,
                     [this, alive, id, round, found, ranges, paths](BoxAnswer answer) {
                         if (!alive.expired()) take_boxes(id, round, *found, answer, ranges, paths);
                     });
}

// Accepts only an answer for the held text with exactly one entry per range and per path. Any
// other answer ends the round unplaced.
void PageAnchors::take_boxes(DocumentId id, std::uint64_t round, const std::vector<Found>& found,
                             const BoxAnswer& answer, std::size_t ranges, std::size_t paths) {
    Document* document = find(id);
    if (document == nullptr || document->round != round) return;
    const bool whole =
        answer.first.size() == ranges && answer.lines.size() == ranges && answer.elements.size() == paths;
    if (answer.text_generation != document->text_generation || !whole) {
        // The text changed since it was read: read it again, a few times.
        const bool retry = answer.text_generation != 0 && document->retries < kMaxRetries;
        if (retry) {
            ++document->retries;
            // For example, with text 5 held, reported_text becomes at least 6, so the next
            // start_round reads the text again.
            document->reported_text = std::max(document->reported_text, document->text_generation + 1);
            // end_round starts the wanted round right after clearing round_running.
            document->round_wanted = true;
        }
        end_round(*document, false);
        return;
    }
    place(id, round, found, answer);
}

// Places every found object whose entry still has the same payload, then rebuilds shown from all
// placements.
void PageAnchors::place(DocumentId id, std::uint64_t, const std::vector<Found>& found,
                        const BoxAnswer& answer) {
    Document* document = find(id);
    if (document == nullptr) return;
    const memo::MemoPackage* package = store_.package_for(document->url, false);
    auto fix = [&](TextMatch::Method method, int range, int css) {
        PointFix point{method, {}};
        // A text end takes the first box of its range; an element end takes its element's box when
        // the page found one, else the box stays empty.
        if (range >= 0)
            point.box = answer.first[static_cast<std::size_t>(range)];
        else if (css >= 0 && answer.elements[static_cast<std::size_t>(css)])
            point.box = *answer.elements[static_cast<std::size_t>(css)];
        return point;
    };
    for (const Found& f : found) {
        auto entry = document->entries.find(f.id);
        // Replaced meanwhile (a new anchor recorded, an edit elsewhere): its own round places it.
        if (entry == document->entries.end() || entry->second.anchor != f.bytes || package == nullptr)
            continue;
        const memo::MemoObject* object = package->find_by_id(f.id);
        if (object == nullptr) continue;
        const PointFix start = fix(f.start.method, f.start_range, f.start_css);
        std::optional<PointFix> end;
        if (f.end) end = fix(f.end->method, f.end_range, f.end_css);
        static const std::vector<memo::Rect> kNoLines;
        const std::vector<memo::Rect>& lines =
            f.span_range >= 0 ? answer.lines[static_cast<std::size_t>(f.span_range)] : kNoLines;
        entry->second.placement = place_object(*object, f.anchor, start, end, lines);
        entry->second.placed = true;
    }
    rebuild_shown(*document, package);
    // A successful placement resets the retry count, so a later text change gets its own retries.
    document->retries = 0;
    end_round(*document, true);
}

void PageAnchors::end_round(Document& document, bool placed) {
    // round_running is cleared before start_round, which would otherwise only mark another round
    // as wanted. placed_ is told only after a placing round.
    document.round_running = false;
    if (document.round_wanted) start_round(document);
    if (placed && placed_) placed_();
}

}  // namespace layer
