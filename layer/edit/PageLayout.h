#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "memo/MemoPackage.h"

namespace layer {

// Page coordinates hold only for the layout the memos were drawn in, so a page with memos that
// have no anchor (made by an older program) is shown at the browser width and text size its
// package recorded (the width lock). A page whose every object is anchored, and a page
// without memos, are shown at the free width and the configured text size: anchored objects
// follow their words (PageAnchors).
struct PageLayout {
    // 0: the width is free; otherwise the page is laid out this wide.
    std::int32_t width = 0;
    // The text size (0..4) to switch to; nullopt: keep the current one.
    std::optional<std::uint32_t> text_size;
    bool operator==(const PageLayout&) const = default;
};

// Widths from files below the minimum are raised to it; widths above the maximum lock nothing.
inline constexpr std::int32_t kMinLockedWidth = 64;
inline constexpr std::int32_t kMaxLockedWidth = 16384;
inline constexpr std::uint32_t kMaxTextSize = 4;

// The objects of the packages (null ones allowed) without an anchor this program can use;
// while there is one, the page keeps the width its memos were drawn at.
std::size_t unanchored_objects(std::span<const memo::MemoPackage* const> packages);
bool needs_width_lock(std::span<const memo::MemoPackage* const> packages);

// The layout for a loaded page: `packages` are the documents' packages, top document first
// (null where a document has none). While some object has no anchor, the first package
// holding objects decides.
PageLayout layout_for_loaded_page(std::span<const memo::MemoPackage* const> packages,
                                  std::uint32_t current_text_size, std::uint32_t default_text_size);

}  // namespace layer
