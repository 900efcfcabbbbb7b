#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace layer {

// The rendered text of one document as the layer's script reads it (its text nodes in
// order, runs of white space collapsed to one space), in code points: anchors record
// positions in it and quotes of it. Quotes are found again through an index of the text's
// three-character grams, built on first use.
//
// Threads: immutable once made, apart from the index, which is built once under a lock;
// share one as `std::shared_ptr<const AnchorText>` with background work.
class AnchorText {
public:
    // Texts beyond this many code points are cut: a page cannot make the index unbounded.
    static constexpr std::size_t kMaxLength = std::size_t{4} << 20;

    explicit AnchorText(std::u32string text);
    // From UTF-8; a byte that is no character reads as U+FFFD.
    static std::u32string decode(std::string_view utf8);

    const std::u32string& text() const { return text_; }
    std::size_t size() const { return text_.size(); }

    // Where the gram of three code points starts, ascending.
    std::span<const std::uint32_t> occurrences(char32_t a, char32_t b, char32_t c) const;
    static std::uint64_t gram_key(char32_t a, char32_t b, char32_t c) {
        return (std::uint64_t{a} & 0x1FFFFF) << 42 | (std::uint64_t{b} & 0x1FFFFF) << 21 | (c & 0x1FFFFF);
    }

private:
    void build_index() const;

    std::u32string text_;
    mutable std::once_flag indexed_;
    // Gram keys in ascending order, and the position of each gram occurrence in the same order.
    mutable std::vector<std::uint64_t> keys_;
    mutable std::vector<std::uint32_t> positions_;
};

}  // namespace layer
