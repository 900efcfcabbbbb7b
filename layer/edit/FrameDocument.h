#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "memo/Geometry.h"

namespace layer {

// Names one document of a page for as long as it lives (given by the web process).
using DocumentId = std::uint64_t;

// One document of a tab's page (the top document or a frame's, inline frames too) as the
// layer sees it: its address, which keys its memo package, and where it lies. All
// rectangles are in layer client coordinates (pixels from the top-left corner of the web
// view). Memo objects of the document are in page coordinates: pixels from the top-left
// corner of the document's content, independent of scrolling. Plain value.
struct FrameDocument {
    DocumentId id = 0;
    std::string url;  // Shift_JIS
    // The visible content area, without scroll bars.
    memo::Rect frame_rect;
    // The whole box with scroll bars, cut to what its parents show of it.
    memo::Rect frame_box;
    memo::Point scroll_offset;
    // The document's scroll size: where page coordinates can be seen at all.
    std::int32_t page_width = 0;
    std::int32_t page_height = 0;
    // The documents of its frames, in frame order.
    std::vector<FrameDocument> frames;

    // Where page point (0, 0) lies in client coordinates.
    memo::Point PageOrigin() const {
        return {frame_rect.left - scroll_offset.x, frame_rect.top - scroll_offset.y};
    }
    memo::Point to_page(memo::Point client) const {
        const memo::Point origin = PageOrigin();
        return {client.x - origin.x, client.y - origin.y};
    }
    memo::Point to_client(memo::Point page) const {
        const memo::Point origin = PageOrigin();
        return {page.x + origin.x, page.y + origin.y};
    }
    // The page rectangle shown in the frame rectangle.
    memo::Rect visible_page_rect() const {
        return {scroll_offset.x, scroll_offset.y, scroll_offset.x + (frame_rect.right - frame_rect.left),
                scroll_offset.y + (frame_rect.bottom - frame_rect.top)};
    }
};

}  // namespace layer
