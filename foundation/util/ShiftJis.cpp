/*
 * Converts between CP932 Shift_JIS and UTF-8 through iconv. All-ASCII text is returned unchanged
 * without iconv; otherwise the thread's own Converter for that direction runs. The try_ forms fail
 * the whole text on a bad sequence, while to_utf8 and to_sjis put U+FFFD or '?' in its place.
 * to_sjis_with_references and sjis_literal build on these.
 */
#include "foundation/util/ShiftJis.h"

#include <cerrno>
#include <iconv.h>
#include <utility>
#include <cstdint>
#include <deque>

namespace tarn {

namespace {

bool all_ascii(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

// One conversion descriptor per thread and direction: iconv_t is not shareable.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        // iconv_open answers (iconv_t)-1 on failure. Such a converter is never closed, and run
        // answers nullopt, which to_utf8 and to_sjis turn into an empty string.
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts `input`; invalid sequences either fail the whole conversion (replacement
    // empty) or are replaced one byte at a time.
    std::optional<std::string> run(std::string_view input, std::string_view replacement) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
        // Resets the shift state that an earlier call on this thread may have left.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::string out;
        // Twice the input plus 16 bytes is a first guess; on E2BIG the buffer doubles and the loop
        // resumes where iconv stopped.
        out.resize(input.size() * 2 + 16);
        char* in = const_cast<char*>(input.data());
        size_t in_left = input.size();
        size_t out_used = 0;
        while (in_left > 0) {
            char* dst = out.data() + out_used;
            size_t out_left = out.size() - out_used;
            size_t r = iconv(cd_, &in, &in_left, &dst, &out_left);
            out_used = out.size() - out_left;
            // Anything but -1 means all the input was converted.
            if (r != static_cast<size_t>(-1)) break;
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            // EILSEQ (invalid or unrepresentable) or EINVAL (cut at the end).
            if (replacement.empty()) return std::nullopt;
            out.resize(out_used);
            out.append(replacement);
            out_used = out.size();
            // Room is made again for the input that is left, since the replacement may have filled
            // the buffer.
            out.resize(out_used + in_left * 2 + 16);
            // Skip the offending character: a whole UTF-8 sequence, or one Shift_JIS byte.
            size_t skip = 1;
            if (utf8_input_) {
                while (skip < in_left && (static_cast<unsigned char>(in[skip]) & 0xC0) == 0x80) ++skip;
            }
            in += skip;
            in_left -= skip;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        out.resize(out_used);
        return out;
    }

    bool utf8_input_ = false;

private:
    iconv_t cd_;
};

Converter& to_utf8_converter() {
    thread_local Converter c("UTF-8", "CP932");
    return c;
}

Converter& to_sjis_converter() {
    thread_local Converter c("CP932", "UTF-8");
    // The flag makes run skip a whole UTF-8 sequence past a bad character, where CP932 input skips
    // one byte.
    c.utf8_input_ = true;
    return c;
}

}  // namespace

std::optional<std::string> try_to_utf8(std::string_view sjis) {
    if (all_ascii(sjis)) return std::string(sjis);
    return to_utf8_converter().run(sjis, {});
}

std::optional<std::string> try_to_sjis(std::string_view utf8) {
    if (all_ascii(utf8)) return std::string(utf8);
    return to_sjis_converter().run(utf8, {});
}

std::string to_utf8(std::string_view sjis) {
    if (all_ascii(sjis)) return std::string(sjis);
    auto text = to_utf8_converter().run(sjis, "\xEF\xBF\xBD");
    return text ? *text : std::string();
}

std::string to_sjis(std::string_view utf8) {
    if (all_ascii(utf8)) return std::string(utf8);
    auto text = to_sjis_converter().run(utf8, "?");
    return text ? *text : std::string();
}

std::string to_sjis_with_references(std::string_view utf8) {
    // Only when the whole text fails is it converted character by character.
    if (auto whole = try_to_sjis(utf8)) return *whole;
    std::string out;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[pos]);
        // A stray continuation byte counts as length 1; it fails conversion and becomes '?'.
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        std::string_view character = utf8.substr(pos, length);
        bool whole = character.size() == length;
        for (std::size_t i = 1; whole && i < length; ++i)
            whole = (static_cast<unsigned char>(character[i]) & 0xC0) == 0x80;
        if (!whole) character = character.substr(0, 1);
        if (auto converted = whole ? try_to_sjis(character) : std::nullopt) {
            out += *converted;
        } else if (whole && length > 1) {
            // The mask keeps the lead byte's payload bits (0x1F, 0x0F or 0x07). Example: F0 9F 98
            // 80 gives 0x1F600, written "&#128512;".
            char32_t code = lead & (0xFF >> (length + 1));
            for (std::size_t i = 1; i < length; ++i) code = (code << 6) | (static_cast<unsigned char>(character[i]) & 0x3F);
            out += "&#" + std::to_string(static_cast<std::uint32_t>(code)) + ";";
        } else {
            out += '?';
        }
        pos += character.size();
    }
    return out;
}

const std::string& sjis_literal(const char* utf8) {
    // A deque keeps earlier references valid as texts are added.
    thread_local std::deque<std::pair<const char*, std::string>> converted;
    // Entries are found by pointer, not by content, so each literal is converted once per thread.
    // A different pointer to equal text adds an entry of its own.
    for (auto& [key, text] : converted)
        if (key == utf8) return text;
    converted.emplace_back(utf8, to_sjis(utf8));
    return converted.back().second;
}

}  // namespace tarn
