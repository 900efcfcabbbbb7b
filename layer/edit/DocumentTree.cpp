/*
 * Keeps the newest report of each document, stamped with a rising sequence number, and builds the
 * placed tree of FrameDocuments lazily: update, remove and clear only mark the tree stale, and the
 * next top() rebuilds it from the report whose path is empty. place() copies a report's geometry
 * shifted by its origin, clips its box to what the parent leaves visible, and recurses into each
 * listed frame that has a report at the matching path, up to kMaxDepth levels. Reports reachable
 * from no parent stay stored but are never placed.
 */
#include "layer/edit/DocumentTree.h"

#include <algorithm>

namespace layer {

namespace {

// Deeper nesting is not followed (a page cannot make us recurse without end).
constexpr std::size_t kMaxDepth = 32;

// With no overlap the result is an empty rect at the clipped corner, e.g. {0,0,10,10} and
// {20,0,30,10} give {20,0,20,0}, so callers never see an inverted rect.
memo::Rect intersect(const memo::Rect& a, const memo::Rect& b) {
    memo::Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
    if (r.right <= r.left || r.bottom <= r.top) return {r.left, r.top, r.left, r.top};
    return r;
}

// Negative widths or heights count as zero, so the result is never inverted.
memo::Rect sized(memo::Point origin, std::int32_t width, std::int32_t height) {
    return {origin.x, origin.y, origin.x + std::max(width, 0), origin.y + std::max(height, 0)};
}

}  // namespace

void DocumentTree::update(DocumentReport report) {
    const DocumentId id = report.id;
    reports_[id] = std::move(report);
    sequence_[id] = ++next_sequence_;
    stale_ = true;
}

void DocumentTree::remove(DocumentId id) {
    reports_.erase(id);
    sequence_.erase(id);
    stale_ = true;
}

void DocumentTree::clear() {
    reports_.clear();
    sequence_.clear();
    stale_ = true;
}

const DocumentReport* DocumentTree::at_path(const std::vector<std::int32_t>& path) const {
    const DocumentReport* found = nullptr;
    std::uint64_t newest = 0;
    // A linear scan over all reports: when several documents claim the same path, the one with the
    // highest sequence, the most recently updated, is returned.
    for (const auto& [id, report] : reports_) {
        if (report.path != path) continue;
        const std::uint64_t sequence = sequence_.at(id);
        if (found == nullptr || sequence > newest) {
            found = &report;
            newest = sequence;
        }
    }
    return found;
}

void DocumentTree::place(const DocumentReport& report, memo::Point origin, const memo::Rect& visible,
                         FrameDocument& out) const {
    out.id = report.id;
    out.url = report.url;
    out.frame_rect = sized(origin, report.client_width, report.client_height);
    // frame_rect is the client area left unclipped, while frame_box is the whole viewport with
    // scroll bars, clipped to what the parent leaves visible.
    out.frame_box = intersect(sized(origin, report.view_width, report.view_height), visible);
    out.scroll_offset = report.scroll;
    out.page_width = report.scroll_width;
    out.page_height = report.scroll_height;
    out.frames.clear();
    // The top document's path is empty, so each level adds one index and recursion stops after
    // kMaxDepth levels.
    if (report.path.size() >= kMaxDepth) return;

    std::vector<DocumentReport::Frame> frames = report.frames;
    // stable_sort keeps the reported order among frames with equal indices.
    std::stable_sort(frames.begin(), frames.end(),
                     [](const auto& a, const auto& b) { return a.index < b.index; });
    // A frame shows only inside its parent's content area.
    const memo::Rect inside = intersect(out.frame_rect, visible);
    std::vector<std::int32_t> child_path = report.path;
    child_path.push_back(0);
    for (const DocumentReport::Frame& frame : frames) {
        child_path.back() = frame.index;
        const DocumentReport* child = at_path(child_path);
        if (child == nullptr) continue;
        // The frame's content box is in the parent's viewport coordinates, so it is shifted by the
        // parent's origin: origin (0,0) with content left 10, top 40 gives (10,40).
        const memo::Point child_origin{origin.x + frame.content.left, origin.y + frame.content.top};
        const memo::Rect box = sized(child_origin, frame.content.right - frame.content.left,
                                     frame.content.bottom - frame.content.top);
        FrameDocument document;
        // The child sees only its own box within the parent's client area and the parent's visible
        // rect.
        place(*child, child_origin, intersect(box, inside), document);
        out.frames.push_back(std::move(document));
    }
}

const FrameDocument* DocumentTree::top() const {
    // top_ and stale_ are mutable so that this const call can rebuild the cached tree once after
    // any change.
    if (stale_) {
        stale_ = false;
        top_.reset();
        if (const DocumentReport* report = at_path({})) {
            FrameDocument document;
            // The top document's visible rect is its whole viewport, scroll bars included.
            const memo::Rect everything = sized({0, 0}, report->view_width, report->view_height);
            place(*report, {0, 0}, everything, document);
            top_ = std::move(document);
        }
    }
    return top_ ? &*top_ : nullptr;
}

}  // namespace layer
