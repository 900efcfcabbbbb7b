#include "layer/edit/PageLayout.h"

#include <algorithm>

namespace layer {

std::size_t unanchored_objects(std::span<const memo::MemoPackage* const> packages) {
    std::size_t count = 0;
    for (const memo::MemoPackage* package : packages) {
        if (package == nullptr) continue;
        for (std::size_t i = 0; i < package->object_count(); ++i) {
            const memo::MemoObject& object = *package->object_at(i);
            // Objects of kinds this program does not know are never drawn: they lock nothing.
            if (object.known_kind() && !object.anchor()) ++count;
        }
    }
    return count;
}

bool needs_width_lock(std::span<const memo::MemoPackage* const> packages) {
    return unanchored_objects(packages) > 0;
}

PageLayout layout_for_loaded_page(std::span<const memo::MemoPackage* const> packages,
                                  std::uint32_t current_text_size, std::uint32_t default_text_size) {
    PageLayout layout;
    const bool locked = needs_width_lock(packages);
    for (const memo::MemoPackage* package : packages) {
        if (!locked) break;
        if (package == nullptr || package->object_count() == 0) continue;
        // A width of 0 or less was never recorded, and one wider than any window is no width
        // a page was drawn at: the page stays free.
        if (package->page_width > 0 && package->page_width <= kMaxLockedWidth)
            layout.width = std::max(package->page_width, kMinLockedWidth);
        const std::uint32_t recorded = std::min(package->text_size, kMaxTextSize);
        if (recorded != current_text_size) layout.text_size = recorded;
        return layout;
    }
    const std::uint32_t wanted = std::min(default_text_size, kMaxTextSize);
    if (wanted != current_text_size) layout.text_size = wanted;
    return layout;
}

}  // namespace layer
