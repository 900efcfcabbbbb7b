/*
 * Brings memo text and typed queries into one comparable form, so the same input always yields the
 * same bytes for the index and for the query.
 */
#include "memo/search/SearchText.h"

#include <glib.h>

#include <memory>

namespace memo {

namespace {

struct GFree {
    void operator()(gchar* text) const { g_free(text); }
};
using GText = std::unique_ptr<gchar, GFree>;

bool all_ascii(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

}  // namespace

std::string searchable_text(std::string_view utf8) {
    // ASCII is its own NFKC; folding it is lowering it. Most English memos take this path.
    if (all_ascii(utf8)) {
        std::string lowered(utf8);
        for (char& c : lowered)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return lowered;
    }
    // Invalid sequences are replaced here, so the normalisation below always gets valid UTF-8.
    const GText valid(g_utf8_make_valid(utf8.data(), static_cast<gssize>(utf8.size())));
    const GText composed(g_utf8_normalize(valid.get(), -1, G_NORMALIZE_NFKC));
    // When normalisation gives nothing, the result is an empty string rather than a null.
    if (!composed) return {};
    const GText folded(g_utf8_casefold(composed.get(), -1));
    const GText again(g_utf8_normalize(folded.get(), -1, G_NORMALIZE_NFKC));
    return again ? std::string(again.get()) : std::string();
}

std::string query_text(std::string_view typed) {
    std::string wanted = searchable_text(typed);
    // Control bytes are all below 0x80, and the bytes of a multibyte character never are, so
    // removing them never cuts a character.
    std::erase_if(wanted, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
    return wanted;
}

std::size_t character_count(std::string_view utf8) {
    std::size_t count = 0;
    // Each byte that is not a continuation byte (10xxxxxx) starts a character. For example, "ガ" is
    // three bytes and counts as one.
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

}  // namespace memo
