/*
 * Holds a document's text as code points, capped at kMaxLength, and tells where a three-code-point
 * gram occurs. The index is two parallel arrays, the keys sorted ascending and their positions.
 * The first occurrences call builds it under call_once, and each lookup binary-searches the keys
 * and returns the matching slice of positions.
 */
#include "layer/anchor/AnchorText.h"

#include <algorithm>

#include "foundation/util/DisplayText.h"

namespace layer {

AnchorText::AnchorText(std::u32string text) : text_(std::move(text)) {
    if (text_.size() > kMaxLength) text_.resize(kMaxLength);
}

std::u32string AnchorText::decode(std::string_view utf8) {
    std::u32string out;
    out.reserve(std::min(utf8.size(), kMaxLength));
    // Stops at kMaxLength code points, as the constructor does; a byte that does not decode
    // becomes one U+FFFD, and decoding resumes at the next byte.
    for (std::size_t pos = 0; pos < utf8.size() && out.size() < kMaxLength;) {
        char32_t code = 0;
        const std::size_t length = tarn::decode_utf8(utf8, pos, code);
        if (length == 0) {
            out += U'\uFFFD';
            ++pos;
        } else {
            out += code;
            pos += length;
        }
    }
    return out;
}

void AnchorText::build_index() const {
    // A text of fewer than three code points has no gram, so both arrays stay empty and every
    // lookup finds nothing.
    if (text_.size() < 3) return;
    const std::size_t count = text_.size() - 2;
    struct Entry {
        std::uint64_t key;
        std::uint32_t position;
    };
    std::vector<Entry> entries(count);
    for (std::size_t i = 0; i < count; ++i)
        entries[i] = {gram_key(text_[i], text_[i + 1], text_[i + 2]), static_cast<std::uint32_t>(i)};
    // Positions were added in order, so a stable sort by key keeps each gram's ascending.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.key < b.key; });
    keys_.resize(count);
    positions_.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        keys_[i] = entries[i].key;
        positions_[i] = entries[i].position;
    }
}

std::span<const std::uint32_t> AnchorText::occurrences(char32_t a, char32_t b, char32_t c) const {
    std::call_once(indexed_, [this] { build_index(); });
    const std::uint64_t key = gram_key(a, b, c);
    const auto [first, last] = std::equal_range(keys_.begin(), keys_.end(), key);
    const std::size_t from = static_cast<std::size_t>(first - keys_.begin());
    return {positions_.data() + from, static_cast<std::size_t>(last - first)};
}

}  // namespace layer
