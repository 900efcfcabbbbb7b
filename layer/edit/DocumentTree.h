#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "layer/edit/FrameDocument.h"
#include "memo/Geometry.h"

namespace layer {

// What one document says about itself, in its own viewport coordinates (pixels from the
// top-left corner of its own viewport: for a frame, the frame's content box).
struct DocumentReport {
    // A frame of this document: its index among the document's frames and its content box.
    struct Frame {
        std::int32_t index = 0;
        memo::Rect content;
    };

    DocumentId id = 0;
    std::string url;  // Shift_JIS
    // Frame indices from the top document down to this one; empty for the top document.
    std::vector<std::int32_t> path;
    std::int32_t client_width = 0;  // viewport without scroll bars
    std::int32_t client_height = 0;
    std::int32_t view_width = 0;    // viewport with scroll bars
    std::int32_t view_height = 0;
    memo::Point scroll;
    std::int32_t scroll_width = 0;
    std::int32_t scroll_height = 0;
    std::vector<Frame> frames;
};

// The documents of one page put together from their reports: each frame's document is placed
// at its frame's content box in its parent, so that every rectangle is in the coordinates
// of the top document's viewport (the layer's client area). A document is reached only
// through its parent's list of frames, so reports of documents that went away are never
// shown. Not thread-safe (the UI thread keeps it).
class DocumentTree {
public:
    // A newer report of a document replaces the older one.
    void update(DocumentReport report);
    void remove(DocumentId id);
    void clear();

    // The top document with its frames; null until the top document reported.
    const FrameDocument* top() const;

private:
    void place(const DocumentReport& report, memo::Point origin, const memo::Rect& visible,
               FrameDocument& out) const;
    const DocumentReport* at_path(const std::vector<std::int32_t>& path) const;

    std::unordered_map<DocumentId, DocumentReport> reports_;
    std::unordered_map<DocumentId, std::uint64_t> sequence_;  // newest report wins a path
    std::uint64_t next_sequence_ = 0;
    mutable std::optional<FrameDocument> top_;
    mutable bool stale_ = true;
};

}  // namespace layer
